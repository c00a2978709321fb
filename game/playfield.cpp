/*
 * Stores the well's cell codes in one flat array and answers the geometry questions of the game
 * from fixed tables. A piece's kind, rotation and anchor go in and its four cells come out, which
 * callers can test with isFree, write with setCell and turn into pixels with cellPixel. The shape
 * and pixel functions keep no state; only a Playfield object changes. Nothing here draws or moves
 * a piece.
 */
#include "playfield.h"

#include "sprites.h"

namespace gz {

namespace {

using Offsets = std::array<Cell, 4>;

// Offsets from the anchor, [kind - 1][rotation - 1], cell 1 to cell 4. The
// pieces do not turn about a fixed centre: the table is the rule.
constexpr std::array<std::array<Offsets, 4>, kPieceKinds> ShapeTable = {{
    // KindT
    {{{{{0, -1}, {0, 0}, {0, 1}, {1, 0}}},
      {{{-1, 0}, {0, 0}, {1, 0}, {0, -1}}},
      {{{1, -1}, {1, 0}, {1, 1}, {0, 0}}},
      {{{-1, -1}, {0, -1}, {1, -1}, {0, 0}}}}},
    // KindI
    {{{{{0, -1}, {0, 0}, {0, 1}, {0, 2}}},
      {{{-1, 0}, {0, 0}, {1, 0}, {2, 0}}},
      {{{0, -2}, {0, -1}, {0, 0}, {0, 1}}},
      {{{-2, 0}, {-1, 0}, {0, 0}, {1, 0}}}}},
    // KindO
    {{{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}}},
    // KindL
    {{{{{0, -1}, {0, 0}, {0, 1}, {1, 1}}},
      {{{-1, 0}, {-1, -1}, {0, -1}, {1, -1}}},
      {{{0, -2}, {1, -2}, {1, -1}, {1, 0}}},
      {{{0, 0}, {1, 0}, {2, 0}, {2, -1}}}}},
    // KindJ
    {{{{{1, -1}, {1, 0}, {1, 1}, {0, 1}}},
      {{{-1, -1}, {-1, 0}, {0, 0}, {1, 0}}},
      {{{1, -2}, {0, -2}, {0, -1}, {0, 0}}},
      {{{0, -1}, {1, -1}, {2, -1}, {2, 0}}}}},
    // KindS
    {{{{{0, -1}, {0, 0}, {1, 0}, {1, 1}}},
      {{{-1, 1}, {0, 1}, {0, 0}, {1, 0}}},
      {{{0, -1}, {0, 0}, {1, 0}, {1, 1}}},
      {{{-1, 1}, {0, 1}, {0, 0}, {1, 0}}}}},
    // KindZ
    {{{{{1, -1}, {1, 0}, {0, 0}, {0, 1}}},
      {{{-1, 0}, {0, 0}, {0, 1}, {1, 1}}},
      {{{1, -1}, {1, 0}, {0, 0}, {0, 1}}},
      {{{-1, 0}, {0, 0}, {0, 1}, {1, 1}}}}},
}};

// Next-piece box cells (column 0..1, row 0..3), [kind - 1].
constexpr std::array<PieceCells, kPieceKinds> PreviewTable = {{
    {{{0, 0}, {0, 1}, {0, 2}, {1, 1}}},
    {{{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
    {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
    {{{0, 0}, {0, 1}, {0, 2}, {1, 2}}},
    {{{1, 0}, {1, 1}, {1, 2}, {0, 2}}},
    {{{0, 0}, {0, 1}, {1, 1}, {1, 2}}},
    {{{1, 0}, {1, 1}, {0, 1}, {0, 2}}},
}};

// Pixel corner of cell (0, 0). pauseGame captures and blanks from the same point with its own
// literals, so the two must change together.
constexpr int kWellLeft = 110;
constexpr int kWellTop = 20;
constexpr int kPreviewLeft = 532;
constexpr int kPreviewTop = 138;

// A kind outside 1..7 is treated as kind 1, and below a rotation outside 1..4 as rotation 1, so
// the table lookups stay in bounds.
int kindIndex(int kind) { return (kind >= 1 && kind <= kPieceKinds) ? kind - 1 : 0; }
int rotationIndex(int rotation) { return (rotation >= 1 && rotation <= 4) ? rotation - 1 : 0; }

bool inStorage(int x, int y) {
    return x >= Playfield::kMinColumn && x <= Playfield::kMaxColumn && y >= Playfield::kMinRow &&
           y <= Playfield::kMaxRow;
}

}  // namespace

// The hidden-row count also serves as the left bound, column -3. Storage beyond these bounds keeps
// its old contents.
void Playfield::clearPlayfield() {
    for (int y = -kHiddenRows; y <= kHighestRow; ++y) {
        for (int x = -kHiddenRows; x <= kHighestColumn; ++x) {
            setCell(x, y, 0);
        }
    }
}

// Outside storage this reads 0, the same as an empty cell, so it can't tell a wall from a gap;
// isFree can.
int Playfield::cellAt(int x, int y) const {
    if (!inStorage(x, y)) {
        return 0;
    }
    // Row by row, 18 cells each: (0, 0) is 6 * 18 + 7 = 115, and (10, 18) is 449, the last index.
    return cells_[(y - kMinRow) * kWidth + (x - kMinColumn)];
}

// A write outside storage is dropped without a sign to the caller.
void Playfield::setCell(int x, int y, int code) {
    if (inStorage(x, y)) {
        cells_[(y - kMinRow) * kWidth + (x - kMinColumn)] = code;
    }
}

bool Playfield::isFree(int x, int y) const {
    // Bounds first: the storage outside the game area may hold anything.
    return x >= 0 && x <= kHighestColumn && y >= -kHiddenRows && y <= kHighestRow && cellAt(x, y) == 0;
}

// Kind 1, rotation 1 at anchor (4, -2) gives (4, -3), (4, -2), (4, -1) and (5, -2), all still
// hidden. Whether the cells are free is not checked.
PieceCells shapeCells(int kind, int rotation, int anchorX, int anchorY) {
    PieceCells cells = ShapeTable[kindIndex(kind)][rotationIndex(rotation)];
    for (Cell& c : cells) {
        c.x += anchorX;
        c.y += anchorY;
    }
    return cells;
}

PieceCells previewCells(int kind) { return PreviewTable[kindIndex(kind)]; }

// No clipping: row -1 gives a y one tile height above the well's top.
std::pair<int, int> cellPixel(int x, int y) { return {kWellLeft + kSpriteWidth * x, kWellTop + kSpriteHeight * y}; }

std::pair<int, int> previewPixel(int c, int r) {
    return {kPreviewLeft + kSpriteWidth * c, kPreviewTop + kSpriteHeight * r};
}

}  // namespace gz
