// A sprite file loaded by the game. A file that does not start with the
// signature loads nothing and draws nothing; any other loads, and each of
// the ten images holds exactly the pixels its bytes give: a colour byte
// (0..15) as it is, any other byte (or one missing from a short file) the
// background tile's pixel beneath it, and black in the background tile
// itself.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "game.h"
#include "platform/headless/headless.h"
#include "sprite_loading.h"

namespace {

constexpr int kPixels = gz::kSpriteWidth * gz::kSpriteHeight;

// Stream value n of the file: its pixel byte, transparent when missing.
int streamValue(const gz::Bytes& file, std::size_t n) {
    const std::size_t at = gz::kSpritePixelStart + n;
    return at < file.size() ? file[at] : gz::kTransparentByte;
}

bool isColour(int value) { return value >= 0 && value <= 15; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const gz::Bytes file(data, data + size);
    const gz::fuzz::ScratchDir& dir = gz::fuzz::scratch();
    dir.empty();
    dir.write("FUZZ.GZB", file);

    gz::HeadlessPlatform::Config config;
    config.directory = dir.path();
    gz::HeadlessPlatform platform(config);
    gz::Game game(platform);
    const gz::Page before = platform.screen().page(0);
    const gz::SpriteLoadStatus status = gz::loadSprites(game, "FUZZ", "");

    if (!gz::hasSignature(file)) {
        GZ_FUZZ_CHECK(status == gz::SpriteLoadStatus::NotASpriteFile);
        GZ_FUZZ_CHECK(platform.screen().page(0) == before);
        for (const gz::Image& slot : game.sprites.slots) {
            GZ_FUZZ_CHECK(slot.pixels.empty());
        }
        return 0;
    }
    GZ_FUZZ_CHECK(status == gz::SpriteLoadStatus::UserFileLoaded);
    GZ_FUZZ_CHECK(platform.screen().activePage() == 0 && platform.screen().visiblePage() == 0);
    const gz::Image& background = game.sprites.slots[9];
    for (int slot = 0; slot < 10; ++slot) {
        const gz::Image& image = game.sprites.slots[static_cast<std::size_t>(slot)];
        GZ_FUZZ_CHECK(image.width == gz::kSpriteWidth && image.height == gz::kSpriteHeight);
        // The background tile comes first in the file, then slots 0 to 8.
        const std::size_t first = slot == 9 ? 0 : static_cast<std::size_t>(slot + 1) * kPixels;
        for (int j = 0; j < kPixels; ++j) {
            const int value = streamValue(file, first + static_cast<std::size_t>(j));
            const int expected = isColour(value) ? value : slot == 9 ? 0 : background.pixels[j];
            GZ_FUZZ_CHECK(image.pixels[static_cast<std::size_t>(j)] == expected);
        }
    }
    return 0;
}
