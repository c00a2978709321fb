// A set drawn in the designer is the set the game draws its blocks with.
#include "designer_fixture.h"
#include "game_screen.h"
#include "sprite_loading.h"

namespace gz::test {
namespace {

class DesignerToGame : public DesignerTest {};

TEST_F(DesignerToGame, TheGameLoadsEveryPixelTheDesignerShowed) {
    createAndEdit("mine");
    // Background: a blue filled box over the top half; sprite 4: a red
    // outline across the whole sprite, transparent inside.
    key("1");
    type("AA");  // 15 -> -1 -> 0
    key("A");    // 1
    key("F");
    repeat("RIGHT", 19);
    repeat("DOWN", 8);
    key("SPACE");
    key("4");
    type("AAA");  // 4
    repeat("LEFT", 19);
    repeat("UP", 8);
    key("B");
    repeat("RIGHT", 19);
    repeat("DOWN", 16);
    key("B");
    key("S");
    key("Y", kSlowGap);
    const auto editor = snap();
    key("ESC", kSlowGap);
    key("ESC");
    run();

    HeadlessPlatform::Config config;
    config.directory = dir_.string();
    HeadlessPlatform gamePlatform(config);
    gamePlatform.screen().setMode(VideoMode::Graphics);
    Game game(gamePlatform);
    ASSERT_EQ(loadSprites(game, "MINE", ""), SpriteLoadStatus::UserFileLoaded);
    const Shot& s = shot(editor);
    for (int n = 1; n <= 10; ++n) {
        const Image& image = game.sprites.slots[static_cast<std::size_t>(n == 1 ? 9 : n - 2)];
        ASSERT_EQ(image.width, 20);
        ASSERT_EQ(image.height, 17);
        for (int y = 0; y < 17; ++y) {
            for (int x = 0; x < 20; ++x) {
                ASSERT_EQ(image.pixels[static_cast<std::size_t>(y * 20 + x)],
                          s.pixel(previewPixelX(n, x), previewPixelY(y)))
                    << "sprite " << n << " at " << x << "," << y;
            }
        }
    }
    // The drawing itself is there: blue background at the top, red edge.
    EXPECT_EQ(s.pixel(previewPixelX(4, 0), previewPixelY(0)), 4);
    EXPECT_EQ(s.pixel(previewPixelX(4, 5), previewPixelY(5)), 1);
    EXPECT_EQ(s.pixel(previewPixelX(4, 5), previewPixelY(12)), 0);

    // On the game screen an empty cell shows the background sprite and a
    // block of the kind drawn by sprite 4 shows that sprite over it.
    game.playfield.clearPlayfield();
    game.playfield.setCell(3, 17, 2);
    drawGameScreen(game);
    redrawPlayfield(game);
    const Page& page = gamePlatform.screen().page(gamePlatform.screen().activePage());
    for (auto [cellX, sprite] : {std::pair{0, 1}, std::pair{3, 4}}) {
        const auto [left, top] = cellPixel(cellX, 17);
        for (int y = 0; y < 17; ++y) {
            for (int x = 0; x < 20; ++x) {
                ASSERT_EQ(page[static_cast<std::size_t>((top + y) * kScreenWidth + left + x)],
                          s.pixel(previewPixelX(sprite, x), previewPixelY(y)))
                    << "cell " << cellX << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace gz::test
