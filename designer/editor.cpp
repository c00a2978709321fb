#include "editor.h"

#include <new>
#include <system_error>

#include "dialogs.h"
#include "editor_view.h"
#include "effects.h"
#include "fileio.h"
#include "instructions.h"
#include "keys.h"
#include "title_block.h"
#include "tools.h"

namespace gz {

namespace {

// Error numbers of the fatal error screen: the host's error code where the
// failure carries one, else a number of our own per kind of failure.
constexpr int kOutOfMemoryError = 7;
constexpr int kInternalError = 51;

// Both marks come off before the position changes, because toggling at the new cell would leave
// the old frame behind and lay a second one. At an edge no branch applies, and the paired toggles
// put the same picture back.
void moveCursor(DesignerState& state, const std::string& key) {
    EditorState& e = state.editor;
    toggleCursor(state);
    toggleStatus(state);
    if (key == kKeyUp && e.cursorY > 0) {
        --e.cursorY;
    } else if (key == kKeyDown && e.cursorY < kSheetSpriteHeight - 1) {
        ++e.cursorY;
    } else if (key == kKeyLeft && e.cursorX > 0) {
        --e.cursorX;
    } else if (key == kKeyRight && e.cursorX < kSheetSpriteWidth - 1) {
        ++e.cursorX;
    }
    toggleCursor(state);
    toggleStatus(state);
}

void selectSprite(DesignerState& state, int sprite) {
    toggleStatus(state);
    state.editor.currentSprite = sprite;
    // The grid can be repainted with the cursor frame still on it: the frame lies in the one-pixel
    // gaps between cells, which drawGrid does not paint.
    drawGrid(state);
    toggleStatus(state);
}

void changeColour(DesignerState& state, int step) {
    toggleStatus(state);
    // A reference into the state, so the second toggleStatus already sees the new colour. The
    // range is a ring of 17 values: 15 plus 1 becomes -1, and -1 minus 1 becomes 15.
    int& c = state.editor.currentColour;
    c += step;
    if (c > 15) {
        c = -1;
    } else if (c < -1) {
        c = 15;
    }
    toggleStatus(state);
}

void buildEditorScreen(DesignerState& state) {
    Screen& screen = state.platform.screen();
    screen.setActivePage(0);
    screen.setVisiblePage(0);
    screen.clear();
    screen.box(0, 0, 80, 349, 7);
    screen.setTextColour(7);
    drawDesignerTitleBlock(screen);
    drawPalette(screen);
    // The previews must be complete before drawGrid runs, since it reads its colours back from
    // their pixels.
    drawPreviews(state);
    EditorState& e = state.editor;
    e.currentColour = 15;
    e.currentSprite = 2;
    e.cursorX = 0;
    e.cursorY = 0;
    e.mode = BoxMode::Normal;
    drawGrid(state);
    // The page was cleared above, so no mark is showing and a single toggle of each lays it.
    toggleCursor(state);
    toggleStatus(state);
}

// Leaving, by Escape or by closing the window: true when the artist may go.
bool mayLeave(DesignerState& state) {
    switch (askSaveQuestion(state, SaveQuestion::Leave)) {
        case SaveAnswer::Cancel: return false;
        case SaveAnswer::Save:
            // A save given up after a failure still leaves, as answered.
            saveSpriteFile(state);
            return true;
        case SaveAnswer::DoNotSave: break;
    }
    return true;
}

// Tests the error's real type: a system_error supplies its own code, a failed allocation gives 7,
// and other exceptions give 51.
int errorNumberOf(const std::exception& error) {
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        return system->code().value();
    }
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
        return kOutOfMemoryError;
    }
    return kInternalError;
}

// Handles one key of the editor; false when the artist asked to leave and
// the leave question let them.
bool editorKey(DesignerState& state, const std::string& key) {
    EditorState& e = state.editor;
    if (key == kKeyUp || key == kKeyDown || key == kKeyLeft || key == kKeyRight) {
        moveCursor(state, key);
    } else if (key == "," || key == "<") {
        // Selection wraps round: going back from sprite 1 reaches 10, and going forward from 10
        // reaches 1.
        selectSprite(state, e.currentSprite == 1 ? kSheetSprites : e.currentSprite - 1);
    } else if (key == "." || key == ">") {
        selectSprite(state, e.currentSprite == kSheetSprites ? 1 : e.currentSprite + 1);
    } else if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
        selectSprite(state, spriteOfDigitKey(key));
    } else if (key == "C") {
        copySprite(state);
    } else if (key == "S") {
        // With no unsaved changes the question answers DoNotSave by itself, so the key then writes
        // nothing.
        if (askSaveQuestion(state, SaveQuestion::Overwrite) == SaveAnswer::Save) {
            saveSpriteFile(state);
        }
    } else if (key == "F") {
        pressBoxKey(state, BoxMode::FilledBox);
    } else if (key == "B") {
        pressBoxKey(state, BoxMode::ClearBox);
    } else if (key == " ") {
        pressSpace(state);
    } else if (key == "Q" || key == "A") {
        changeColour(state, key == "Q" ? -1 : 1);
    } else if (key == kKeyEscape) {
        // With a box pending, Escape only drops the box; a second press is needed to reach the
        // leave question.
        if (e.mode != BoxMode::Normal) {
            cancelBox(state);
        } else {
            return !mayLeave(state);
        }
    } else if (key == kKeyF1) {
        showInstructions(state.platform, 1);
    }
    return true;
}

}  // namespace

DesignerNext enterEditor(DesignerState& state) {
    Platform& platform = state.platform;
    try {
        buildEditorScreen(state);
        for (;;) {
            try {
                if (!editorKey(state, readKeyUpper(platform))) {
                    return DesignerNext::FilesScreen;
                }
            } catch (const ProgramTerminated&) {
                // A signal: nobody to ask.
                throw;
            } catch (const ProgramEnd&) {
                // The window was closed: ask as Escape does, then end.
                platform.takeQuitRequest();
                if (mayLeave(state)) {
                    return DesignerNext::End;
                }
            }
        }
    } catch (const ProgramEnd&) {
        throw;
    } catch (const std::exception& error) {
        // The screen tells the user; the exit status tells whoever started
        // the program that it did not end as it should.
        state.platform.reportFailure(std::string("ended on an unexpected error: ") + error.what());
        showFatalError(state, errorNumberOf(error));
        return DesignerNext::End;
    }
}

}  // namespace gz
