// Loading, saving, the questions and dialogs of the designer, and a whole
// session from an empty directory to a drawn set read back again.
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <system_error>

#include "designer_fixture.h"
#include "editor_view.h"

namespace gz::test {
namespace {

// The tests first lay down a script with key, at and snap, and nothing happens until run() plays
// it. snap() returns only a number, with which shot() finds the picture afterwards; expectations
// on the screen therefore stand after run().
class DesignerSaving : public DesignerTest {
protected:
    // Every preview pixel of every sprite as the editor must show `sheet`.
    void expectPreviews(const Shot& s, const SpriteSheet& sheet) {
        // Sprites count from 1, pixels from 0 along rows of 20: pixel 45 is column 5 of row 2. The
        // assertion leaves this helper at the first wrong pixel, so a broken preview does not
        // report thousands of them.
        for (int n = 1; n <= 10; ++n) {
            for (int j = 0; j < kSheetSpritePixels; ++j) {
                ASSERT_EQ(s.pixel(previewPixelX(n, j % 20), previewPixelY(j / 20)), shownColour(sheet, n, j))
                    << "sprite " << n << " pixel " << j;
            }
        }
    }
    // Turns a column and row into the pixel's place in the sprite: (19, 16) is 16 * 20 + 19 = 339,
    // the last of its 340. A value of -1 means transparent.
    void setPixel(SpriteSheet& sheet, int sprite, int x, int y, int value) { sheet.at(sprite, y * 20 + x) = value; }

    void expectFatalErrorScreen(std::function<void()> fail, const std::string& firstLine) {
        createAndEdit("err");
        // The exception is thrown from a script step while the designer runs, so it takes the same
        // way out as an unexpected error in the program itself.
        at([fail](HeadlessPlatform&) { fail(); });
        run();
        const Shot s = finalShot();
        EXPECT_EQ(s.mode, VideoMode::Text);
        // Reads one column more than the message has, so that leftovers right behind it would be
        // noticed.
        EXPECT_EQ(s.text(1, 1, static_cast<int>(firstLine.size()) + 1), firstLine + " ");
        EXPECT_EQ(s.text(2, 1, 65), "To avoid any further problems, this program will terminate now...");
        EXPECT_EQ(s.text(3, 1, 80), std::string(80, ' '));
        EXPECT_EQ(s.text(4, 1, 15), "...Terminated. ");
        EXPECT_EQ(s.colourOf(1, 1), 7);
        EXPECT_FALSE(endedByClosing_);
        EXPECT_TRUE(platform_->failed());
    }

    // A member because the script step that fills it runs later, inside run(), and the test
    // compares it after that.
    Bytes firstSave_;
};

// Lengthens to `size` with bytes that depend on their position, so that a tail shifted or partly
// overwritten no longer compares equal. Byte 3406 is 3406 * 7 + 3 = 23845, which is 37 in eight
// bits. Bytes already there are kept, and a longer input comes back unchanged.
Bytes withTail(Bytes bytes, std::size_t size) {
    for (std::size_t i = bytes.size(); i < size; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i * 7 + 3));
    }
    return bytes;
}

TEST_F(DesignerSaving, ASessionFromNothingToADrawnSetReadBackAgain) {
    createAndEdit("art");
    key("SPACE");     // white at (0, 0) of sprite 2
    repeat("Q", 11);  // colour 4
    // From (0, 0) the cursor goes to (2, 2), where F begins a filled box. Four steps right and
    // three down reach (6, 5), where SPACE draws it.
    for (const char* k :
         {"RIGHT", "RIGHT", "DOWN", "DOWN", "F", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "DOWN", "DOWN", "DOWN", "SPACE"}) {
        key(k);
    }
    // Three left and two up lead from (6, 5) to (3, 3). Five times Q takes the colour from 4 down
    // to -1, transparent.
    for (const char* k : {"LEFT", "LEFT", "LEFT", "UP", "UP", "Q", "Q", "Q", "Q", "Q", "SPACE"}) {
        key(k);  // a transparent hole at (3, 3)
    }
    key("3");
    // The colour carries over from one sprite to the next: ten steps up from -1 give 9.
    repeat("A", 10);  // colour 9
    // The cursor carries over as well, from (3, 3) to (1, 1), where the first B sets a corner of
    // the box.
    for (const char* k : {"LEFT", "LEFT", "UP", "UP", "B"}) {
        key(k);
    }
    repeat("RIGHT", 9);
    repeat("DOWN", 7);
    key("B");  // a clear box (1, 1)-(10, 8) on sprite 3
    key("1");
    // Three steps down from 9.
    type("QQQ");  // colour 6
    // From (10, 8), nine right and eight down reach the last pixel of the sprite, (19, 16).
    repeat("RIGHT", 9);
    repeat("DOWN", 8);
    key("SPACE");  // brown background at (19, 16)
    key("3");
    key("C");
    key("8", kSlowGap);  // sprite 3 onto sprite 8
    key("S");
    const auto overwrite = snap();
    key("Y", kSlowGap);
    key("0");
    // Eight steps up from 6.
    type("AAAAAAAA");  // colour 14
    // From (19, 16), 14 left and 11 up lead to (5, 5).
    repeat("LEFT", 14);
    repeat("UP", 11);
    key("SPACE");  // yellow at (5, 5) of sprite 10
    key("ESC");
    const auto leave = snap();
    key("Y", kSlowGap);
    const auto listing = snap();
    // Opening the file again shows what was written to disk, not what the editor still had in
    // memory.
    openFile("art");
    const auto loaded = snap();
    key("ESC", kSlowGap);
    const auto back = snap();
    key("ESC");
    run();

    // The expected set is built by hand from the fresh one, step for step as the keys drew it.
    SpriteSheet want = freshSpriteSheet();
    setPixel(want, 2, 0, 0, 15);
    for (int x = 2; x <= 6; ++x) {
        for (int y = 2; y <= 5; ++y) {
            setPixel(want, 2, x, y, 4);
        }
    }
    setPixel(want, 2, 3, 3, -1);
    for (int x = 1; x <= 10; ++x) {
        for (int y = 1; y <= 8; ++y) {
            // Only the rim is set: the box on sprite 3 is an outline, while the one on sprite 2
            // was filled.
            if (x == 1 || x == 10 || y == 1 || y == 8) {
                setPixel(want, 3, x, y, 9);
            }
        }
    }
    setPixel(want, 1, 19, 16, 6);
    // `values` counts from 0, so this is sprite 3 copied onto sprite 8.
    want.values[7] = want.values[2];
    setPixel(want, 10, 5, 5, 14);

    EXPECT_EQ(shot(overwrite).centred(12, 37), "  Overwrite existing ART.GZB?[Y/N]   ");
    EXPECT_EQ(shot(leave).centred(12, 35), "  Save changes to ART.GZB?[Y/N/C]  ");
    const Shot& list = shot(listing);
    EXPECT_EQ(list.text(11, 1, 16), "ART.GZB         ");
    EXPECT_EQ(list.text(14, 1, 49), "Load / make file (not including .GZB extension): ");
    EXPECT_EQ(shot(loaded).text(14, 50, 23), "File name : ART.GZB    ");
    expectPreviews(shot(loaded), want);
    EXPECT_EQ(rowStartingWith(shot(back), "Gzorb sprites in the directory of "), 10) << "no question without changes";
    const Bytes file = readFile("ART.GZB");
    EXPECT_EQ(file.size(), kSpriteFileSize);
    // Compared as a plain truth, so a failure does not print thousands of bytes.
    EXPECT_TRUE(file == spriteFileBytes(want));
}

TEST_F(DesignerSaving, AMissingFileIsCreatedOnlyAfterY) {
    openFile("new");
    const auto dialog = snap();
    key("N", kSlowGap);
    const auto afterNo = snap();
    openFile("new");
    key("ESC", kSlowGap);
    const auto afterEscape = snap();
    openFile("new");
    key("Y", kSlowGap);
    const auto editor = snap();
    run();
    const Shot& d = shot(dialog);
    EXPECT_EQ(d.text(13, 1, 56), "Load / make file (not including .GZB extension): NEW.GZB");
    // With no files listed the prompt stands on row 13 and the error on row 14. One row of listed
    // files moves both down by one, which is why other tests look at row 15.
    EXPECT_EQ(d.text(14, 1, 41), "ERROR: File not found!  Create it?[Y/N]  ");
    for (auto s : {afterNo, afterEscape}) {
        EXPECT_EQ(shot(s).text(11, 1, 15), "No files found.");
        EXPECT_EQ(shot(s).text(14, 1, 10), "          ") << "a rebuilt screen";
    }
    EXPECT_EQ(shot(editor).text(14, 50, 19), "File name : NEW.GZB");
    // Built here by hand, not with spriteFileBytes, so that the layout itself is checked: 5 bytes
    // of signature, 340 zeros for sprite 1, 3060 bytes of 16 for the nine others, and a closing
    // zero, 3406 in all.
    Bytes fresh(5, 0);
    std::copy(kSpriteSignature.begin(), kSpriteSignature.end(), fresh.begin());
    fresh.resize(5 + 340, 0);
    fresh.resize(5 + 3400, 16);
    fresh.push_back(0);
    EXPECT_TRUE(readFile("NEW.GZB") == fresh);
}

TEST_F(DesignerSaving, FilesWithoutTheSignatureAreOnlyRewrittenAfterY) {
    const Bytes other = withTail({'H', 'e', 'l', 'l', 'o'}, 4000);
    // This one and the next have the full length of a sprite file and differ from a real one at
    // the start only in the case of letters, so a comparison that ignored case would let them
    // through.
    const Bytes capitals = withTail({'G', 'Z', 'O', 'R', 'B'}, 3406);
    const Bytes small = withTail({'g', 'z', 'o', 'r', 'b'}, 3406);
    // The right beginning, but one byte short of the signature.
    const Bytes tooShort = {'G', 'z', 'o', 'r'};
    writeFile("OTHER.GZB", other);
    writeFile("CAPS.GZB", capitals);
    writeFile("SMALL.GZB", small);
    writeFile("EMPTY.GZB", {});
    writeFile("SHORT.GZB", tooShort);
    std::vector<std::size_t> dialogs;
    for (const char* name : {"other", "caps", "small", "empty", "short"}) {
        openFile(name);
        dialogs.push_back(snap());
        // N returns to the files screen, where the next name can be typed.
        key("N", kSlowGap);
    }
    // ESC must refuse as N does; the file is compared with its old bytes below.
    openFile("small");
    key("ESC", kSlowGap);
    openFile("other");
    key("Y", kSlowGap);
    const auto editor = snap();
    run();
    for (std::size_t s : dialogs) {
        EXPECT_EQ(shot(s).text(15, 1, 64), "ERROR: File is not a Glomba Zorb sprite file!  Recreate it?[Y/N]");
    }
    EXPECT_TRUE(readFile("CAPS.GZB") == capitals);
    EXPECT_TRUE(readFile("SMALL.GZB") == small);
    EXPECT_TRUE(readFile("EMPTY.GZB").empty());
    EXPECT_TRUE(readFile("SHORT.GZB") == tooShort);
    // "Y" writes the fresh set over the first 3406 bytes; the rest stays.
    EXPECT_EQ(shot(editor).text(14, 50, 21), "File name : OTHER.GZB");
    const Bytes rewritten = readFile("OTHER.GZB");
    // The comparisons below walk both files by position, so the test stops here if the lengths
    // differ.
    ASSERT_EQ(rewritten.size(), other.size());
    const Bytes fresh = spriteFileBytes(freshSpriteSheet());
    EXPECT_TRUE(std::equal(fresh.begin(), fresh.end(), rewritten.begin()));
    // The 594 bytes from 3406 to 4000 must be the old ones, which shows that the file was written
    // over in place and not cut.
    EXPECT_TRUE(std::equal(other.begin() + 3406, other.end(), rewritten.begin() + 3406));
}

TEST_F(DesignerSaving, AShortFileLoadsWithWhatItHolds) {
    Bytes bytes(kSpriteSignature.begin(), kSpriteSignature.end());
    for (int j = 0; j < 340; ++j) {
        // Gives the bytes 0 to 16 over and over, so each of the 16 colours and the transparent 16
        // occurs in sprite 1.
        bytes.push_back(static_cast<std::uint8_t>(j % 17 == 16 ? 16 : j % 17));
    }
    bytes.push_back(200);  // sprite 2 pixel 0: transparent
    bytes.push_back(12);
    bytes.push_back(16);
    // The file ends after 5 + 340 + 3 = 348 bytes, three pixels into sprite 2.
    writeFile("SHORT.GZB", bytes);
    openFile("short");
    const auto editor = snap();
    run();
    SpriteSheet want = freshSpriteSheet();
    for (int j = 0; j < 340; ++j) {
        // Sprite 1 is the background, with nothing behind it to show through, so its transparent
        // pixels are expected as black, 0.
        want.at(1, j) = j % 17 == 16 ? 0 : j % 17;
    }
    // Only the 12 changes anything: 200 and 16 both load as transparent, which a fresh sprite 2 is
    // already, and pixels past the end of the file stay as in a fresh set.
    want.at(2, 1) = 12;
    expectPreviews(shot(editor), want);
    // Loading alone must not bring the file up to its full length.
    EXPECT_TRUE(readFile("SHORT.GZB") == bytes);
}

TEST_F(DesignerSaving, SavingKeepsBytesPastTheSetAndWritesTransparentAs16) {
    Bytes bytes = spriteFileBytes(freshSpriteSheet());
    bytes[spritePixelOffset(1, 0)] = 7;
    bytes[spritePixelOffset(1, 1)] = 16;   // never written by the designer
    bytes[spritePixelOffset(1, 2)] = 255;  // nor this
    bytes[spritePixelOffset(2, 0)] = 200;  // transparent
    bytes[spritePixelOffset(3, 0)] = 9;
    // Adds 1594 bytes behind the set, which saving must carry over.
    bytes = withTail(bytes, 5000);
    writeFile("OLD.GZB", bytes);
    openFile("old");
    // Nothing has changed yet, so S must not bring up the question: page 0 stays in view.
    key("S");
    const auto noQuestion = snap();
    key("RIGHT");
    key("RIGHT");
    key("SPACE");  // white at (2, 0) of sprite 2
    key("S");
    key("Y", kSlowGap);
    const auto saved = snap();
    key("ESC", kSlowGap);
    key("ESC");
    run();
    EXPECT_EQ(shot(noQuestion).visiblePage, 0);
    EXPECT_EQ(shot(saved).text(16, 45, 35), std::string(35, ' '));
    // A transparent background pixel shows black, through sprite 3 too.
    EXPECT_EQ(shot(saved).pixel(previewPixelX(1, 1), previewPixelY(0)), 0);
    EXPECT_EQ(shot(saved).pixel(previewPixelX(3, 2), previewPixelY(0)), 0);
    Bytes want = bytes;
    // The saved file differs from the old one in three bytes only. 255 and 200 both come back as
    // 16, the one value written for transparent, and the new white pixel is 15. The 7, the 9 and
    // the tail stay.
    want[spritePixelOffset(1, 2)] = 16;
    want[spritePixelOffset(2, 0)] = 16;
    want[spritePixelOffset(2, 2)] = 15;
    EXPECT_TRUE(readFile("OLD.GZB") == want);
}

TEST_F(DesignerSaving, TheOverwriteQuestionSavesOnlyOnY) {
    struct Case {
        std::string answer;
        bool saves;
    };
    const std::vector<Case> cases = {{"Y", true}, {"N", false}, {"ESC", false}};
    std::vector<std::size_t> questions;
    std::vector<std::size_t> again;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Each answer gets a file of its own, Q0 to Q2, so one save cannot pass for another.
        createAndEdit("q" + std::to_string(i));
        key("SPACE");
        key("S");
        questions.push_back(snap());
        key(cases[i].answer, kSlowGap);
        // A second "S" asks again only while the change is unsaved.
        key("S");
        again.push_back(snap());
        // After a save one ESC leaves. Otherwise the second S has brought the question up again: N
        // closes it, ESC asks about leaving, and the last N leaves without saving.
        if (cases[i].saves) {
            key("ESC", kSlowGap);
        } else {
            key("N");
            key("ESC");
            key("N", kSlowGap);
        }
    }
    key("ESC");
    run();
    const Bytes fresh = spriteFileBytes(freshSpriteSheet());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "Q" + std::to_string(i) + ".GZB";
        const Shot& q = shot(questions[i]);
        EXPECT_EQ(q.visiblePage, 1);
        EXPECT_EQ(q.centred(12, 36), "  Overwrite existing " + name + "?[Y/N]   ");
        // The question is drawn on page 1, so page 0 means that S asked nothing.
        EXPECT_EQ(shot(again[i]).visiblePage, cases[i].saves ? 0 : 1) << cases[i].answer;
        // Creating a file already writes a fresh set to it, so any difference from that shows that
        // the drawn pixel was saved.
        EXPECT_EQ(readFile(name) != fresh, cases[i].saves) << cases[i].answer;
    }
}

TEST_F(DesignerSaving, ASecondChangeAnsweredNLeavesTheFirstSave) {
    createAndEdit("two");
    key("SPACE");
    key("S");
    key("Y", kSlowGap);
    // The file is read at this point of the script, between the save and the second change; after
    // run() it would be too late to tell the two apart.
    at([this](HeadlessPlatform&) { firstSave_ = readFile("TWO.GZB"); });
    key("RIGHT");
    key("SPACE");
    key("S");
    key("N", kSlowGap);
    key("ESC");
    key("N", kSlowGap);
    key("ESC");
    run();
    // Holds the first white pixel only. The second, at (1, 0), was refused twice, at the overwrite
    // question and on leaving.
    SpriteSheet want = freshSpriteSheet();
    want.at(2, 0) = 15;
    EXPECT_TRUE(firstSave_ == spriteFileBytes(want));
    EXPECT_TRUE(readFile("TWO.GZB") == firstSave_);
}

TEST_F(DesignerSaving, TheLeaveQuestionWithEveryAnswer) {
    struct Case {
        std::string answer;
        bool saves;
        bool leaves;
    };
    const std::vector<Case> cases = {{"Y", true, true}, {"N", false, true}, {"C", false, false}, {"ESC", false, false}};
    std::vector<std::size_t> after;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        createAndEdit("l" + std::to_string(i));
        key("SPACE");
        key("ESC");
        key(cases[i].answer, kSlowGap);
        after.push_back(snap());
        // C and ESC both leave the editor open, so the test still has to get back to the files
        // screen before the next file. With the change saved, one ESC is enough.
        if (!cases[i].leaves) {
            // After a cancel and a later save, Escape leaves at once.
            key("S");
            key("Y", kSlowGap);
            key("ESC", kSlowGap);
        }
    }
    key("ESC");
    run();
    const Bytes fresh = spriteFileBytes(freshSpriteSheet());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Shot& s = shot(after[i]);
        EXPECT_EQ(s.visiblePage, 0);
        // The files screen and the editor are told apart by a line that only one of them shows;
        // checking both catches a screen that is neither.
        EXPECT_EQ(rowStartingWith(s, "Gzorb sprites in the directory of ") == 10, cases[i].leaves) << cases[i].answer;
        EXPECT_EQ(s.text(12, 50, 8) == "Sprite :", !cases[i].leaves) << cases[i].answer;
        // The two cancelled answers were followed by a save, so only N leaves its file as fresh as
        // it was made.
        const bool savedAtLeaving = cases[i].saves || !cases[i].leaves;
        EXPECT_EQ(readFile("L" + std::to_string(i) + ".GZB") != fresh, savedAtLeaving) << cases[i].answer;
    }
    EXPECT_FALSE(endedByClosing_);
}

TEST_F(DesignerSaving, KeysTypedDuringASaveAreLost) {
    createAndEdit("keys");
    key("SPACE");
    key("S");
    // Both keys arrive together, so the 1 is waiting while the save runs. Were it kept, the editor
    // would turn to sprite 1 afterwards; the picture must still show 2.
    keysAtOnce("Y1", kSlowGap);
    const auto saved = snap();
    // A key pressed after the save works as usual, so only the early one was lost.
    key("3");
    const auto next = snap();
    run();
    EXPECT_EQ(shot(saved).text(12, 58, 3), " 2 ");
    EXPECT_EQ(shot(next).text(12, 58, 3), " 3 ");
}

TEST_F(DesignerSaving, AFullDiskFailsTheSaveAndLeavesTheOldFileWhole) {
    createAndEdit("full");
    // Room for the signature and three sprites.
    at([](HeadlessPlatform& p) { p.files().simulateDiskLimit(5 + 3 * 340); });
    key("SPACE");
    key("S");
    key("Y", kSlowGap);
    const auto dialog = snap();
    // Giving up keeps the change marked as unsaved: the ESC that follows must still ask.
    key("N", kSlowGap);
    key("ESC");
    const auto stillAsks = snap();
    key("C");
    // "Y" tries again; the disk has room by then.
    key("S");
    // This save fails as well, as the limit still holds. It is lifted while "Try again?" waits, so
    // the next Y succeeds.
    key("Y", kSlowGap);
    at([](HeadlessPlatform& p) { p.files().simulateDiskLimit(std::nullopt); });
    key("Y", kSlowGap);
    const auto retried = snap();
    key("ESC", kSlowGap);
    key("ESC");
    run();
    const Shot& d = shot(dialog);
    EXPECT_EQ(d.visiblePage, 0);
    // The three dots match the three sprites there was room for. The message starts at column 45
    // and runs on past column 80, so its end stands on row 17.
    EXPECT_EQ(d.text(16, 45, 36), "Saving [...ERROR: Couldn't save file") << "a dot as each sprite is written";
    EXPECT_EQ(d.text(17, 1, 19), "!  Try again?[Y/N] ");
    EXPECT_EQ(shot(stillAsks).centred(12, 36), "  Save changes to FULL.GZB?[Y/N/C]  ");
    EXPECT_EQ(shot(retried).text(16, 45, 35), std::string(35, ' '));
    SpriteSheet want = freshSpriteSheet();
    want.at(2, 0) = 15;
    // The retry must have written the whole set, not just the part that had been missing.
    EXPECT_TRUE(readFile("FULL.GZB") == spriteFileBytes(want));
    EXPECT_FALSE(endedByClosing_);
}

TEST_F(DesignerSaving, ADirectoryIsAMissingFileThatCannotBeSaved) {
    // A directory takes the name the designer would open: it cannot be read as a file, and no file
    // can be made in its place.
    std::filesystem::create_directory(pathOf("DIR.GZB"));
    openFile("dir");
    const auto missing = snap();
    key("Y", kSlowGap);
    const auto failed = snap();
    // Trying again fails in the same way. N then gives up, and the editor opens all the same with
    // a set that is on no disk.
    key("Y", kSlowGap);
    key("N", kSlowGap);
    const auto editor = snap();
    key("ESC", kSlowGap);
    key("ESC");
    run();
    EXPECT_EQ(shot(missing).text(14, 1, 40), "ERROR: File not found!  Create it?[Y/N] ");
    // The save's progress stands on the files screen's message line; the
    // file could not even be opened, so no sprite was written.
    EXPECT_EQ(shot(failed).text(16, 45, 36), "Saving [ERROR: Couldn't save file!  ");
    EXPECT_EQ(shot(failed).text(17, 1, 16), "Try again?[Y/N] ");
    EXPECT_EQ(shot(editor).text(14, 50, 19), "File name : DIR.GZB");
    EXPECT_TRUE(std::filesystem::is_directory(pathOf("DIR.GZB")));
}

TEST_F(DesignerSaving, WithoutPermissionsNothingIsReadOrReplaced) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: permissions that refuse the owner (Windows: the read-only attribute, in windows/)";
#else
    // For the super-user the locked file would open after all, and the expectations below would
    // fail.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "file permissions do not bind the super-user";
    }
    const Bytes locked = spriteFileBytes(freshSpriteSheet());
    writeFile("LOCKED.GZB", locked);
    // The file is there and listed but cannot be read, so the designer reports it as not found and
    // offers to create it.
    std::filesystem::permissions(pathOf("LOCKED.GZB"), std::filesystem::perms::none);
    openFile("locked");
    const auto missing = snap();
    key("Y", kSlowGap);
    const auto failed = snap();
    key("N", kSlowGap);
    key("ESC", kSlowGap);
    // Done as a script step, so the directory turns read-only after the locked file's part is
    // over. Reading and entering it still work, but no new file can be made in it.
    at([this](HeadlessPlatform&) {
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    });
    createAndEdit("readonly");
    const auto readOnly = snap();
    key("N", kSlowGap);
    key("ESC", kSlowGap);
    key("ESC");
    run();
    // Gives the test itself access again; without it readFile below could not compare the
    // contents.
    std::filesystem::permissions(pathOf("LOCKED.GZB"), std::filesystem::perms::owner_all);
    EXPECT_EQ(shot(missing).text(15, 1, 40), "ERROR: File not found!  Create it?[Y/N] ");
    EXPECT_EQ(shot(failed).text(16, 45, 18), "Saving [ERROR: Cou");
    EXPECT_TRUE(readFile("LOCKED.GZB") == locked);
    EXPECT_EQ(shot(readOnly).text(16, 45, 18), "Saving [ERROR: Cou");
    EXPECT_FALSE(fileExists("READONLY.GZB"));
#endif
}

TEST_F(DesignerSaving, ClosingTheWindowInTheEditorWithoutChangesEndsAtOnce) {
    createAndEdit("close");
    // No key follows, so the run must come to its end through this request alone.
    at([](HeadlessPlatform& p) { p.requestQuit(); });
    run();
    EXPECT_FALSE(endedByClosing_);
    // Page 0 with the editor on it: with nothing changed, no question was put up on page 1.
    EXPECT_EQ(finalShot().visiblePage, 0);
    EXPECT_EQ(finalShot().text(12, 50, 8), "Sprite :");
}

TEST_F(DesignerSaving, ClosingTheWindowWithChangesCancelledThenSaved) {
    createAndEdit("close");
    key("SPACE");
    at([](HeadlessPlatform& p) { p.requestQuit(); });
    const auto question = snap();
    // C withdraws the close request too: the editor stays, and only the second request below ends
    // the program.
    key("C", kSlowGap);
    const auto stays = snap();
    at([](HeadlessPlatform& p) { p.requestQuit(); });
    key("Y", kSlowGap);
    key("ESC");  // never read: the program has ended
    run();
    EXPECT_EQ(shot(question).centred(12, 37), "  Save changes to CLOSE.GZB?[Y/N/C]  ");
    EXPECT_EQ(shot(stays).visiblePage, 0);
    EXPECT_EQ(shot(stays).text(12, 50, 8), "Sprite :");
    EXPECT_FALSE(endedByClosing_);
    // The Y at the second question must have saved before the program ended.
    SpriteSheet want = freshSpriteSheet();
    want.at(2, 0) = 15;
    EXPECT_TRUE(readFile("CLOSE.GZB") == spriteFileBytes(want));
    EXPECT_EQ(finalShot().text(12, 50, 8), "Sprite :") << "ended from the editor, not the files screen";
}

TEST_F(DesignerSaving, AnErrorWithAHostCodeShowsThatNumberOnTheTextModeErrorScreen) {
    // The number is the error's own code: ENOSPC is 28.
    expectFatalErrorScreen([] { throw std::system_error(ENOSPC, std::generic_category()); },
                           "Error 28 occured unexpectedly!");
}

TEST_F(DesignerSaving, AnyOtherUnexpectedErrorShowsNumber51) {
    // A runtime_error carries no code, so the screen shows the fixed number 51, and the text
    // "broken" does not appear on the first line.
    expectFatalErrorScreen([] { throw std::runtime_error("broken"); }, "Error 51 occured unexpectedly!");
}

}  // namespace
}  // namespace gz::test
