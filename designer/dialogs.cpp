/*
 * Puts questions to the artist and turns the key pressed into an answer. The save question works
 * on page 1 over a copy of page 0, so the picture underneath needs no redrawing, while the file
 * dialogs print straight onto page 0. The fatal error screen switches to text mode and so gives up
 * the picture.
 */
#include "dialogs.h"

#include "keys.h"
#include "text.h"

namespace gz {

SaveAnswer askSaveQuestion(DesignerState& state, SaveQuestion kind) {
    if (!state.editor.unsavedChanges) {
        return SaveAnswer::DoNotSave;
    }
    Screen& screen = state.platform.screen();
    screen.copyPage(0, 1);
    screen.setActivePage(1);
    screen.setVisiblePage(1);
    const bool leave = kind == SaveQuestion::Leave;
    centreText(screen, 12,
               leave ? "  Save changes to " + state.fileName + "?[Y/N/C]  "
                     : "  Overwrite existing " + state.fileName + "?[Y/N]   ");
    // Created before the wait, so its scope covers leaving by an exception too.
    const BackToPageZero backToPageZero(screen);
    const std::string key = waitForAnswer(state.platform, leave ? "YNC" + kKeyEscape : "YN" + kKeyEscape);
    if (key == "Y") {
        return SaveAnswer::Save;
    }
    // Escape shares the path of "C" when leaving, but counts as "N" when overwriting.
    return leave && key != "N" ? SaveAnswer::Cancel : SaveAnswer::DoNotSave;
}

bool askYesNoDialog(DesignerState& state, const std::string& text) {
    Screen& screen = state.platform.screen();
    screen.setActivePage(0);
    screen.setVisiblePage(0);
    screen.print(text);
    const std::string key = waitForAnswer(state.platform, "YN" + kKeyEscape);
    // Escape is not echoed and leaves the line open.
    if (key != kKeyEscape) {
        screen.print(key, true);
    }
    return key == "Y";
}

void showFatalError(DesignerState& state, int errorNumber) {
    Screen& screen = state.platform.screen();
    screen.setMode(VideoMode::Text);
    screen.clear();
    screen.print("Error" + standardNumber(errorNumber) + "occured unexpectedly!", true);
    screen.print("To avoid any further problems, this program will terminate now...", true);
    screen.print("", true);
    screen.print("...Terminated.", true);
    try {
        // Keys typed before the error must not dismiss the message unread.
        dropTypedKeys(state.platform);
        while (state.platform.inkey().empty()) {
        }
    } catch (const ProgramEnd&) {
    }
}

}  // namespace gz
