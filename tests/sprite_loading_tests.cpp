/*
 * Drives loadSprites and switchSpriteSet on the headless platform and checks what they leave
 * behind: the status, the sprite table, the loading box on page 0 and the key buffer. Sprite files
 * are first written to the test directory, then loaded by name, and the result is read from the
 * screen or through slotPixel. Poll hooks run while a load is in progress and count polls or watch
 * the virtual clock to type keys at a chosen moment. Slot 9 holds the background and slots 0 to 8
 * hold pictures already merged with it, so expected colours depend on both.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "screen_text.h"
#include "sprite_fixture.h"
#include "sprite_loading.h"
#include "text.h"

namespace gz {
namespace {

using test::textAt;
using test::textColourAt;

// Glomba, the first character of the built-in set, pixel for pixel.
constexpr std::array<const char*, 17> kGlomba = {
    "....................", ".......FF..FF.......", "......FFFFFFFF......", ".....FFFFFFFFFF.....",
    ".....FF00FF00FF.....", "....FFF00FF00FFF....", "....7FF00FF00FF7....", "....7FFFFFFFFFF7....",
    ".....7777007777.....", "......99900999......", ".....9999999999.....", "....999999999999....",
    "...01990999909910...", "..0.199900009991.0..", "F0...1999999991...0F", "FF...1111111111...FF",
    ".......111111.......",
};

// Expected colour of the standard background tile: 8 inside, with a lighter top and left edge (7)
// and a black bottom and right edge (0). The rows are tested before the columns, which settles the
// corners: (0, 0) is 7 and (19, 16) is 0, while (19, 0) and (0, 16), where light meets dark, are
// 8.
int backgroundRule(int x, int y) {
    if (y == 0) {
        return x == 19 ? 8 : 7;
    }
    if (y == 16) {
        return x == 0 ? 8 : 0;
    }
    return x == 0 ? 7 : (x == 19 ? 0 : 8);
}

class SpriteLoading : public test::SpriteFixture {
protected:
    const Page& page0() { return platform_.screen().page(0); }
    // The centred text of row 17, read at the column centreText uses.
    std::string row17(std::size_t length) {
        return textAt(page0(), 17, centreColumn(length), static_cast<int>(length));
    }
    // The outer box runs from (207, 175) to (422, 247), the inner frame from (210, 177) to (419,
    // 245). The progress frame lies one pixel outside the pictures: nine of 20 pixels from x 225
    // end at 404 and 17 rows from y 203 end at 219, which gives the corners (224, 202) and (405,
    // 220). A failing ASSERT in here leaves just this helper; the calling test goes on.
    void expectBoxAndProgress() {
        EXPECT_EQ(platform_.screen().pixel(207, 175), 8);
        EXPECT_EQ(platform_.screen().pixel(422, 247), 8);
        EXPECT_EQ(platform_.screen().pixel(210, 177), 7);
        EXPECT_EQ(platform_.screen().pixel(419, 245), 7);
        EXPECT_EQ(platform_.screen().pixel(224, 202), 4);
        EXPECT_EQ(platform_.screen().pixel(405, 220), 4);
        EXPECT_EQ(platform_.screen().pixel(212, 240), 0);
        // Each finished picture sits in the progress frame, covering its
        // grey marker.
        for (int slot = 0; slot < 9; ++slot) {
            for (int y = 0; y < 17; ++y) {
                for (int x = 0; x < 20; ++x) {
                    ASSERT_EQ(platform_.screen().pixel(225 + 20 * slot + x, 203 + y), slotPixel(slot, x, y))
                        << slot << " " << x << "," << y;
                }
            }
        }
    }
};

TEST_F(SpriteLoading, StandardSetShowsItsBoxAndFillsTheTable) {
    Screen& screen = platform_.screen();
    // Colour 2 everywhere makes the edge of the box visible: the pixels one step outside two of
    // its corners must still be 2 after the load.
    screen.fillBox(0, 0, 639, 349, 2);
    EXPECT_EQ(loadSprites(game_, "", ""), SpriteLoadStatus::StandardSetLoaded);
    EXPECT_EQ(screen.activePage(), 0);
    EXPECT_EQ(screen.visiblePage(), 0);
    expectBoxAndProgress();
    EXPECT_EQ(screen.pixel(206, 175), 2);
    EXPECT_EQ(screen.pixel(423, 248), 2);
    EXPECT_EQ(textAt(page0(), 14, 28, 24), "LOADING STANDARD SPRITES");
    EXPECT_EQ(textColourAt(page0(), 14, 28), 15);
    // With no failed name and no file name there is no note, so columns 28 to 52 of row 17 stay
    // blank.
    EXPECT_EQ(textAt(page0(), 17, 28, 25), std::string(25, ' '));

    for (int y = 0; y < 17; ++y) {
        for (int x = 0; x < 20; ++x) {
            EXPECT_EQ(slotPixel(9, x, y), backgroundRule(x, y)) << x << "," << y;
            const char c = kGlomba[y][x];
            // A dot is transparent and takes the background's colour; anything else is one hex
            // digit, so 'F' becomes 15.
            const int expected = c == '.' ? backgroundRule(x, y) : std::stoi(std::string(1, c), nullptr, 16);
            EXPECT_EQ(slotPixel(0, x, y), expected) << x << "," << y;
        }
    }
    // Page 1's scratch corner is left holding the last picture built.
    EXPECT_EQ(platform_.screen().page(1)[1 * kScreenWidth + 1], slotPixel(8, 0, 0));
}

TEST_F(SpriteLoading, FailedNameIsShownWithItsExtension) {
    for (auto [failed, shown] :
         std::vector<std::pair<std::string, std::string>>{{"MYSET", "MYSET.GZB NOT loaded"},
                                                          {"MYSET.GZB", "MYSET.GZB NOT loaded"},
                                                          {"MYSET.DAT", "MYSET.DAT NOT loaded"}}) {
        EXPECT_EQ(loadSprites(game_, "", failed), SpriteLoadStatus::StandardSetLoaded);
        EXPECT_EQ(row17(shown.size()), shown) << failed;
        EXPECT_EQ(textColourAt(page0(), 17, centreColumn(shown.size())), 13);
        EXPECT_EQ(textAt(page0(), 14, 28, 24), "LOADING STANDARD SPRITES");
    }
}

// A host file's name can be far longer than a DOS name: the note is cut to
// the box's inner frame (columns 28 to 52 of row 17), keeping its own words.
TEST_F(SpriteLoading, LongNamesAreCutToTheBox) {
    const std::string longFile = std::string(40, 'F') + ".GZB";
    writeFile(longFile, spriteFile(Bytes(3401, 1)));
    struct Case {
        std::string file;
        std::string failed;
        std::string note;
    };
    // Each note comes to exactly 25 characters. " NOT loaded" takes 11, which leaves 14 for the
    // name; the two brackets leave 23 for a loaded file, so its extension is cut away too. Ten
    // letters and ".GZB" are 14 and just fit.
    for (const Case& c : {Case{"", std::string(5000, 'L'), std::string(14, 'L') + " NOT loaded"},
                          Case{longFile, "", "(" + std::string(23, 'F') + ")"},
                          // The longest note that fits is not cut.
                          Case{"", std::string(10, 'M') + ".GZB", std::string(10, 'M') + ".GZB NOT loaded"}}) {
        platform_.screen().clear();
        loadSprites(game_, c.file, c.failed);
        EXPECT_EQ(textAt(page0(), 17, 28, 25), c.note) << c.note;
        // Nothing outside the box was drawn on.
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                if (x < 207 || x > 422 || y < 175 || y > 247) {
                    ASSERT_EQ(platform_.screen().pixel(x, y), 0) << c.note << " at " << x << "," << y;
                }
            }
        }
        EXPECT_EQ(platform_.screen().pixel(210, 230), 7) << "the inner frame stays whole";
        EXPECT_EQ(platform_.screen().pixel(419, 230), 7);
    }
}

TEST_F(SpriteLoading, FileNameGetsTheExtensionOnlyWithoutADot) {
    // The file is lower case but is asked for as MYSET, so the lookup has to ignore case, while
    // the note shows the name as asked for. The two files are filled with different colours, 1 and
    // 2, so one pixel tells which of them was read.
    writeFile("myset.gzb", spriteFile(Bytes(3401, 1)));
    writeFile("MYSET.DAT", spriteFile(Bytes(3401, 2)));
    for (auto [name, shown, colour] : std::vector<std::tuple<std::string, std::string, int>>{
             {"MYSET", "(MYSET.GZB)", 1}, {"MYSET.DAT", "(MYSET.DAT)", 2}}) {
        EXPECT_EQ(loadSprites(game_, name, ""), SpriteLoadStatus::UserFileLoaded);
        EXPECT_EQ(textAt(page0(), 14, 33, 15), "LOADING SPRITES");
        EXPECT_EQ(textColourAt(page0(), 14, 33), 15);
        EXPECT_EQ(row17(shown.size()), shown);
        EXPECT_EQ(textColourAt(page0(), 17, centreColumn(shown.size())), 7);
        EXPECT_EQ(slotPixel(4, 7, 7), colour) << name;
        expectBoxAndProgress();
    }
}

TEST_F(SpriteLoading, FileBytesBecomePixelsAndTransparentShowsTheBackground) {
    Bytes pixels(3401);
    const std::array<std::uint8_t, 7> values = {0, 15, 16, 255, 9, 200, 4};
    for (std::size_t i = 0; i < 3400; ++i) {
        // The i / 7 term shifts the sequence by one after every seven pixels, so a picture read
        // from the wrong offset is unlikely to match. For example, i = 340 gives (1700 + 48) % 7 =
        // 5, the value 200: pixel (0, 0) of slot 0 is transparent and shows the background's 0.
        pixels[i] = values[(i * 5 + i / 7) % values.size()];
    }
    writeFile("A.GZB", spriteFile(pixels));
    ASSERT_EQ(loadSprites(game_, "A", ""), SpriteLoadStatus::UserFileLoaded);
    // Nothing lies beneath the background, so a transparent value there turns into 0.
    auto background = [&](int x, int y) {
        const int b = pixels[y * 20 + x];
        return b > 15 ? 0 : b;
    };
    for (int y = 0; y < 17; ++y) {
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(slotPixel(9, x, y), background(x, y)) << x << "," << y;
            for (int slot = 0; slot < 9; ++slot) {
                // The background comes first in the file, so slot 0 starts at byte 340 of the
                // pixels and slot 8 at 3060.
                const int b = pixels[340 * (slot + 1) + y * 20 + x];
                ASSERT_EQ(slotPixel(slot, x, y), b > 15 ? background(x, y) : b) << slot << " " << x << "," << y;
            }
        }
    }
}

TEST_F(SpriteLoading, ShortFileReadsMissingValuesAsTransparent) {
    // The background is complete, so where slot 0 runs out after pixel (4, 0) its 5 shows through.
    // In the file with nothing but a signature the background is missing as well, and every pixel
    // checked is 0.
    Bytes pixels(340, 5);
    pixels.insert(pixels.end(), 5, 12);  // the first five pixels of slot 0
    writeFile("SHORT.GZB", spriteFile(pixels));
    ASSERT_EQ(loadSprites(game_, "SHORT", ""), SpriteLoadStatus::UserFileLoaded);
    EXPECT_EQ(slotPixel(9, 19, 16), 5);
    EXPECT_EQ(slotPixel(0, 4, 0), 12);
    EXPECT_EQ(slotPixel(0, 5, 0), 5);
    EXPECT_EQ(slotPixel(8, 19, 16), 5);

    writeFile("SIG.GZB", spriteFile({}));
    ASSERT_EQ(loadSprites(game_, "SIG", ""), SpriteLoadStatus::UserFileLoaded);
    EXPECT_EQ(slotPixel(9, 0, 0), 0);
    EXPECT_EQ(slotPixel(3, 10, 10), 0);
}

TEST_F(SpriteLoading, NotASpriteFileDrawsNothingAndKeepsTheTable) {
    ASSERT_EQ(loadSprites(game_, "", ""), SpriteLoadStatus::StandardSetLoaded);
    // This and screenBefore have to be copies: a reference would follow later changes and compare
    // equal to itself.
    const SpriteImageTable before = game_.sprites;
    platform_.screen().clear();
    const Page screenBefore = page0();
    std::filesystem::create_directory(dir_ / "DIR.GZB");
    writeFile("EMPTY.GZB", {});
    // One byte short of a signature. The next two have the right letters in the wrong case, and
    // OTHER has the full length of a sprite file but no signature, so size alone must not be
    // enough.
    writeFile("FOUR.GZB", {'G', 'z', 'o', 'r'});
    writeFile("LOWER.GZB", {'g', 'z', 'o', 'r', 'b', 1, 2, 3});
    writeFile("UPPER.GZB", {'G', 'Z', 'O', 'R', 'B', 1, 2, 3});
    writeFile("OTHER.GZB", Bytes(3406, 'x'));
    std::vector<std::string> names{"MISSING", "DIR", "EMPTY", "FOUR", "LOWER", "UPPER", "OTHER"};
    writeFile("LOCKED.GZB", spriteFile(Bytes(3401, 1)));
    std::filesystem::permissions(dir_ / "LOCKED.GZB", std::filesystem::perms::none);
    if (!std::ifstream(dir_ / "LOCKED.GZB")) {  // root reads it anyway
        names.push_back("LOCKED");
    }
    for (const std::string& name : names) {
        EXPECT_EQ(loadSprites(game_, name, ""), SpriteLoadStatus::NotASpriteFile) << name;
        EXPECT_TRUE(page0() == screenBefore) << name;
        for (int slot = 0; slot < 10; ++slot) {
            EXPECT_EQ(game_.sprites.slots[slot].pixels, before.slots[slot].pixels) << name;
        }
    }
}

TEST_F(SpriteLoading, KeysTypedDuringLoadingAreConsumed) {
    platform_.setPollHook([n = 0](HeadlessPlatform& p) mutable {
        // The counter lives in the hook, which must be mutable to keep it between polls. The
        // second key is two bytes starting with a zero, so its length is given; without it the
        // string would end up empty.
        if (++n % 500 == 0) {
            p.pushKey("a");
            p.pushKey(std::string("\0H", 2));
        }
    });
    EXPECT_EQ(loadSprites(game_, "", ""), SpriteLoadStatus::StandardSetLoaded);
    platform_.setPollHook(nullptr);
    EXPECT_EQ(platform_.bufferedKeys(), 0u);
}

TEST_F(SpriteLoading, EscapeEndsTheProgramAtAnyPixel) {
    // 3400 is ten pictures of 340 pixels. Each round sets a new hook whose count starts at zero,
    // on the same platform and game that the previous round's exception left behind.
    for (int atPoll : {1, 200, 3400}) {
        platform_.setPollHook([atPoll, n = 0](HeadlessPlatform& p) mutable {
            if (++n == atPoll) {
                p.pushKey("\x1b");
            }
        });
        EXPECT_THROW(loadSprites(game_, "", ""), EndWithoutSaving) << atPoll;
    }
}

// The per-pixel checks are work, not a wait: loading takes no virtual time
// (in the window, no sleeps), and empty key reads wait again after it,
// however it ended.
// Loading itself takes no time; the box is then held on screen long enough
// to be seen, and to read a NOT loaded note, with Escape ending the program
// and every other key swallowed, as while the pixels are drawn.
TEST_F(SpriteLoading, TheBoxIsHeldAfterAnInstantLoad) {
    writeFile("MYSET.GZB", spriteFile(Bytes(3401, 3)));
    struct Case {
        std::string file;
        std::string failed;
        std::string row17;
        double shortest;  // seconds the box stays at least
        double longest;
    };
    // A plain load holds the box for a quarter of a second, a failed name for two seconds. The
    // upper limits leave a little room for the hold to overshoot.
    for (const Case& c : {Case{"", "", "", 0.25, 0.34}, Case{"MYSET", "", "(MYSET.GZB)", 0.25, 0.34},
                          Case{"", "NOPE", "NOPE.GZB NOT loaded", 2.0, 2.1}}) {
        SCOPED_TRACE(c.row17);
        platform_.screen().clear();
        const double before = platform_.elapsed();
        double loaded = -1;  // when the last picture stood in the box
        std::string shownLate;
        bool typed = false;
        platform_.setPollHook([&](HeadlessPlatform& p) {
            // Pixel (385, 203) is the top left of the ninth picture's place. Until the picture is
            // drawn it is 0 or the marker's grey 8, so any other colour means the load is done.
            // The first such moment is kept.
            if (loaded < 0 && p.screen().pixel(225 + 20 * 8, 203) != 8 && p.screen().pixel(225 + 20 * 8, 203) != 0) {
                loaded = p.elapsed();
            }
            // A key typed while the box is held never reaches the next screen.
            if (p.elapsed() - before > c.shortest / 2 && !typed) {
                // Halfway through the hold, the note must still be on the visible page. The flag
                // makes sure that a single key is typed.
                typed = true;
                p.pushKey("X");
                shownLate = textAt(p.screen().page(p.screen().visiblePage()), 17, centreColumn(c.row17.size()),
                                   static_cast<int>(c.row17.size()));
            }
        });
        loadSprites(game_, c.file, c.failed);
        // The hook refers to locals of this loop round, so it has to go before they do.
        platform_.setPollHook(nullptr);
        // Exact equality is meant: the virtual clock must not move between the call and the last
        // picture.
        EXPECT_EQ(loaded, before);
        EXPECT_TRUE(typed);
        EXPECT_EQ(shownLate, c.row17);
        EXPECT_GE(platform_.elapsed() - before, c.shortest);
        EXPECT_LE(platform_.elapsed() - before, c.longest);
        EXPECT_EQ(platform_.bufferedKeys(), 0u);
        EXPECT_EQ(platform_.inkey(), "");
    }
}

TEST_F(SpriteLoading, EscapeWhileLoadingOrHoldingEndsAtOnce) {
    // The first Escape comes while the pixels are drawn (no time has passed),
    // the second while the box is held.
    for (double at : {0.0, 1.0}) {
        // The failed name NOPE brings the two second hold, so an Escape at 1.0 falls in the middle
        // of it. For 0.0 the hook counts polls instead, as the clock stands still while pixels are
        // drawn.
        const double before = platform_.elapsed();
        platform_.setPollHook([&, n = 0](HeadlessPlatform& p) mutable {
            if (at == 0 ? ++n == 1000 : p.elapsed() - before >= at) {
                p.pushKey("\x1b");
            }
        });
        EXPECT_THROW(loadSprites(game_, "", "NOPE"), EndWithoutSaving) << at;
        platform_.setPollHook(nullptr);
        EXPECT_NEAR(platform_.elapsed() - before, at, 0.001) << at;
    }
}

TEST_F(SpriteLoading, SwitchingSetsTheStatusAndTheSetName) {
    writeFile("myset.gzb", spriteFile(Bytes(3401, 3)));
    writeFile("MYSET.ABC", spriteFile(Bytes(3401, 3)));
    // Full length, but all zeros and so without the signature: the switch must fall back to the
    // standard set just as for a missing file.
    writeFile("BAD.GZB", Bytes(3406, 0));
    struct Case {
        std::string name;
        SpriteLoadStatus status;
        std::string setName;
        std::string row17;
    };
    // The set name is the file's name without its extension and in upper case, while the note
    // keeps the name as typed: myset.abc gives MYSET and "(myset.abc)".
    for (const Case& c : std::vector<Case>{
             {"MYSET", SpriteLoadStatus::UserFileLoaded, "MYSET", "(MYSET.GZB)"},
             {"myset.abc", SpriteLoadStatus::UserFileLoaded, "MYSET", "(myset.abc)"},
             {"NOPE", SpriteLoadStatus::StandardSetLoaded, "Default", "NOPE.GZB NOT loaded"},
             {"BAD", SpriteLoadStatus::StandardSetLoaded, "Default", "BAD.GZB NOT loaded"},
             {"", SpriteLoadStatus::StandardSetLoaded, "Default", ""},
         }) {
        platform_.screen().clear();
        // A value no case expects, so a switch that left the name alone would be caught.
        game_.spriteSetName = "junk";
        switchSpriteSet(game_, c.name);
        EXPECT_EQ(game_.spriteLoadStatus, c.status) << c.name;
        EXPECT_EQ(game_.spriteSetName, c.setName) << c.name;
        EXPECT_EQ(row17(c.row17.size()), c.row17) << c.name;
        // For an empty note the comparison above reads no columns and would pass whatever the row
        // showed, so the full width is checked here.
        EXPECT_EQ(textAt(page0(), 17, 28, 25).find_first_not_of(' ') == std::string::npos, c.row17.empty()) << c.name;
    }
}

}  // namespace
}  // namespace gz
