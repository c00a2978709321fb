// gzbtool end to end: the program run on files in a fresh directory, its
// exit status, its message and the files it leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#endif

#include <zlib.h>

#include "platform/png.h"
#include "run_program.h"
#include "sheet.h"
#include "spritefile.h"
#include "temp_dir.h"

namespace gz {
namespace {

// What one run left behind, for the tests to check. They expect status 0 for success, 1 for
// refused input and 2 for wrong usage.
struct ToolRun {
    int status = -1;
    std::string output;  // stdout and stderr together
};

// `args` are words split at spaces, as a shell would split these.
ToolRun gzbtool(const test::TempDir& dir, const std::string& args) {
    std::vector<std::string> words;
    std::istringstream in(args);
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    const test::ProgramRun program = test::runProgram("gzbtool", words, dir.path());
    ToolRun run;
    run.status = program.timedOut ? -1 : program.status;
    run.output = program.out + program.err;
    return run;
}

// A shell line in `dir` (the Command Prompt's on Windows), for pipes and
// redirections as a player types them; GZBTOOL stands for the program.
ToolRun gzbtoolInShell(const test::TempDir& dir, std::string line) {
    const std::string tool = test::shellProgram("gzbtool");
    for (std::size_t at; (at = line.find("GZBTOOL")) != std::string::npos;) {
        line.replace(at, 7, tool);
    }
    const test::ProgramRun program = test::runShell(line, dir.path());
    ToolRun run;
    run.status = program.timedOut ? -1 : program.status;
    run.output = program.out + program.err;
    return run;
}

// Names only, without contents or the insides of subdirectories. The set sorts them, so two
// listings compare equal whatever order the host returns them in.
std::set<std::string> entries(const test::TempDir& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        names.insert(e.path().filename().string());
    }
    return names;
}

// Every pixel value a designer's file can hold: sprite 1 cycles through the
// 16 colours, the others through the colours and transparent.
Bytes everyValueFile() {
    SpriteSheet sheet;
    for (int sprite = 1; sprite <= kSheetSprites; ++sprite) {
        for (int j = 0; j < kSheetSpritePixels; ++j) {
            // Sprite 2 starts at (0 + 2) % 17 - 1 = 1 and reaches -1, transparent, at pixel 15.
            // The round-trip and info tests rely on these numbers, so a change of formula changes
            // their expected values too.
            sheet.at(sprite, j) = sprite == 1 ? j % 16 : (j + sprite) % 17 - 1;
        }
    }
    return spriteFileBytes(sheet);
}

// Four bytes a pixel, row by row, red first. Nothing checks the range, and the pointer holds only
// while the picture lives and its bytes are not resized.
const std::uint8_t* pixelAt(const RgbaPicture& p, int x, int y) {
    return &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
}

// `rgb` is 0xRRGGBB: 0x123456 is stored as 0x12, 0x34, 0x56, followed by the alpha.
void setPixel(RgbaPicture& p, int x, int y, std::uint32_t rgb, std::uint8_t alpha) {
    std::uint8_t* q = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
    q[0] = static_cast<std::uint8_t>(rgb >> 16);
    q[1] = static_cast<std::uint8_t>(rgb >> 8);
    q[2] = static_cast<std::uint8_t>(rgb);
    q[3] = alpha;
}

// A sheet as a pixel editor might save it: RGBA, palette colours, and
// transparent pixels whose colour channels hold anything.
RgbaPicture editorSheet(int scale = 1) {
    RgbaPicture p{kSpriteSheetWidth * scale, kSpriteSheetHeight * scale, {}};
    // setPixel writes by index, so the bytes must be there before the loop starts.
    p.rgba.resize(static_cast<std::size_t>(p.width) * p.height * 4);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const int sx = x / scale;
            const int sy = y / scale;
            // Sprite 1, the background, stays opaque here. In the other sprites about one pixel in
            // five is see-through, beginning with sheet pixel (20, 0), as 20 % 5 is 0.
            const bool seeThrough = sx >= kSheetSpriteWidth && (sx + sy) % 5 == 0;
            setPixel(p, x, y, seeThrough ? 0x123456 : kPalette[(sx * 7 + sy * 3) % 16], seeThrough ? 0 : 255);
        }
    }
    return p;
}

void writePng(const test::TempDir& dir, const std::string& name, const RgbaPicture& picture) {
    dir.writeBytes(name, encodeRgbaPng(picture).value());
}

// A palette PNG put together chunk by chunk, as any program may write one:
// a palette of the first `paletteSize` palette colours and the pixels'
// indices as given, including ones past that palette.
Bytes handMadePalettePng(int width, int height, int paletteSize, const std::vector<std::uint8_t>& indices) {
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto put32 = [](Bytes& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    };
    auto chunk = [&](const char* type, const Bytes& data) {
        Bytes body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        put32(png, static_cast<std::uint32_t>(data.size()));
        png.insert(png.end(), body.begin(), body.end());
        put32(png, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
    };
    Bytes header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits a pixel, a palette
    chunk("IHDR", header);
    Bytes palette;
    for (int c = 0; c < paletteSize; ++c) {
        palette.insert(palette.end(),
                       {static_cast<std::uint8_t>(kPalette[c] >> 16), static_cast<std::uint8_t>(kPalette[c] >> 8),
                        static_cast<std::uint8_t>(kPalette[c])});
    }
    chunk("PLTE", palette);
    Bytes rows;
    for (int y = 0; y < height; ++y) {
        rows.push_back(0);  // no filter
        rows.insert(rows.end(), indices.begin() + y * width, indices.begin() + (y + 1) * width);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()));
    packed.resize(packedSize);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return png;
}

// Every byte value in every sprite, the background included, as other
// programs may write them.
Bytes everyByteFile() {
    Bytes file = everyValueFile();
    for (int sprite = 1; sprite <= kSheetSprites; ++sprite) {
        for (int j = 0; j < kSheetSpritePixels; ++j) {
            // A sprite has 340 pixels, more than the 256 byte values, so each value occurs. Sprite
            // 1 starts at 31 and wraps to 0 at pixel 225. Only pixel bytes are replaced; the rest
            // of the file stays valid.
            file[spritePixelOffset(sprite, j)] = static_cast<std::uint8_t>((j + 31 * sprite) % 256);
        }
    }
    return file;
}

TEST(Gzbtool, SpriteFileRoundTripsThroughASheetAtAnyScale) {
    // Scale 3 shows that whole blocks are written and read back, which scale 1 cannot.
    for (int scale : {1, 3}) {
        test::TempDir dir;
        // Into a new file, every byte comes back as it was stored.
        dir.writeBytes("ALL.GZB", everyByteFile());
        ASSERT_EQ(gzbtool(dir, "export ALL.GZB all.png --scale " + std::to_string(scale)).status, 0);
        // The target must not exist yet: over an old file, import can take background bytes from
        // that file, and a match would no longer show that the sheet carried them.
        ASSERT_EQ(gzbtool(dir, "import all.png ALLNEW.GZB").status, 0);
        EXPECT_EQ(dir.readBytes("ALLNEW.GZB"), everyByteFile()) << "scale " << scale;

        dir.writeBytes("SET.GZB", everyValueFile());
        const ToolRun exported = gzbtool(dir, "export SET.GZB sheet.png --scale " + std::to_string(scale));
        ASSERT_EQ(exported.status, 0) << exported.output;
        std::string error;
        const auto picture = decodePng(dir.readBytes("sheet.png"), 1 << 24, error);
        ASSERT_TRUE(picture) << error;
        EXPECT_EQ(picture->width, 200 * scale);
        EXPECT_EQ(picture->height, 17 * scale);
        // Sprite 2's pixel (0, 0) holds colour 1; its pixel (15, 0) is transparent.
        const std::uint8_t* blue = pixelAt(*picture, 20 * scale, 0);
        // The three channels are joined back to 0xRRGGBB; 0x0000AA is the palette's colour 1.
        EXPECT_EQ((blue[0] << 16 | blue[1] << 8 | blue[2]), 0x0000AA);
        EXPECT_EQ(blue[3], 255);
        // This reads the last pixel of the block where the check above read the first: at scale 3
        // it is x 35 * 3 + 2 = 107, y 2.
        EXPECT_EQ(pixelAt(*picture, (20 + 15) * scale + scale - 1, scale - 1)[3], 0);

        const ToolRun imported = gzbtool(dir, "import sheet.png NEW.GZB");
        ASSERT_EQ(imported.status, 0) << imported.output;
        EXPECT_EQ(dir.readBytes("NEW.GZB"), everyValueFile()) << "scale " << scale;
    }
}

TEST(Gzbtool, EditorSheetRoundTripsThroughASpriteFile) {
    test::TempDir dir;
    // Import takes no --scale option, so it has to find the factor 2 from the picture's size
    // alone.
    const RgbaPicture original = editorSheet(2);
    writePng(dir, "drawn.png", original);
    ASSERT_EQ(gzbtool(dir, "import drawn.png SET.GZB").status, 0);
    ASSERT_EQ(gzbtool(dir, "export SET.GZB again.png --scale 2").status, 0);
    std::string error;
    const auto again = decodePng(dir.readBytes("again.png"), 1 << 24, error);
    ASSERT_TRUE(again) << error;
    // The loop below indexes both pictures with the original's coordinates, so a smaller result
    // has to stop the test here.
    ASSERT_EQ(again->rgba.size(), original.rgba.size());
    for (int y = 0; y < original.height; ++y) {
        for (int x = 0; x < original.width; ++x) {
            const std::uint8_t* a = pixelAt(original, x, y);
            const std::uint8_t* b = pixelAt(*again, x, y);
            ASSERT_EQ(a[3], b[3]) << x << "," << y;
            // A see-through pixel's colour is not kept: editorSheet stores 0x123456 there, which
            // is no palette colour. Colours are therefore compared only where the pixel can be
            // seen.
            if (a[3] != 0) {
                ASSERT_TRUE(std::equal(a, a + 3, b)) << x << "," << y;
            }
        }
    }
}

TEST(Gzbtool, ImportDrawsOverTheOldSetWhoseBackgroundAndTailStay) {
    test::TempDir dir;
    RgbaPicture sheet = editorSheet();
    setPixel(sheet, 3, 4, 0xFFFFFF, 0);       // background: what was there stays
    setPixel(sheet, 20 + 3, 4, 0xFFFFFF, 0);  // sprite 2: transparent
    writePng(dir, "drawn.png", sheet);
    // At pixel 4 * 20 + 3 = 83 of the background the old file holds 83 % 16 = 3. That differs from
    // the 0 a new file gets there, so the two outcomes can be told apart.
    Bytes old = everyValueFile();
    old.insert(old.end(), {'T', 'A', 'I', 'L'});
    dir.writeBytes("SET.GZB", old);

    ASSERT_EQ(gzbtool(dir, "import drawn.png SET.GZB").status, 0);
    ASSERT_EQ(gzbtool(dir, "import drawn.png NEW.GZB").status, 0);
    const Bytes over = dir.readBytes("SET.GZB");
    const Bytes fresh = dir.readBytes("NEW.GZB");
    // The old file is longer than a plain sprite file by the four tail bytes, and that length must
    // survive the import.
    ASSERT_EQ(over.size(), old.size());
    ASSERT_EQ(fresh.size(), kSpriteFileSize);
    EXPECT_EQ(over[spritePixelOffset(1, 4 * 20 + 3)], old[spritePixelOffset(1, 4 * 20 + 3)]);
    EXPECT_EQ(fresh[spritePixelOffset(1, 4 * 20 + 3)], 0);
    EXPECT_EQ(over[spritePixelOffset(2, 4 * 20 + 3)], kTransparentByte);
    EXPECT_EQ(std::string(over.end() - 4, over.end()), "TAIL");

    // A background with see-through bytes, which only other programs write,
    // comes back as it was over its own file.
    Bytes holes = everyValueFile();
    holes[spritePixelOffset(1, 0)] = kTransparentByte;
    // 339 is the last of the 340 pixels, so both ends of the background are covered.
    holes[spritePixelOffset(1, 339)] = kTransparentByte;
    dir.writeBytes("HOLES.GZB", holes);
    ASSERT_EQ(gzbtool(dir, "export HOLES.GZB holes.png").status, 0);
    ASSERT_EQ(gzbtool(dir, "import holes.png HOLES.GZB").status, 0);
    EXPECT_EQ(dir.readBytes("HOLES.GZB"), holes);
}

// An artist starts a set from the game's own sprites, as a sheet or as a
// sprite file for the designer.
TEST(Gzbtool, TheStandardSetIsWrittenAsASheetOrASpriteFile) {
    test::TempDir dir;
    ASSERT_EQ(gzbtool(dir, "standard START.GZB").status, 0);
    const Bytes start = dir.readBytes("START.GZB");
    ASSERT_EQ(start.size(), kSpriteFileSize);
    EXPECT_EQ(std::string(start.begin(), start.begin() + 5), "Gzorb");
    // The background's top row is nineteen light greys and a dark grey; the
    // blue character's second row has white at x 7 and its corners are clear.
    EXPECT_EQ(start[spritePixelOffset(1, 0)], 7);
    EXPECT_EQ(start[spritePixelOffset(1, 19)], 8);
    EXPECT_EQ(start[spritePixelOffset(2, 20 + 7)], 15);
    EXPECT_EQ(start[spritePixelOffset(2, 0)], kTransparentByte);

    ASSERT_EQ(gzbtool(dir, "export --standard start.png").status, 0);
    ASSERT_EQ(gzbtool(dir, "import start.png FROMSHEET.GZB").status, 0);
    EXPECT_EQ(dir.readBytes("FROMSHEET.GZB"), start);

    // The name differs from START.GZB only in case and must still count as the existing file. The
    // message repeats the name as it was typed.
    const ToolRun again = gzbtool(dir, "standard start.gzb");
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.output.find("start.gzb: exists; not replaced"), std::string::npos) << again.output;
    // Naming both sources is a usage error, hence status 2, unlike the refusal to replace a file
    // above, which is 1.
    EXPECT_EQ(gzbtool(dir, "export --standard START.GZB x.png").status, 2) << "a set or the standard one, not both";
}

// As a command-line tool is used: "-" for standard input and output, pipes
// and devices read and written in order, byte for byte on every system.
TEST(Gzbtool, ReadsAndWritesStreams) {
    test::TempDir dir;
    dir.writeBytes("SET.GZB", everyByteFile());
    ASSERT_EQ(gzbtool(dir, "export SET.GZB sheet.png").status, 0);
    const Bytes sheet = dir.readBytes("sheet.png");

    ToolRun run = gzbtoolInShell(dir, "GZBTOOL export SET.GZB - >out.png");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(dir.readBytes("out.png"), sheet);
    run = gzbtoolInShell(dir, "GZBTOOL export - - <SET.GZB | GZBTOOL import - - >DASHES.GZB");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(dir.readBytes("DASHES.GZB"), everyByteFile());
    run = gzbtoolInShell(dir, "GZBTOOL info - <SET.GZB");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("size: 3406 bytes"), std::string::npos) << run.output;
    // A stream is as long as all it holds, past what a sheet may be.
    dir.writeBytes("BIG.GZB", everyByteFile());
    std::filesystem::resize_file(dir.path() + "/BIG.GZB", (std::uintmax_t{64} << 20) + 5);
    run = gzbtoolInShell(dir, "GZBTOOL info - <BIG.GZB");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("size: 67108869 bytes"), std::string::npos) << run.output;
#ifndef _WIN32
    run = gzbtoolInShell(dir, "GZBTOOL export SET.GZB /dev/stdout | cat >piped.png");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(dir.readBytes("piped.png"), sheet);
    ASSERT_EQ(::mkfifo((dir.path() + "/pipe").c_str(), 0600), 0);
    run = gzbtoolInShell(dir, "GZBTOOL import pipe FIFO.GZB & cd '" + dir.path() + "' && cat sheet.png >pipe; wait $!");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(dir.readBytes("FIFO.GZB"), everyByteFile());
#endif
}

TEST(Gzbtool, BadInputsAreRefusedAndLeaveNoOutput) {
    Bytes shortFile(kSpriteSignature.begin(), kSpriteSignature.end());
    shortFile.resize(100, 0);
    Bytes wrongSignature = everyValueFile();
    wrongSignature[0] = 'g';
    RgbaPicture offPalette = editorSheet();
    setPixel(offPalette, 45, 3, 0x123456, 255);
    RgbaPicture halfSeen = editorSheet();
    setPixel(halfSeen, 0, 0, kPalette[4], 128);
    RgbaPicture uneven = editorSheet(2);
    setPixel(uneven, 41, 1, kPalette[15] == 0 ? 1 : 0, 255);
    RgbaPicture wide = editorSheet();
    wide.width = 201;
    wide.rgba.resize(201 * 17 * 4, 255);
    const Bytes png = encodeRgbaPng(editorSheet()).value();
    // Black, which an index past the palette is shown as, but index 200.
    std::vector<std::uint8_t> indices(kSpriteSheetWidth * kSpriteSheetHeight, 0);
    indices[3 * kSpriteSheetWidth + 45] = 200;
    const Bytes pastPalette = handMadePalettePng(kSpriteSheetWidth, kSpriteSheetHeight, 16, indices);
    const Bytes truncatedPng(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));

    struct Case {
        const char* what;
        Bytes input;
        std::string command;  // IN is the input file, OUT the output
        std::string message;
        bool outputExists = false;  // holds "OLD" before the run
    };
    const Case cases[] = {
        {"short", shortFile, "export IN OUT", "too short: 100 bytes"},
        {"signature", wrongSignature, "export IN OUT", "not a sprite file"},
        {"missing", {}, "export NOSUCH OUT", "NOSUCH: no such file"},
        {"not a png", everyValueFile(), "import IN OUT", "not a PNG file"},
        {"damaged png", truncatedPng, "import IN OUT", "damaged PNG file"},
        {"wrong size", encodeRgbaPng(wide).value(), "import IN OUT", "wrong size 201x17"},
        {"off palette", encodeRgbaPng(offPalette).value(), "import IN OUT",
         "pixel (45, 3) (sprite 3, x 5, y 3) has colour #123456 alpha 255"},
        {"index past the palette", pastPalette, "import IN OUT",
         "pixel (45, 3) (sprite 3, x 5, y 3) has palette index 200, past the end of the picture's palette of 16"},
        {"half transparent", encodeRgbaPng(halfSeen).value(), "import IN OUT", "pixel (0, 0) (sprite 1, x 0, y 0)"},
        {"uneven block", encodeRgbaPng(uneven).value(), "import IN OUT",
         "pixel (41, 1) (sprite 2, x 0, y 0) differs from the rest of its 2x2 block"},
        {"not ours to replace", png, "import IN OUT", "OUT: exists and is not a sprite file; not replaced", true},
        {"not ours, named in other letters", png, "import IN out", "out: exists and is not a sprite file", true},
        {"old output kept", shortFile, "export IN OUT", "too short", true},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        dir.writeBytes("IN", c.input);
        if (c.outputExists) {
            dir.write("OUT", "OLD");
        }
        const std::set<std::string> before = entries(dir);
        const ToolRun run = gzbtool(dir, c.command);
        // All a run said, so that a failure seen once on a loaded machine
        // can be read from the log alone.
        const std::string said = std::string(c.what) + ": status " + std::to_string(run.status) + ", said \"" +
                                 run.output + "\"";
        EXPECT_EQ(run.status, 1) << said;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << said;
        EXPECT_EQ(entries(dir), before) << said;
        if (c.outputExists) {
            EXPECT_EQ(dir.read("OUT"), "OLD") << c.what;
        }
    }
}

// A sprite file's name that is there but cannot be read says why, as the
// programs do, not that there is no such file.
TEST(Gzbtool, ASetThatCannotBeReadSaysWhy) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.path() + "/SET.GZB");
    const ToolRun run = gzbtool(dir, "export SET.GZB OUT.PNG");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("SET.GZB: a directory has that name"), std::string::npos) << run.output;
}

TEST(Gzbtool, InfoCountsEachSpritesColoursAndJudgesTheFile) {
    test::TempDir dir;
    dir.writeBytes("SET.GZB", everyValueFile());
    Bytes shortFile = everyValueFile();
    // The last sprite's 340 bytes begin at 3406 - 340 = 3066, so a cut at 3000 removes sprite 10
    // altogether.
    shortFile.resize(3000);
    dir.writeBytes("SHORT.GZB", shortFile);

    const ToolRun valid = gzbtool(dir, "info SET.GZB");
    EXPECT_EQ(valid.status, 0);
    EXPECT_NE(valid.output.find("size: 3406 bytes\nsignature: \"Gzorb\"\n"), std::string::npos) << valid.output;
    // 340 pixels through 16 colours: the first four have one more.
    EXPECT_NE(valid.output.find("sprite  1 background    16 colours: 0:22 1:22 2:22 3:22 4:21 "), std::string::npos)
        << valid.output;
    // 340 pixels through 17 values give exactly 20 of each, transparent included.
    EXPECT_NE(valid.output.find("sprite 10 sparkle       17 colours: transparent:20 0:20 "), std::string::npos)
        << valid.output;
    EXPECT_NE(valid.output.find("\nvalid sprite file\n"), std::string::npos);

    const ToolRun invalid = gzbtool(dir, "info SHORT.GZB");
    EXPECT_EQ(invalid.status, 1);
    EXPECT_NE(invalid.output.find("not valid: too short: 3000 bytes"), std::string::npos) << invalid.output;
    EXPECT_EQ(invalid.output.find("sprite 10"), std::string::npos) << "sprite 10 lies past the end";
}

TEST(Gzbtool, WrongUsageIsStatusTwo) {
    test::TempDir dir;
    // The directory is empty, yet the status is 2 and not the 1 of a missing file: wrong arguments
    // must be reported ahead of the files they name. The empty string runs the program with no
    // arguments.
    for (const char* args : {"", "frobnicate X", "export ONLYONE", "export A B --scale 0", "import A B --scale 2"}) {
        EXPECT_EQ(gzbtool(dir, args).status, 2) << args;
    }
}

}  // namespace
}  // namespace gz
