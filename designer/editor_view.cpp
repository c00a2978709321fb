/*
 * Draws the editor's picture and keeps its marks in step with the state. Sprite values pass
 * through shownColour into the real-size previews, and drawGrid magnifies a preview by reading its
 * pixels back, so a preview has to be right before its grid is drawn. The cursor frame and the
 * selection marks are images captured once by buildOverlays and laid by exclusive-or: the same
 * call with unchanged state removes what it laid.
 */
#include "editor_view.h"

#include <array>
#include <string>

#include "keys.h"
#include "text.h"

namespace gz {

namespace {

// Icon rows of four pixels, packed as four hex digits (one colour each),
// eight rows per sprite: the sprite's use in the game.
constexpr std::array<std::array<unsigned, 8>, 10> kIcons = {{
    {0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000},
    {0x7700, 0x7700, 0x7777, 0x7777, 0x7700, 0x7700, 0x0000, 0x0000},
    {0x0000, 0x0000, 0x7777, 0x7777, 0x7777, 0x7777, 0x0000, 0x0000},
    {0x7700, 0x7700, 0x7700, 0x7700, 0x7700, 0x7700, 0x7700, 0x7700},
    {0x7700, 0x7700, 0x7700, 0x7700, 0x7777, 0x7777, 0x0000, 0x0000},
    {0x0077, 0x0077, 0x0077, 0x0077, 0x7777, 0x7777, 0x0000, 0x0000},
    {0x7700, 0x7700, 0x7777, 0x7777, 0x0077, 0x0077, 0x0000, 0x0000},
    {0x0077, 0x0077, 0x7777, 0x7777, 0x7700, 0x7700, 0x0000, 0x0000},
    {0x0770, 0x7007, 0x0007, 0x0070, 0x0770, 0x0000, 0x0700, 0x0000},
    {0x0800, 0x0700, 0x0F00, 0x7F70, 0x0F00, 0x0700, 0x0800, 0x0000},
}};

// Text columns of the sprite numbers. The steps vary between 3 and 4 because the previews are 26
// pixels apart, which is 3.25 text columns of 8 pixels.
constexpr std::array<int, 10> kNumberColumns = {16, 20, 23, 26, 29, 33, 36, 39, 43, 46};

// Each text is padded to ten characters so that it fully covers the one printed before it.
const char* modeText(BoxMode mode) {
    switch (mode) {
        case BoxMode::FilledBox: return "filled box";
        case BoxMode::ClearBox: return "clear box ";
        case BoxMode::Normal: break;
    }
    return "normal    ";
}

void drawIcon(Screen& screen, int n) {
    for (int r = 0; r < 8; ++r) {
        const unsigned row = kIcons[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(r)];
        for (int c = 0; c < 4; ++c) {
            // The leftmost pixel is the highest hex digit: 0x7F70 gives colours 7, 15, 7 and 0
            // from left to right.
            const int colour = static_cast<int>((row >> (4 * (3 - c))) & 0xF);
            screen.setPixel(previewX(n) + 7 + c, 286 + r, colour);
        }
    }
}

}  // namespace

void buildOverlays(DesignerState& state) {
    Screen& screen = state.platform.screen();
    screen.setActivePage(0);
    screen.clear();
    screen.box(0, 0, 10, 9, 14);
    state.cursorFrame = screen.capture(0, 0, 10, 9);
    // The page is cleared between the two drawings so that the cursor frame does not end up in the
    // marker's image.
    screen.clear();
    screen.box(1, 1, 18, 8, 4);
    screen.line(0, 0, 19, 9, 12);
    screen.line(19, 0, 0, 9, 12);
    // Drawn after the diagonals, so the border covers their ends at the corners.
    screen.box(0, 0, 19, 9, 14);
    state.selectionMarker = screen.capture(0, 0, 19, 9);
    screen.clear();
}

void drawTransparentPattern(Screen& screen, int x1, int y1, int x2, int y2) {
    screen.fillBox(x1, y1, x2, y2, 1);
    screen.line(x1, y1, x2, y2, 10);
    screen.line(x2, y1, x1, y2, 12);
}

void drawPalette(Screen& screen) {
    for (int v = -1; v <= 15; ++v) {
        const int top = swatchTop(v);
        // Swatches are 17 pixels high but only 16 apart, so neighbours share an edge row: value -1
        // covers rows 32 to 48 and value 0 starts at 48.
        screen.box(8, top, 72, top + 16, 8);
        screen.box(9, top + 1, 71, top + 15, 15);
        if (v < 0) {
            drawTransparentPattern(screen, 10, top + 2, 70, top + 14);
        } else {
            screen.fillBox(10, top + 2, 70, top + 14, v);
        }
    }
}

// A value outside 0..15, above as well as below, counts as transparent. The call to itself goes
// one level deep at most, because sprite 1 answers 0 instead of calling again.
int shownColour(const SpriteSheet& sheet, int sprite, int index) {
    const int value = static_cast<int>(roundHalfEven(sheet.at(sprite, index)));
    if (value < 0 || value > 15) {
        // Only sprites 2..10 hold transparent pixels; the background sprite
        // never does, but should one slip in it shows black.
        return sprite == 1 ? 0 : shownColour(sheet, 1, index);
    }
    return value;
}

void drawPreviewPixel(Screen& screen, int sprite, int index, int colour) {
    // The index runs row by row, 20 pixels to a row: index 45 is column 5, row 2.
    screen.setPixel(previewX(sprite) + index % kSheetSpriteWidth, kPreviewY + index / kSheetSpriteWidth, colour);
}

void drawGridCell(Screen& screen, int x, int y, int colour) {
    // A cell is 9 by 8 pixels on a 10 by 9 pitch. The one-pixel gap left around it holds the
    // cursor frame, so a cell can be repainted without damaging the frame.
    screen.fillBox(gridCellX(x), gridCellY(y), gridCellX(x) + 8, gridCellY(y) + 7, colour);
}

void printMessage(Screen& screen, std::string_view text, bool endLine) {
    screen.locate(kMessageRow, kMessageColumn);
    screen.print(text, endLine);
}

// Blanks the full 35 columns; a longer message would leave its tail on the screen.
void clearMessage(Screen& screen) { printMessage(screen, std::string(kMessageWidth, ' ')); }

void drawPreviews(DesignerState& state) {
    Screen& screen = state.platform.screen();
    screen.setTextColour(7);
    printMessage(screen, "Drawing sprites, please wait...    ");
    for (int n = 1; n <= kSheetSprites; ++n) {
        // The frame lies one pixel outside the 20 by 17 picture, so it is not read back as part of
        // the sprite.
        screen.box(previewX(n) - 1, kPreviewY - 1, previewX(n) + 20, kPreviewY + 17, 7);
        screen.printAt(25, kNumberColumns[static_cast<std::size_t>(n - 1)], standardNumber(n));
        drawIcon(screen, n);
        for (int j = 0; j < kSheetSpritePixels; ++j) {
            drawPreviewPixel(screen, n, j, shownColour(state.sheet, n, j));
        }
        dropTypedKeys(state.platform);
    }
}

void drawGrid(DesignerState& state) {
    Screen& screen = state.platform.screen();
    const int n = state.editor.currentSprite;
    screen.setTextColour(7);
    printMessage(screen, "Drawing sprite" + standardNumber(n) + ", please wait...");
    screen.box(128, 118, 330, 273, 7);
    for (int j = 0; j < kSheetSpritePixels; ++j) {
        const int x = j % kSheetSpriteWidth;
        const int y = j / kSheetSpriteWidth;
        // Reads what the preview shows, not the sheet, so transparent pixels arrive already
        // replaced by the background. The mark under the preview starts at row 320, below the rows
        // read here.
        drawGridCell(screen, x, y, screen.pixel(previewX(n) + x, kPreviewY + y));
    }
    clearMessage(screen);
}

void printModeAndPosition(DesignerState& state) {
    Screen& screen = state.platform.screen();
    screen.printAt(18, 56, modeText(state.editor.mode));
    screen.printAt(10, 53, standardNumber(state.editor.cursorX));
    screen.printAt(10, 63, standardNumber(state.editor.cursorY));
}

// The two marks are placed from the current colour and sprite, so the call that removes them must
// come before either value changes. The texts and the colour sample are drawn plainly, and
// repeating them does no harm.
void toggleStatus(DesignerState& state) {
    Screen& screen = state.platform.screen();
    const EditorState& e = state.editor;
    screen.setTextColour(7);
    screen.printAt(14, 50, "File name : " + state.fileName);
    screen.printAt(18, 50, "Mode: ");
    screen.printAt(10, 50, "X =");
    screen.printAt(10, 60, "Y =");
    screen.printAt(12, 50, "Sprite :");
    screen.setTextColour(15);
    screen.printAt(12, 58, standardNumber(e.currentSprite));
    // The marker's ten rows fit inside the swatch: for colour 15 the swatch starts at row 288 and
    // the marker covers 292 to 301.
    screen.put(state.selectionMarker, 30, swatchTop(e.currentColour) + 4, PutMode::Xor);
    if (e.currentColour < 0) {
        drawTransparentPattern(screen, 15, 320, 65, 340);
    } else {
        screen.fillBox(15, 320, 65, 340, e.currentColour);
    }
    screen.put(state.cursorFrame, previewX(e.currentSprite) + 6, kPreviewY + 20, PutMode::Xor);
    printModeAndPosition(state);
}

void toggleCursorAt(DesignerState& state, int x, int y) {
    // Starting one pixel up and left puts the 11 by 10 frame around the 9 by 8 cell instead of
    // over it.
    state.platform.screen().put(state.cursorFrame, gridCellX(x) - 1, gridCellY(y) - 1, PutMode::Xor);
}

void toggleCursor(DesignerState& state) { toggleCursorAt(state, state.editor.cursorX, state.editor.cursorY); }

}  // namespace gz
