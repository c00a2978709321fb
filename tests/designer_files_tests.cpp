// The designer's files screen: listing, name entry, instructions, leaving.
#include <set>

#include "designer_fixture.h"
#include "platform/host_path.h"

namespace gz::test {
namespace {

// The prompt is 49 characters with its closing blank, so a typed name starts at column 50, the
// blinking dot stands right after it and "GZB" one column further.
const std::string kPrompt = "Load / make file (not including .GZB extension): ";

class DesignerFiles : public DesignerTest {};

TEST_F(DesignerFiles, ListsOnlySpriteFilesSortedWithFreeBytes) {
    // Written in reverse of the expected order, so the listing has to sort, and in two letter
    // cases, so it has to match the extension in either.
    writeFile("zeta.gzb", spriteFileBytes(freshSpriteSheet()));
    writeFile("ALPHA.GZB", spriteFileBytes(freshSpriteSheet()));
#ifdef _WIN32
    // Each name fills a cell of 16 columns; the padding here makes 48 columns on either platform.
    const std::string names = "ALPHA.GZB       zeta.gzb                        ";  // no Windows name holds a '*'
#else
    writeFile("*X.GZB", spriteFileBytes(freshSpriteSheet()));  // its '*' is no wildcard
    const std::string names = "*X.GZB          ALPHA.GZB       zeta.gzb        ";
#endif
    writeFile("notes.txt", {});
    // A folder whose name ends like a sprite file's; neither it nor notes.txt may appear, which
    // the blank columns 49 to 80 of the listing row confirm.
    std::filesystem::create_directory(pathOf("FOLDER.GZB"));
    const auto s = snap();
    key("ESC");
    run();
    // The local variable hides the fixture's method of the same name even in its own initialiser,
    // hence "this->".
    const Shot& shot = this->shot(s);
    EXPECT_EQ(shot.text(25, 20, 39), "P r o g r a m m e d   b y   Z i n t a r");
    EXPECT_EQ(shot.colourOf(25, 20), 7);
    EXPECT_EQ(shot.text(8, 1, 80), std::string(80, ' ')) << "Initialising... is blanked";
    const std::string dirLine = "Gzorb sprites in the directory of " + platform_->files().directoryPath();
    EXPECT_EQ(shot.text(10, 1, static_cast<int>(dirLine.size())), dirLine);
    EXPECT_EQ(shot.text(11, 1, 48), names);
    EXPECT_EQ(shot.text(11, 49, 32), std::string(32, ' '));
    EXPECT_EQ(shot.text(12, 1, 1), " ");
    // The number depends on the disk the test runs on, so only the words are looked for.
    EXPECT_NE(shot.text(12, 1, 40).find("Bytes free"), std::string::npos);
    EXPECT_EQ(shot.text(13, 1, 80), std::string(80, ' '));
    EXPECT_EQ(shot.text(14, 1, 49), kPrompt);
    EXPECT_EQ(shot.colourOf(14, 1), 15);
    // Column 50 is left out because the dot there blinks.
    EXPECT_EQ(shot.text(14, 51, 3), "GZB");
}

// Names are UTF-8 on disk; the screen shows code page 437, which holds Ä,
// Ü and ß but no euro sign.
TEST_F(DesignerFiles, NamesAreShownInTheScreensOwnCharacters) {
    const std::string folder = "\xc3\x84rger \xc3\x9c\xc3\x9f";  // Ärger Üß
    std::filesystem::create_directory(hostPath(utf8Of(dir_) + "/" + folder));
    HeadlessPlatform::Config config;
    config.directory = utf8Of(dir_) + "/" + folder;
    // Replaces the platform made by SetUp. Scheduled steps stay in the fixture until run(), so
    // they go to this one.
    platform_ = std::make_unique<HeadlessPlatform>(config);
    ASSERT_TRUE(platform_->files().writeAtomic("\xe2\x82\xac\xc3\x84.GZB", spriteFileBytes(freshSpriteSheet())));  // €Ä
    const auto s = snap();
    key("ESC");
    run();
    const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
    // One byte per screen cell: 8E, 9A and E1 are Ä, Ü and ß in code page 437, so size() is also
    // the width on screen.
    const std::string dirLine = "Gzorb sprites in the directory of " + utf8Of(dir_) + separator + "\x8Erger \x9A\xE1";
    std::string rows;
    // The longer folder name may wrap at column 80 and push the listing down a row, so three rows
    // are joined and searched as one string.
    for (int row = 10; row <= 12; ++row) {
        rows += shot(s).text(row, 1, kTextColumns);
    }
    EXPECT_EQ(rows.substr(0, dirLine.size()), dirLine);
    // The euro sign, which the code page lacks, shows as a question mark.
    EXPECT_NE(rows.find("?\x8E.GZB"), std::string::npos) << rows;
}

TEST_F(DesignerFiles, EmptyDirectorySaysNoFilesFound) {
    const auto s = snap();
    key("ESC");
    run();
    EXPECT_EQ(shot(s).text(11, 1, 16), "No files found. ");
    // One listing row and a blank follow the directory line on row 10. The tests below that start
    // with no files therefore find the prompt on row 13.
    EXPECT_EQ(shot(s).text(13, 1, 49), kPrompt);
    EXPECT_FALSE(endedByClosing_);
}

TEST_F(DesignerFiles, NameEntryKeepsOnlyNameCharacters) {
    struct Case {
        std::string typed;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"abc", "ABC"}, {".,\\/ ", ""}, {"a.b,c\\d/e f", "ABCDEF"}, {"abcdefghij", "ABCDEFGH"}, {"*?:!~", "*?:!~"},
    };
    std::vector<std::size_t> shots;
    for (const Case& c : cases) {
        type(c.typed);
        shots.push_back(snap());
        // More than the eight characters a name can hold, so each case starts from an empty name.
        repeat("BACKSPACE", 12);
    }
    // Backspace on an empty name does nothing, and a tab, an arrow and F2
    // are not name characters.
    key("BACKSPACE");
    key("TAB");
    key("LEFT");
    key("F2");
    const auto empty = snap();
    key("ESC");
    run();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string& shown = cases[i].shown;
        const int width = static_cast<int>(shown.size());
        EXPECT_EQ(shot(shots[i]).text(13, 50, width), shown) << cases[i].typed;
        // For "ABC" the name fills columns 50 to 52, the dot is at 53 and "GZB" starts at 54. With
        // an empty name the line above compares nothing, and this one shows that no character got
        // in.
        EXPECT_EQ(shot(shots[i]).text(13, 51 + width, 4), "GZB ") << cases[i].typed;
    }
    EXPECT_EQ(shot(empty).text(13, 51, 4), "GZB ");
    EXPECT_EQ(shot(empty).text(13, 1, 49), kPrompt);
}

TEST_F(DesignerFiles, TheDotBlinksBetweenDotAndUnderscore) {
    type("abc");
    std::vector<std::size_t> shots;
    // Pictures 0.1 s apart span 0.7 s, which has to take in both phases of the blink.
    for (int i = 0; i < 8; ++i) {
        shots.push_back(snap());
    }
    key("ESC");
    run();
    std::set<std::string> seen;
    for (std::size_t s : shots) {
        EXPECT_EQ(shot(s).text(13, 50, 3), "ABC");
        seen.insert(shot(s).text(13, 53, 1));
        EXPECT_EQ(shot(s).text(13, 54, 3), "GZB");
    }
    // Equality demands that both characters were seen and no third one.
    EXPECT_EQ(seen, (std::set<std::string>{".", "_"}));
}

TEST_F(DesignerFiles, EnterOnAnEmptyNameReprintsThePromptInGreyAndEnds) {
    key("ENTER");
    run();
    EXPECT_FALSE(endedByClosing_);
    // The poll hook closes the window only a second after the last step, here past 1.6 s, so an
    // earlier end is the program's own.
    EXPECT_LT(endTime_, 1.0);
    // A picture scheduled after ENTER would never be taken and run() would fail, so the page is
    // read once the program has ended.
    const Shot shot = finalShot();
    EXPECT_EQ(shot.text(13, 1, 54), kPrompt + ".GZB ");
    EXPECT_EQ(shot.colourOf(13, 1), 7);
    EXPECT_EQ(shot.colourOf(13, 51), 7);
}

TEST_F(DesignerFiles, EscapeEndsAtOnce) {
    type("ab");
    key("ESC");
    // These keys fall due after ESC has ended the run and must have no effect.
    type("cd");
    run();
    EXPECT_FALSE(endedByClosing_);
    EXPECT_LT(endTime_, 1.0);
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(DesignerFiles, ClosingTheWindowOnTheFilesScreenEndsTheProgram) {
    type("ab");
    at([](HeadlessPlatform& p) { p.requestQuit(); });
    run();
    EXPECT_TRUE(endedByClosing_);
    // The hook's own closing would also set endedByClosing_, but not before 1.8 s; the time ties
    // the end to the request above.
    EXPECT_LT(endTime_, 1.0);
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(DesignerFiles, F1ShowsTheFilesInstructionsAndAnyKeyComesBack) {
    type("ab");
    const auto before = snap();
    key("F1");
    const auto help = snap();
    key("X");  // used up by the instructions, not typed into the name
    const auto after = snap();
    type("c");
    const auto typed = snap();
    key("ESC");
    run();
    const Shot& page = shot(help);
    EXPECT_EQ(page.visiblePage, 1);
    EXPECT_EQ(page.text(1, 28, 27), "Glomba Zorb Sprite Designer");
    EXPECT_EQ(page.text(2, 36, 11), "Version 1.2");
    EXPECT_EQ(page.text(4, 28, 25), "Files Screen Instructions");
    EXPECT_EQ(page.colourOf(4, 28), 7);
    EXPECT_EQ(page.text(8, 18, 46), "Type the name of the sprite file that you wish");
    EXPECT_EQ(page.text(9, 24, 33), "to create / edit and press ENTER.");
    EXPECT_EQ(page.text(14, 21, 40), "ESC  =  Exit Glomba Zorb Sprite Designer");
    EXPECT_EQ(page.colourOf(14, 21), 15);
    EXPECT_EQ(shot(after).visiblePage, 0);
    // The page comes back untouched; only the blinking dot may differ.
    Page a = shot(before).page;
    Page b = shot(after).page;
    // Blanks the dot's cell in both copies: after "AB" it is at row 13, column 52, which is pixel
    // rows 168 to 181 and pixel columns 408 to 415.
    for (int y = 12 * 14; y < 13 * 14; ++y) {
        for (int x = 51 * 8; x < 52 * 8; ++x) {
            a[static_cast<std::size_t>(y * kScreenWidth + x)] = 0;
            b[static_cast<std::size_t>(y * kScreenWidth + x)] = 0;
        }
    }
    EXPECT_TRUE(a == b);
    // The name goes on from "AB", with no X in between.
    EXPECT_EQ(shot(typed).text(13, 50, 3), "ABC");
}

TEST_F(DesignerFiles, AnOverlongListingScrollsAndKeepsTheNameBesideThePrompt) {
    for (int i = 0; i < 120; ++i) {
        // Numbers from 1000 to 1119 all have four digits, so sorting by name keeps their order and
        // S1119 comes last.
        writeFile("S" + std::to_string(1000 + i) + ".GZB", spriteFileBytes(freshSpriteSheet()));
    }
    type("s1119");
    const auto s = snap();
    // Loading drops keys for a while, so the ESC below has to wait longer than the usual gap.
    key("ENTER", kSlowGap);
    const auto loaded = snap();
    key("ESC");
    run();
    const Shot& shot = this->shot(s);
    // 120 names five to a line fill 24 rows; the screen scrolled and the
    // prompt stands on the last row with the typed name beside it.
    EXPECT_EQ(shot.text(25, 1, 49), kPrompt);
    EXPECT_EQ(shot.text(25, 50, 5), "S1119");
    EXPECT_EQ(shot.text(25, 56, 3), "GZB");
    EXPECT_NE(shot.text(23, 1, 40).find("Bytes free"), std::string::npos);
    // The fifth cell of a line starts at column 4 * 16 + 1 = 65; the last name ends the listing
    // right above the free bytes.
    EXPECT_EQ(shot.text(22, 65, 16), "S1119.GZB       ");
    // The file opens; the editor shows its name.
    EXPECT_EQ(this->shot(loaded).text(14, 50, 21), "File name : S1119.GZB");
}

}  // namespace
}  // namespace gz::test
