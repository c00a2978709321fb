/*
 * Runs the sprite chooser on a headless platform and checks its screen, its keys and the set it
 * leaves loaded. Each test puts sprite files in the fixture's folder and hands scripted key
 * batches to the fixture, whose poll hook copies the shown page and then types the next batch.
 * Assertions read those copies for the chooser's own picture, and the live screen and the game
 * state for what is left once it has returned. A batch's effect therefore shows in the copy taken
 * before the following batch, and the last batch has no copy after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "chooser.h"
#include "other_user.h"
#include "screen_text.h"
#include "sprite_fixture.h"
#include "sprite_loading.h"
#include "text.h"

namespace gz {
namespace {

using test::textAt;
using test::textColourAt;

// The arrows arrive as two characters, a zero and a letter. The length is given because a string
// built from the bare literal would end at the zero and be empty.
const std::string kUp("\0H", 2);
const std::string kDown("\0P", 2);
const std::string kLeft("\0K", 2);

class Chooser : public test::SpriteFixture {
protected:
    // Runs changeSprites, typing each batch of keys once the chooser has
    // taken the previous one. shots_[k] is the shown page before batch k.
    NextScreen run(std::vector<std::vector<std::string>> batches) {
        // A test may call run more than once, so the copies start again at index 0 each time.
        shots_.clear();
        // The batch index and the idle count live inside the hook itself, hence mutable: they last
        // from poll to poll and start afresh with each run.
        platform_.setPollHook([this, batches, i = std::size_t{0}, idle = 0](HeadlessPlatform& p) mutable {
            if (p.bufferedKeys() != 0) {
                return;
            }
            if (i < batches.size()) {
                // Copied before the keys are pushed, so the page still shows only what earlier
                // batches did.
                shots_.push_back(p.screen().page(p.screen().visiblePage()));
                for (const std::string& key : batches[i]) {
                    p.pushKey(key);
                }
                ++i;
            } else if (++idle > 1000000) {
                p.requestQuit();  // the chooser never left: fail, don't hang
            }
        });
        const NextScreen next = changeSprites(game_);
        // The hook holds a pointer to this fixture and a finished script, so it must not stay for
        // later polls.
        platform_.setPollHook(nullptr);
        return next;
    }

    // The eleven list rows of a shot, each 13 columns.
    static std::vector<std::string> listed(const Page& page) {
        std::vector<std::string> rows;
        for (int row = 10; row <= 20; ++row) {
            rows.push_back(textAt(page, row, 35, 13));
        }
        return rows;
    }
    static int highlightedRow(const Page& page) {
        // 0 stands for no highlighted row, which no list row can be mistaken for as they start at
        // 10.
        int found = 0;
        for (int row = 10; row <= 20; ++row) {
            if (textColourAt(page, row, 35) == 15) {
                EXPECT_EQ(found, 0) << "two rows highlighted";
                found = row;
            }
        }
        return found;
    }
    static std::string padded(std::string name) {
        // Cuts as well as fills: a name over 13 characters loses its end, as it does in the list.
        name.resize(13, ' ');
        return name;
    }
    void writeSpriteFile(const std::string& name, std::uint8_t value) {
        // Ten images of 20x17 take 3400 values; the 3401st byte lies after them. With one colour
        // throughout, any pixel of any slot tells which file was loaded.
        writeFile(name, spriteFile(Bytes(3401, value)));
    }

    std::vector<Page> shots_;
};

// The order ignores letter case: a.gzb comes before B.GZB, although a capital B has the lower
// character code.
TEST_F(Chooser, ListsTheSpriteFilesSortedBelowDefault) {
    writeSpriteFile("B.GZB", 1);
    writeSpriteFile("a.gzb", 1);
    writeSpriteFile("c.GzB", 1);
#ifndef _WIN32                     // no Windows name holds a '*'
    writeSpriteFile("*X.GZB", 1);  // a name's own '*' is no wildcard
#endif
    writeFile("notes.txt", {});
    writeFile("X.GZBX", {});
    // A folder whose name ends like a sprite file's must stay out of the list.
    std::filesystem::create_directory(dir_ / "D.GZB");
    platform_.screen().fillBox(0, 0, 639, 349, 2);

    ASSERT_EQ(run({{"\x1b"}}), NextScreen::MenuBody);
    const Page& shown = shots_.at(0);
    std::vector<std::string> expected{padded("Default"), padded("*X.GZB"), padded("a.gzb"), padded("B.GZB"),
                                      padded("c.GzB"),   padded(""),       padded(""),      padded(""),
                                      padded(""),        padded(""),       padded("")};
#ifdef _WIN32
    // Without the starred file its row goes, and one more blank row keeps the count at eleven.
    expected.erase(expected.begin() + 1);
    expected.push_back(padded(""));
#endif
    EXPECT_EQ(listed(shown), expected);
    EXPECT_EQ(highlightedRow(shown), 10);
    EXPECT_EQ(textColourAt(shown, 11, 35), 8);
    EXPECT_EQ(textAt(shown, 8, 35, 12), "Sprite Files");
    EXPECT_EQ(textColourAt(shown, 8, 35), 15);
    const std::string prompt = " PRESS ENTER OR SPACE TO SELECT A SPRITE FILE ";
    EXPECT_EQ(textAt(shown, 23, centreColumn(prompt.size()), 46), prompt);
    auto at = [&](int x, int y) { return shown[y * kScreenWidth + x]; };
    EXPECT_EQ(at(242, 90), 8);
    EXPECT_EQ(at(393, 293), 8);
    EXPECT_EQ(at(245, 93), 7);
    EXPECT_EQ(at(300, 117), 7);
    EXPECT_EQ(at(248, 96), 8);
    EXPECT_EQ(at(387, 114), 8);
    EXPECT_EQ(at(243, 200), 0);
    EXPECT_EQ(at(241, 90), 2);  // the menu copied beneath
}

TEST_F(Chooser, EscapeBlanksTheBoxAndKeepsTheLoadedSet) {
    writeSpriteFile("MYSET.GZB", 6);
    switchSpriteSet(game_, "MYSET");
    const SpriteImageTable before = game_.sprites;
    Screen& screen = platform_.screen();
    // Painted after the set is loaded, because the loading box would otherwise still stand on page
    // 0.
    screen.fillBox(0, 0, 639, 349, 2);

    ASSERT_EQ(run({{kDown, "\x1b"}}), NextScreen::MenuBody);
    EXPECT_EQ(screen.activePage(), 0);
    EXPECT_EQ(screen.visiblePage(), 0);
    EXPECT_EQ(game_.spriteSetName, "MYSET");
    EXPECT_EQ(game_.spriteLoadStatus, SpriteLoadStatus::UserFileLoaded);
    for (int slot = 0; slot < 10; ++slot) {
        EXPECT_EQ(game_.sprites.slots[slot].pixels, before.slots[slot].pixels);
    }
    for (int row = 7; row <= 21; ++row) {
        EXPECT_EQ(textAt(screen.page(0), row, 26, 30), std::string(30, ' ')) << row;
        EXPECT_EQ(textColourAt(screen.page(0), row, 25), 2) << row;  // the menu beside it untouched
    }
    // Columns count from 1 and are 8 pixels wide, so x 195 is in column 25 and x 451 in column 57,
    // either side of the blanked columns 26 to 55.
    EXPECT_EQ(screen.pixel(24 * 8 + 3, 120), 2);
    EXPECT_EQ(screen.pixel(56 * 8 + 3, 120), 2);
}

TEST_F(Chooser, ArrowsScrollTheElevenRowView) {
    for (int i = 1; i <= 15; ++i) {
        // The leading zero makes the sorted order the numeric one; without it S10 would come
        // before S2.
        writeSpriteFile((i < 10 ? "S0" : "S") + std::to_string(i) + ".GZB", 1);
    }
    auto entry = [](int i) {
        return i == 0 ? padded("Default") : padded((i < 10 ? "S0" : "S") + std::to_string(i) + ".GZB");
    };
    auto view = [&](int first) {
        std::vector<std::string> rows;
        for (int k = 0; k < 11; ++k) {
            rows.push_back(entry(first + k));
        }
        return rows;
    };
    // Entry 12 on the last of eleven rows puts entry 12 - 10 = 2 at the top.
    const std::vector<std::string> twelveDowns(12, kDown);
    const std::vector<std::string> tenUps(10, kUp);
    ASSERT_EQ(run({{kUp},
                   twelveDowns,
                   tenUps,
                   {kUp},
                   {kUp, kUp},
                   std::vector<std::string>(15, kDown),
                   {kDown, kDown, kDown, kDown, kDown},
                   {"\x1b"}}),
              NextScreen::MenuBody);
    ASSERT_EQ(shots_.size(), 8u);
    // Up on the first entry changes nothing.
    EXPECT_EQ(listed(shots_[1]), view(0));
    EXPECT_EQ(highlightedRow(shots_[1]), 10);
    // Twelve downs: entry 12 selected, entries 2 to 12 shown.
    EXPECT_EQ(listed(shots_[2]), view(2));
    EXPECT_EQ(highlightedRow(shots_[2]), 20);
    // Back up to entry 2: the view stays.
    EXPECT_EQ(listed(shots_[3]), view(2));
    EXPECT_EQ(highlightedRow(shots_[3]), 10);
    // Entry 1 scrolls the view up by one.
    EXPECT_EQ(listed(shots_[4]), view(1));
    EXPECT_EQ(highlightedRow(shots_[4]), 10);
    // The first Up reaches Default and scrolls to it; the second has nowhere to go.
    EXPECT_EQ(listed(shots_[5]), view(0));
    EXPECT_EQ(highlightedRow(shots_[5]), 10);
    // Down past the last entry stops on it.
    EXPECT_EQ(listed(shots_[6]), view(5));
    // Default and fifteen files make entries 0 to 15, so the lowest view begins at 15 - 10 = 5.
    EXPECT_EQ(highlightedRow(shots_[6]), 20);
    // Whole pages are compared, so five more Downs may not alter a single pixel.
    EXPECT_EQ(shots_[7], shots_[6]);
}

TEST_F(Chooser, OtherKeysAndLowerCaseAreIgnored) {
    writeSpriteFile("A.GZB", 1);
    // The letters are the arrows' second characters without the leading zero, and Left is a
    // two-character key the list has no use for. A file is present so that a mistaken Down would
    // show.
    ASSERT_EQ(run({{"x", "h", "p", kLeft, "\t", "\b", "0", "P"}, {"\x1b"}}), NextScreen::MenuBody);
    EXPECT_EQ(shots_[1], shots_[0]);
}

TEST_F(Chooser, ChoosingAFileLoadsItAndNamesTheSet) {
    writeSpriteFile("a.gzb", 1);
    writeSpriteFile("myset.gzb", 11);
    for (const std::string& select : {std::string("\r"), std::string(" ")}) {
        // Reset so that the second pass cannot succeed on the name the first one left.
        game_.spriteSetName = "Default";
        // Sorted, a.gzb is entry 1 and myset.gzb entry 2. Their pixel values differ, so the 11
        // below proves the right one was loaded.
        ASSERT_EQ(run({{kDown, kDown, select}}), NextScreen::MenuFull);
        EXPECT_EQ(game_.spriteLoadStatus, SpriteLoadStatus::UserFileLoaded);
        EXPECT_EQ(game_.spriteSetName, "MYSET");
        EXPECT_EQ(slotPixel(3, 5, 5), 11);
        Screen& screen = platform_.screen();
        EXPECT_EQ(screen.activePage(), 0);
        EXPECT_EQ(screen.visiblePage(), 0);
        EXPECT_EQ(textAt(screen.page(0), 14, 33, 15), "LOADING SPRITES");
        EXPECT_EQ(textAt(screen.page(0), 17, centreColumn(11), 11), "(myset.gzb)");
    }
}

TEST_F(Chooser, DefaultLoadsTheStandardSet) {
    writeSpriteFile("MYSET.GZB", 11);
    switchSpriteSet(game_, "MYSET");
    // Enter alone is enough, as the highlight starts on Default even while a file's set is in use.
    ASSERT_EQ(run({{"\r"}}), NextScreen::MenuFull);
    EXPECT_EQ(game_.spriteLoadStatus, SpriteLoadStatus::StandardSetLoaded);
    EXPECT_EQ(game_.spriteSetName, "Default");
    EXPECT_EQ(textAt(platform_.screen().page(0), 14, 28, 24), "LOADING STANDARD SPRITES");
    // The file loaded before has 11 everywhere, so a 7 can only come from the standard background
    // tile.
    EXPECT_EQ(slotPixel(9, 0, 0), 7);
}

TEST_F(Chooser, AListedFileThatIsNoSpriteFileFallsBackToTheStandardSet) {
    // As long as a real file, 5 + 3401 bytes, but without the signature. The list goes by name
    // alone, so only loading finds this out.
    writeFile("BAD.GZB", Bytes(3406, 16));
    ASSERT_EQ(run({{kDown, "\r"}}), NextScreen::MenuFull);
    EXPECT_EQ(game_.spriteLoadStatus, SpriteLoadStatus::StandardSetLoaded);
    EXPECT_EQ(game_.spriteSetName, "Default");
    const std::string note = "BAD.GZB NOT loaded";
    EXPECT_EQ(textAt(platform_.screen().page(0), 17, centreColumn(note.size()), 18), note);
}

#ifndef _WIN32
// A link another user planted in a shared folder is a name there, listed,
// but choosing it loads nothing it leads to, and says why.
TEST_F(Chooser, AnotherUsersLinkIsListedButNotLoaded) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as a second user";
    }
    std::filesystem::create_directory(dir_ / "private");
    writeSpriteFile("private/SECRET.GZB", 11);
    // Everyone may create names in the folder, which the second user needs to place the link.
    ASSERT_EQ(::chmod(dir_.c_str(), 01777), 0);
    const std::string link = (dir_ / "PLANT.GZB").string();
    // The target is relative to the link's own folder and is a valid sprite file, so a refusal
    // comes from the link and not from the contents.
    ASSERT_EQ(test::asOtherUser([&] { return ::symlink("private/SECRET.GZB", link.c_str()); }), 0);

    testing::internal::CaptureStderr();
    ASSERT_EQ(run({{kDown, "\r"}}), NextScreen::MenuFull);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(listed(shots_[0])[1], "PLANT.GZB    ");
    EXPECT_EQ(game_.spriteLoadStatus, SpriteLoadStatus::StandardSetLoaded);
    EXPECT_EQ(told, "gzorb: sprite set PLANT.GZB NOT loaded: a link another user made there, not followed\n");
}
#endif

TEST_F(Chooser, LongNamesShowThirteenColumnsAndLoadInFull) {
    writeSpriteFile("ABCDEFGHIJKLMNOP.GZB", 4);
    ASSERT_EQ(run({{kDown}, {"\r"}}), NextScreen::MenuFull);
    // Fourteen columns are read to show that the name stops after the thirteenth and spills
    // nothing beyond.
    EXPECT_EQ(textAt(shots_[1], 11, 35, 14), "ABCDEFGHIJKLM ");
    EXPECT_EQ(game_.spriteSetName, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(slotPixel(0, 0, 0), 4);
}

// Names are UTF-8 on disk; the list, the loading box and the set's name
// show them in the screen's code page 437, which holds Ä but no euro sign.
TEST_F(Chooser, NamesAreShownInTheScreensOwnCharacters) {
    // Made through the file layer, which takes UTF-8 names on every system.
    ASSERT_TRUE(platform_.files().writeAtomic("\xc3\x84rger.gzb", spriteFile(Bytes(3401, 6))));     // Ärger
    ASSERT_TRUE(platform_.files().writeAtomic("\xe2\x82\xacuro.gzb", spriteFile(Bytes(3401, 1))));  // €uro
    ASSERT_EQ(run({{kDown}, {"\r"}}), NextScreen::MenuFull);
    // The order follows the names, not their shown form: a question mark has a lower code than
    // \x8e and would come first.
    EXPECT_EQ(listed(shots_[1])[1], padded("\x8erger.gzb"));
    EXPECT_EQ(listed(shots_[1])[2], padded("?uro.gzb"));
    EXPECT_EQ(game_.spriteLoadStatus, SpriteLoadStatus::UserFileLoaded);
    EXPECT_EQ(slotPixel(0, 0, 0), 6);
    // Centred by shown characters: nine for the name and two brackets make 11, though the name
    // takes ten bytes in UTF-8.
    EXPECT_EQ(textAt(platform_.screen().page(0), 17, centreColumn(11), 11), "(\x8erger.gzb)");
    EXPECT_EQ(game_.spriteSetName, "\x8eRGER");
}

// A folder that cannot be listed gives the same single entry as an empty one, so the standard set
// can still be chosen.
TEST_F(Chooser, UnreadableDirectoryOffersDefaultAlone) {
    Files missing((dir_ / "nowhere").string());
    EXPECT_EQ(spriteFileEntries(missing), std::vector<std::string>{"Default"});
    Files empty(dir_.string());
    EXPECT_EQ(spriteFileEntries(empty), std::vector<std::string>{"Default"});
}

}  // namespace
}  // namespace gz
