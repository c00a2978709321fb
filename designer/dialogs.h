// The designer's questions and dialogs: the overwrite and leave questions
// that protect unsaved changes, the three file dialogs, and the screen that
// ends the program after an unexpected error.
#pragma once

#include <string>

#include "designer_state.h"

namespace gz {

enum class SaveQuestion { Overwrite, Leave };
enum class SaveAnswer { DoNotSave, Save, Cancel };

// With no unsaved changes: DoNotSave at once. Otherwise asks on page 1 over
// a copy of page 0, centred on row 12 in the current text colour, and
// returns with page 0 drawn on and shown again. Overwrite: "Y" saves, "N"
// and Escape do not. Leave: "Y" saves, "N" does not, "C" and Escape cancel.
SaveAnswer askSaveQuestion(DesignerState& state, SaveQuestion kind);

// The dialog texts, exactly as shown.
inline const std::string kMissingFileText = "ERROR: File not found!  Create it?[Y/N] ";
inline const std::string kNotSpriteFileText = "ERROR: File is not a Glomba Zorb sprite file!  Recreate it?[Y/N]";
inline const std::string kFailedSaveText = "ERROR: Couldn't save file!  Try again?[Y/N] ";

// Shows `text` on page 0 at the current text position, waits for "Y", "N"
// or Escape, echoes "Y" or "N" and ends the line. True for "Y".
bool askYesNoDialog(DesignerState& state, const std::string& text);

// The fatal error screen in the 80x25 text mode. The program ends after it:
// the caller returns DesignerNext::End. It waits for a key (or the window
// closing) first, so the message can be read before the window goes.
void showFatalError(DesignerState& state, int errorNumber);

}  // namespace gz
