/*
 * Applies each edit to the sprite set and to the screen together, pixel by pixel, so that no full
 * redraw is needed. Dots and boxes go through plotCell, while copySprite writes the set itself. A
 * box takes two steps: the first stores the cursor as the anchor and sets the mode, and the second
 * draws from the anchor to wherever the cursor is by then, unless cancelBox drops it. The anchor
 * cell is toggled once when a box starts and once when it ends, so these calls must stay paired.
 */
#include "tools.h"

#include "editor_view.h"
#include "keys.h"
#include "text.h"

namespace gz {

namespace {

// After background pixel `j` changed: the previews of the sprites that are
// transparent there show it.
void showBackgroundThrough(Screen& screen, const SpriteSheet& sheet, int j) {
    for (int other = 2; other <= kSheetSprites; ++other) {
        // A negative value means transparent. The loop starts at 2 because sprite 1 is the
        // background itself.
        if (sheet.at(other, j) < 0) {
            drawPreviewPixel(screen, other, j, shownColour(sheet, 1, j));
        }
    }
}

void drawBox(DesignerState& state) {
    EditorState& e = state.editor;
    e.unsavedChanges = true;
    const int ax = e.anchorX;
    const int ay = e.anchorY;
    const int x = e.cursorX;
    const int y = e.cursorY;
    // The loops run from the anchor towards the cursor and include both ends: anchor 5 and cursor
    // 2 visit 5, 4, 3, 2 and stop at 1. Equal coordinates give step 1 and a single cell.
    const int stepX = ax > x ? -1 : 1;
    const int stepY = ay > y ? -1 : 1;
    if (e.mode == BoxMode::FilledBox) {
        for (int cx = ax; cx != x + stepX; cx += stepX) {
            for (int cy = ay; cy != y + stepY; cy += stepY) {
                plotCell(state, cx, cy);
            }
        }
        return;
    }
    // The outline goes round the four sides and back to the anchor. Corners are plotted twice,
    // which changes nothing because the colour is the same.
    for (int cy = ay; cy != y + stepY; cy += stepY) {
        plotCell(state, ax, cy);
    }
    for (int cx = ax; cx != x + stepX; cx += stepX) {
        plotCell(state, cx, y);
    }
    for (int cy = y; cy != ay - stepY; cy -= stepY) {
        plotCell(state, x, cy);
    }
    for (int cx = x; cx != ax - stepX; cx -= stepX) {
        plotCell(state, cx, ay);
    }
}

void finishBox(DesignerState& state) {
    EditorState& e = state.editor;
    printModeAndPosition(state);
    // The anchor is toggled back before drawBox paints that cell.
    toggleCursorAt(state, e.anchorX, e.anchorY);
    drawBox(state);
    // drawBox reads the mode to choose between outline and filled, so the mode is reset only
    // afterwards.
    e.mode = BoxMode::Normal;
    printModeAndPosition(state);
}

}  // namespace

void plotCell(DesignerState& state, int x, int y) {
    Screen& screen = state.platform.screen();
    SpriteSheet& sheet = state.sheet;
    const int n = state.editor.currentSprite;
    const int c = state.editor.currentColour;
    // Pixels are stored row by row, so (3, 2) is two full rows plus 3.
    const int j = y * kSheetSpriteWidth + x;
    if (c < 0) {
        if (n == 1) {
            return;
        }
        sheet.at(n, j) = kTransparent;
        const int background = shownColour(sheet, 1, j);
        drawPreviewPixel(screen, n, j, background);
        drawGridCell(screen, x, y, background);
        return;
    }
    sheet.at(n, j) = c;
    drawPreviewPixel(screen, n, j, c);
    drawGridCell(screen, x, y, c);
    // This comes after the new colour is stored, because the other previews read it from the set.
    if (n == 1) {
        showBackgroundThrough(screen, sheet, j);
    }
}

void pressSpace(DesignerState& state) {
    state.editor.unsavedChanges = true;
    if (state.editor.mode == BoxMode::Normal) {
        plotCell(state, state.editor.cursorX, state.editor.cursorY);
    } else {
        finishBox(state);
    }
}

void pressBoxKey(DesignerState& state, BoxMode kind) {
    EditorState& e = state.editor;
    if (e.mode == BoxMode::Normal) {
        printModeAndPosition(state);
        e.anchorX = e.cursorX;
        e.anchorY = e.cursorY;
        toggleCursorAt(state, e.anchorX, e.anchorY);
        e.mode = kind;
        printModeAndPosition(state);
    } else if (e.mode == kind) {
        finishBox(state);
    }
}

void cancelBox(DesignerState& state) {
    EditorState& e = state.editor;
    printModeAndPosition(state);
    e.mode = BoxMode::Normal;
    toggleCursorAt(state, e.anchorX, e.anchorY);
    printModeAndPosition(state);
}

void copySprite(DesignerState& state) {
    Screen& screen = state.platform.screen();
    SpriteSheet& sheet = state.sheet;
    const int n = state.editor.currentSprite;
    printMessage(screen, "Copy sprite" + standardNumber(n) + "to what sprite?[1-0]", true);
    // Only the ten digits and Escape are accepted, so spriteOfDigitKey gets the single digit it
    // requires.
    const std::string key = waitForAnswer(state.platform, "1234567890" + kKeyEscape);
    if (key == kKeyEscape) {
        return;
    }
    const int t = spriteOfDigitKey(key);
    if (t == n) {
        return;
    }
    screen.setTextColour(7);
    state.editor.unsavedChanges = true;
    clearMessage(screen);
    printMessage(screen, "Copying sprite" + standardNumber(n) + "to sprite" + standardNumber(t) + "...");
    for (int j = 0; j < kSheetSpritePixels; ++j) {
        // Skips just one case, a transparent pixel going to the background: if the background
        // holds 4 there, it stays 4.
        if (sheet.at(n, j) >= 0 || t != 1) {
            sheet.at(t, j) = sheet.at(n, j);
        }
        if (t == 1) {
            showBackgroundThrough(screen, sheet, j);
        }
        // The grid needs no redraw: where the current sprite is opaque the copy does not alter it,
        // and where it is transparent the background pixel behind it is kept.
        drawPreviewPixel(screen, t, j, shownColour(sheet, t, j));
    }
    clearMessage(screen);
}

}  // namespace gz
