// gzorbd as a whole: start-up, then the files screen and the editor in
// turn until the artist leaves from the files screen.
#pragma once

#include "designer_state.h"

namespace gz {

// Start-up: an all-zero sprite set, the graphics mode, the overlay images.
void startDesigner(DesignerState& state);

// Runs the designer on `platform` until it ends. Returns normally when the
// artist leaves; ProgramEnd from a closed window on the files screen
// passes through to the caller, who ends the program the same way.
void runDesigner(Platform& platform);

}  // namespace gz
