// The editor screen and its key loop.
#pragma once

#include "designer_state.h"

namespace gz {

// Builds the editor screen for state.sheet and runs the key loop until the
// artist leaves. Returns FilesScreen after Escape (past the leave question),
// End when the window was closed, or after an unexpected error, which is
// shown on the fatal error screen.
DesignerNext enterEditor(DesignerState& state);

}  // namespace gz
