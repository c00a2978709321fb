// The editor's changing operations: dots, filled and clear boxes and the
// copy of a whole sprite. Each keeps the sprite set, its previews and the
// grid in step, and sets the unsaved-changes flag. Sprite 1 is the opaque
// background: it never takes a transparent pixel, and a transparent pixel
// of any other sprite shows the background pixel at the same place.
#pragma once

#include "designer_state.h"

namespace gz {

// Sets pixel (x, y) of the current sprite to the current colour and redraws
// what shows it (its preview pixel and grid cell; for the background, the
// previews of every sprite transparent there).
void plotCell(DesignerState& state, int x, int y);

// Space bar: a dot at the cursor, or the finish of a pending box.
void pressSpace(DesignerState& state);
// "F" (FilledBox) or "B" (ClearBox): starts a box in normal mode, finishes
// a pending box of the same kind, does nothing while the other is pending.
void pressBoxKey(DesignerState& state, BoxMode kind);
// Escape with a box pending: drops it and draws nothing.
void cancelBox(DesignerState& state);

// "C": asks for the target on the message line and copies the current
// sprite onto it (transparent source pixels leave the background as it is).
void copySprite(DesignerState& state);

}  // namespace gz
