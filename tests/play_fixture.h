// A fresh game on the headless backend with recognisable tile images: slot
// s is a solid block of colour s + 1 with a white top-left pixel, so a tile
// placed one pixel off, or from the wrong slot, does not match.
#pragma once

#include <gtest/gtest.h>

#include "game.h"
#include "pieces.h"
#include "platform/headless/headless.h"
#include "screen_text.h"

namespace gz::test {

inline Image slotImage(int slot) {
    Image image;
    image.width = kSpriteWidth;
    image.height = kSpriteHeight;
    image.pixels.assign(static_cast<std::size_t>(kSpriteWidth * kSpriteHeight), static_cast<std::uint8_t>(slot + 1));
    image.pixels[0] = 15;
    return image;
}

// The slot whose image sits with its top-left corner at (x, y) of the page,
// or -1 when none does.
inline int slotAt(const Page& page, int x, int y) {
    const int colour = page[static_cast<std::size_t>((y + 1) * kScreenWidth + x + 1)];
    const int slot = colour - 1;
    if (slot < 0 || slot > 9) {
        return -1;
    }
    const Image expected = slotImage(slot);
    for (int iy = 0; iy < kSpriteHeight; ++iy) {
        for (int ix = 0; ix < kSpriteWidth; ++ix) {
            if (page[static_cast<std::size_t>((y + iy) * kScreenWidth + x + ix)] !=
                expected.pixels[static_cast<std::size_t>(iy * kSpriteWidth + ix)]) {
                return -1;
            }
        }
    }
    return slot;
}

// The slot shown at playfield cell (column, row) of the page.
inline int slotOfCell(const Page& page, int column, int row) { return slotAt(page, 110 + 20 * column, 20 + 17 * row); }

// Slot drawn for each tile code.
constexpr int kEmptySlot = 9;
constexpr int kFlashSlot = 8;
constexpr int kHiddenSlot = 7;
inline int slotOfKind(int kind) {
    constexpr int kSlots[] = {-1, 0, 2, 1, 3, 4, 5, 6};
    return kSlots[kind];
}

inline void fillTestSprites(SpriteImageTable& table) {
    for (int s = 0; s < 10; ++s) {
        table.slots[static_cast<std::size_t>(s)] = slotImage(s);
    }
}

class PlayTest : public ::testing::Test {
protected:
    PlayTest() {
        fillTestSprites(game.sprites);
        game.stepsPerSecond = 120;
        game.speedBase = 120;
        game.settings.soundsOn = 0;
        // No score of a test game qualifies, so the high-score entry shows
        // nothing and asks nothing.
        for (HighScoreRecord& r : game.highScores.entries) {
            r.score = 1e9;
            r.name = "NOBODY";
        }
    }

    const Page& page0() { return platform.screen().page(0); }

    // Places and draws the piece as a spawn would, without touching the
    // next-piece box.
    void placePiece(int kind, int rotation, int anchorX, int anchorY) {
        FallingPiece& p = game.piece;
        p.kind = kind;
        p.rotation = rotation;
        p.anchorX = anchorX;
        p.anchorY = anchorY;
        p.cellX.fill(0);
        p.cellY.fill(-1);
        movePiece(game, MoveCommand::PlaceOnly);
        drawPiece(game);
    }

    HeadlessPlatform platform;
    Game game{platform};
};

}  // namespace gz::test
