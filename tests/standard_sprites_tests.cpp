#include <gtest/gtest.h>

#include <string>

#include "platform/png.h"
#include "sprite_fixture.h"
#include "sprite_loading.h"
#include "standard_sprites.h"

namespace gz {
namespace {

class StandardSprites : public test::SpriteFixture {};

TEST_F(StandardSprites, TableHoldsOnlyTransparentAndColours) {
    for (std::string_view row : standardSpriteRows()) {
        ASSERT_EQ(row.size(), 20u);
        ASSERT_EQ(row.find_first_not_of(".0123456789ABCDEF"), std::string_view::npos) << row;
    }
    // The background tile is opaque: nothing lies beneath it.
    for (std::size_t i = 0; i < 340; ++i) {
        ASSERT_GE(standardSpriteValue(i), 0) << i;
    }
}

// The ten pictures as loaded, four times enlarged in slot order (five to a
// row) and at real size beneath, against a picture a person has checked.
TEST_F(StandardSprites, PicturesMatchTheReference) {
    ASSERT_EQ(loadSprites(game_, "", ""), SpriteLoadStatus::StandardSetLoaded);
    Screen& screen = platform_.screen();
    screen.clear();
    for (int slot = 0; slot < 10; ++slot) {
        const int left = 20 + (slot % 5) * 100;
        const int top = 20 + (slot / 5) * 80;
        for (int y = 0; y < 17; ++y) {
            for (int x = 0; x < 20; ++x) {
                screen.fillBox(left + 4 * x, top + 4 * y, left + 4 * x + 3, top + 4 * y + 3, slotPixel(slot, x, y));
            }
        }
        screen.put(game_.sprites.slots[slot], 20 + 30 * slot, 200);
    }
    // The real-size row again as the well shows it: tiles side by side.
    for (int slot = 0; slot < 10; ++slot) {
        screen.put(game_.sprites.slots[slot], 20 + 20 * slot, 240);
    }

    const std::string reference = std::string(GZORB_TEST_DATA) + "/standard_sprites.png";
    const std::optional<Page> expected = readPagePng(reference);
    const bool same = expected && *expected == screen.page(0);
    if (!same) {
        const std::string actual = std::string(GZORB_BINARY_DIR) + "/standard_sprites-ACTUAL.png";
        writePagePng(actual, screen.page(0));
        ADD_FAILURE() << "standard sprites differ from " << reference << "; see " << actual;
    }
}

}  // namespace
}  // namespace gz
