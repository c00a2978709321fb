// Moving the sprite set between memory and its file, with the progress
// bars and the dialogs for a missing file, a file that is not a sprite file
// and a failed save.
#pragma once

#include "designer_state.h"

namespace gz {

// Called by the files screen once the name was accepted, with the fresh
// set in state.sheet. Loads state.fileName, or after a "Y" to a dialog
// creates or rewrites it. Returns Editor to go on into the editor,
// FilesScreen after an "N" or Escape to a dialog.
DesignerNext loadSpriteFile(DesignerState& state);

// Writes the whole sprite set to state.fileName, keeping bytes past 3405 of
// an existing file, with a dot on the progress line as each sprite is
// written. The old file is never left torn: a failed step (opening, a
// sprite, finishing) leaves it whole and asks whether to try that step
// again. True when the save reached its end (the unsaved-changes flag is
// then clear); false when it was given up (the flag is as it was).
bool saveSpriteFile(DesignerState& state);

}  // namespace gz
