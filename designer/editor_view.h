// What the editor screen shows and where: the palette, the ten real-size
// previews, the magnified grid of the current sprite, the status panel and
// the exclusive-or marks. The previews are the screen's record of the
// sprite set: the grid is built by reading their pixels back.
#pragma once

#include <string_view>

#include "designer_state.h"

namespace gz {

// Screen positions of the editor's elements (sprite n 1..10, pixel or cell
// column x 0..19, row y 0..16, colour v -1..15).
constexpr int previewX(int n) { return n * 26 + 99; }
constexpr int kPreviewY = 300;
constexpr int gridCellX(int x) { return x * 10 + 130; }
constexpr int gridCellY(int y) { return y * 9 + 120; }
constexpr int swatchTop(int v) { return v * 16 + 48; }
constexpr int kMessageRow = 16;
constexpr int kMessageColumn = 45;
constexpr int kMessageWidth = 35;

// Draws the two overlay images at the top left of page 0, captures them
// into `state` and clears the page again.
void buildOverlays(DesignerState& state);

// Fills a box with the picture of the transparent value: colour 1 crossed
// by a colour 10 and a colour 12 diagonal.
void drawTransparentPattern(Screen& screen, int x1, int y1, int x2, int y2);

// The 17 palette swatches, -1 (transparent) at the top.
void drawPalette(Screen& screen);

// The colour pixel `index` of `sprite` shows: its own value, or for a
// transparent pixel of sprites 2..10 the background sprite's pixel.
int shownColour(const SpriteSheet& sheet, int sprite, int index);

// One preview pixel and one grid cell in a given colour.
void drawPreviewPixel(Screen& screen, int sprite, int index, int colour);
void drawGridCell(Screen& screen, int x, int y, int colour);

// Prints at the message line (row 16, column 45) in the current colour.
void printMessage(Screen& screen, std::string_view text, bool endLine = false);
void clearMessage(Screen& screen);

// All ten previews with frames, numbers and icons, in colour 7; typed-ahead
// keys are dropped after each sprite.
void drawPreviews(DesignerState& state);
// The grid of the current sprite, read back from its preview.
void drawGrid(DesignerState& state);
// Prints the status panel and toggles its palette mark and current-sprite
// mark; called once before and once after every change of colour, sprite
// or cursor. Leaves the text colour at 15.
void toggleStatus(DesignerState& state);
// The mode, cursor column and row of the status panel, in the current text
// colour, toggling nothing.
void printModeAndPosition(DesignerState& state);
// Lays the cursor frame by exclusive-or on grid cell (x, y).
void toggleCursorAt(DesignerState& state, int x, int y);
// The same at the cursor's own cell.
void toggleCursor(DesignerState& state);

}  // namespace gz
