/*
 * Builds sprite files from the signature and raw pixel bytes, and reads loaded pictures back by
 * drawing them and sampling the screen.
 */
#include "sprite_fixture.h"

#include <algorithm>

namespace gz::test {

namespace {

HeadlessPlatform::Config configIn(const std::filesystem::path& dir) {
    HeadlessPlatform::Config config;
    config.directory = dir.string();
    return config;
}

}  // namespace

// temp_ and dir_ are declared before platform_, so the path is ready when configIn reads it.
SpriteFixture::SpriteFixture() : platform_(configIn(dir_)) {}

void SpriteFixture::writeFile(const std::string& name, const Bytes& bytes) { temp_.writeBytes(name, bytes); }

Bytes SpriteFixture::spriteFile(const Bytes& pixelBytes) {
    Bytes bytes(kSpriteSignature.size() + pixelBytes.size());
    std::copy(kSpriteSignature.begin(), kSpriteSignature.end(), bytes.begin());
    std::copy(pixelBytes.begin(), pixelBytes.end(), bytes.begin() + kSpriteSignature.size());
    return bytes;
}

int SpriteFixture::slotPixel(int slot, int x, int y) {
    Screen& screen = platform_.screen();
    // The caller's active page is put back at the end, so reads of page 0 can be mixed with calls
    // to this.
    const int active = screen.activePage();
    screen.setActivePage(1);
    screen.put(game_.sprites.slots[slot], 600, 300);
    const int colour = screen.pixel(600 + x, 300 + y);
    screen.setActivePage(active);
    return colour;
}

}  // namespace gz::test
