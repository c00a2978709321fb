// A fresh game on the headless backend working in its own empty directory,
// with helpers to write sprite files and read the sprite table back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game.h"
#include "platform/headless/headless.h"
#include "spritefile.h"
#include "temp_dir.h"

namespace gz::test {

class SpriteFixture : public ::testing::Test {
protected:
    SpriteFixture();

    // Writes raw bytes as a file of the test directory.
    void writeFile(const std::string& name, const Bytes& bytes);
    // "Gzorb" + pixel bytes (however many) + nothing more.
    static Bytes spriteFile(const Bytes& pixelBytes);

    // The colour of pixel (x, y) of a slot's image, read back by placing it
    // on the scratch corner of page 1.
    int slotPixel(int slot, int x, int y);

    TempDir temp_;
    std::filesystem::path dir_{temp_.path()};
    HeadlessPlatform platform_;
    Game game_{platform_};
};

}  // namespace gz::test
