// The well a game is played in, the seven piece kinds and their shapes, the
// falling piece and the per-game counters.
#pragma once

#include <array>
#include <utility>

namespace gz {

constexpr int kHighestColumn = 9;
constexpr int kHighestRow = 17;
constexpr int kHiddenRows = 3;  // rows -3..-1 above the visible well
constexpr int kPieceKinds = 7;

enum class PieceKind { KindT = 1, KindI, KindO, KindL, KindJ, KindS, KindZ };

// Codes handed to the tile drawer: 1..7 a piece kind's block, plus these.
namespace TileCode {
constexpr int HiddenNextTile = 8;
constexpr int RowFlashTile = 9;
constexpr int EmptyTile = 66;
}  // namespace TileCode

struct Cell {
    int x = 0;
    int y = 0;
    bool operator==(const Cell&) const = default;
};
using PieceCells = std::array<Cell, 4>;

// Storage covers columns -7..10 and rows -6..18; only columns 0..9 and rows
// -3..17 take part in a game.
class Playfield {
public:
    static constexpr int kMinColumn = -7;
    static constexpr int kMaxColumn = 10;
    static constexpr int kMinRow = -6;
    static constexpr int kMaxRow = 18;

    // Sets every cell of columns -3..9 and rows -3..17 to 0.
    void clearPlayfield();
    int cellAt(int x, int y) const;
    void setCell(int x, int y, int code);
    // Inside columns 0..9, rows -3..17, and empty.
    bool isFree(int x, int y) const;

private:
    static constexpr int kWidth = kMaxColumn - kMinColumn + 1;
    static constexpr int kHeight = kMaxRow - kMinRow + 1;
    std::array<int, kWidth * kHeight> cells_{};
};

// The four cells of `kind` in `rotation` (1..4) at the anchor, in table order.
PieceCells shapeCells(int kind, int rotation, int anchorX, int anchorY);
// The four (column, row) cells of the next-piece box for `kind`.
PieceCells previewCells(int kind);
// Top-left pixel of the tile of cell (x, y).
std::pair<int, int> cellPixel(int x, int y);
// Top-left pixel of the tile of next-piece box cell (c, r).
std::pair<int, int> previewPixel(int c, int r);

struct FallingPiece {
    int kind = 1;
    int rotation = 1;
    int anchorX = 4;
    int anchorY = -2;
    // Index 0 unused, 1..4 the cells last computed (kept between moves so the
    // old cells can be erased before the new ones are computed). Until the
    // first computation they lie in the hidden row -1, so drawing them shows
    // nothing.
    std::array<int, 5> cellX{};
    std::array<int, 5> cellY{0, -1, -1, -1, -1};
};

struct GameState {
    double score = 0;
    double lines = 0;
    double level = 1;
    double nextLevelAt = 10;
    int nextKind = 1;
    double fallDelay = 0;
    double fallCounter = 0;
    double downRepeatDelay = 0;
    double sideRepeatDelay = 0;
    double downRepeatCounter = 0;
    double sideRepeatCounter = 0;
    double rowMultiplier = 1;
    std::array<int, 5> fullRows{-10, -10, -10, -10, -10};  // index 0 unused
    int fullRowCount = 0;
};

}  // namespace gz
