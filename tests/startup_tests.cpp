#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "other_user.h"
#include "platform/host_path.h"
#include "play.h"
#include "settings_file.h"
#include "shell_fixture.h"
#include "startup.h"
#include "text.h"

namespace gz {
namespace {

// A sprite file whose every pixel is `colour`.
Bytes solidSpriteFile(std::uint8_t colour) {
    Bytes b = {'G', 'z', 'o', 'r', 'b'};
    b.resize(5 + 3400 + 1, colour);
    return b;
}

class StartUpTest : public test::ShellTest {};

TEST(SpriteFileArgument, TakesTheWholeRestUpperCasedWithoutLeadingSpaces) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"   ", ""},
        {"myset", "MYSET"},
        {"  my set.gzb  ", "MY SET.GZB  "},
        {"a-z\x84\xe1", "A-Z\x84\xe1"},        // only a..z change
        {"../Sets/my.set", "../Sets/MY.SET"},  // a folder part as typed
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(spriteFileArgument(in), out) << in;
    }
}

TEST(SpeedTest, CountsPassesOfOneSecondAndScalesWithTheMachine) {
    double counts[2] = {};
    const double costs[2] = {20e-6, 10e-6};
    for (int i = 0; i < 2; ++i) {
        HeadlessPlatform::Config config;
        config.pollCostSeconds = costs[i];
        HeadlessPlatform platform(config);
        const double start = platform.timer();
        counts[i] = countStepsInOneSecond(platform, [&] { platform.inkey(); });
        const double end = platform.timer();
        // Ends at the first reading more than one second after the start,
        // within the clock's tick.
        EXPECT_GT(end - start, 1.0);
        EXPECT_LE(end - start, 1.0 + kTickSeconds + 1e-9);
    }
    // One waiting poll a pass, the step's empty key read: the clock read
    // after it is free, as in the window. Twice as fast a machine counts
    // about twice as many passes.
    EXPECT_GE(counts[0], 1.0 / costs[0]);
    EXPECT_LE(counts[0], (1.0 + kTickSeconds) / costs[0] + 1);
    EXPECT_NEAR(counts[1] / counts[0], 2.0, 0.1);
}

TEST(SpeedTest, StopsWhenTheClockPassesMidnight) {
    HeadlessPlatform::Config config;
    config.startSecondsSinceMidnight = 86400 - 0.3;
    HeadlessPlatform platform(config);
    const double before = platform.elapsed();
    const double count = countStepsInOneSecond(platform, [&] { platform.inkey(); });
    EXPECT_GT(count, 0);
    EXPECT_LT(platform.elapsed() - before, 0.4);
    EXPECT_LT(platform.timer(), 1.0);
}

// After the real speed test, a game's timing in virtual seconds is what the
// window shows: the speed test's window lasts 1 s to 1 s and a tick, so
// every interval is its nominal length up to a tick's share longer.
TEST_F(StartUpTest, FallsAndHeldArrowsKeepTheirIntervalsInSeconds) {
    struct Case {
        const char* what;
        double fast;
        std::uint8_t held;  // 0: gravity alone
        double seconds;
    };
    const Case cases[] = {
        {"fall at SLOW", 0, 0, 1.0},
        {"fall at FAST", 1, 0, 0.5},
        {"held right arrow", 0, scan::Right, 1.0 / 6},
        {"held down arrow", 0, scan::Down, 1.0 / 10},
    };
    ASSERT_EQ(startUp(game(), ""), NextScreen::MenuBody);
    game().settings.soundsOn = 0;
    for (const Case& c : cases) {
        game().settings.fast = c.fast;
        startGame(game());
        platform().pressScan(c.held);
        const FallingPiece& piece = game().piece;
        int lastX = piece.anchorX;
        int lastY = piece.anchorY;
        std::vector<double> movedAt;
        while (movedAt.size() < 3) {
            ASSERT_EQ(gameStep(game()), StepOutcome::Continue) << c.what;
            if (piece.anchorX != lastX || piece.anchorY != lastY) {
                movedAt.push_back(platform().elapsed());
            }
            lastX = piece.anchorX;
            lastY = piece.anchorY;
        }
        for (std::size_t i = 1; i < movedAt.size(); ++i) {
            const double interval = movedAt[i] - movedAt[i - 1];
            EXPECT_GE(interval, c.seconds) << c.what;
            EXPECT_LE(interval, c.seconds * (1 + kTickSeconds) + 1e-4) << c.what;
        }
        platform().releaseScan(c.held);
    }
}

// After the real speed test the PAUSED label switches colour once a second
// of virtual time at SLOW, twice at FAST: its count is the speed base.
TEST_F(StartUpTest, PausedBlinksOnceASecondAtSlowTwiceAtFast) {
    ASSERT_EQ(startUp(game(), ""), NextScreen::MenuBody);
    game().settings.soundsOn = 0;
    for (const double fast : {0.0, 1.0}) {
        game().settings.fast = fast;
        startGame(game());
        std::vector<double> changedAt;
        int colour = -1;
        setHook([&](HeadlessPlatform& p) {
            const int now = test::textColourAt(p.screen().page(0), 17, 65);
            if (now != colour) {
                colour = now;
                changedAt.push_back(p.elapsed());
            }
            if (changedAt.size() == 6) {
                p.pushKey("P");
            }
        });
        platform().pushKey("P");
        ASSERT_EQ(gameStep(game()), StepOutcome::Continue);
        setHook(nullptr);
        // The label appears, then switches colour; the intervals between
        // switches are the blink.
        ASSERT_GE(changedAt.size(), 6u);
        const double seconds = 1.0 / (1 + fast);
        for (std::size_t i = 3; i < 6; ++i) {
            const double interval = changedAt[i] - changedAt[i - 1];
            EXPECT_GE(interval, seconds) << fast;
            EXPECT_LE(interval, seconds * (1 + kTickSeconds) + 1e-4) << fast;
        }
    }
}

TEST_F(StartUpTest, TitleSpeedTestSettingsAndStandardSet) {
    Bytes settings(768, 0);
    settings[0] = 1;  // sounds on
    settings[2] = 2;  // FAST
    writeFile("GZORB.DAT", settings);
    std::string speedLine;
    setHook([&](HeadlessPlatform& p) {
        if (p.screen().activePage() == 0 && game().calibrating && speedLine.empty()) {
            speedLine = test::textAt(p.screen().page(0), 12, 27, 28);
        }
    });
    EXPECT_EQ(startUp(game(), ""), NextScreen::MenuBody);

    EXPECT_EQ(speedLine, "TESTING SYSTEM SPEED...     ");
    EXPECT_EQ(text(12, 27, 28), "TESTING SYSTEM SPEED...DONE.");
    EXPECT_EQ(colour(12, 50), 15);
    // The bare title stays on page 1; page 0 holds the title screen.
    EXPECT_EQ(text(12, 35, 12, 1), "GLOMBA ZORB!");
    EXPECT_EQ(text(6, 34, 13), "Z   O   R   B");

    EXPECT_FALSE(game().calibrating);
    EXPECT_GT(game().stepsPerSecond, 1000);
    EXPECT_EQ(game().stepsPerSecond, std::floor(game().stepsPerSecond));
    EXPECT_EQ(game().speedBase, game().stepsPerSecond);
    EXPECT_EQ(game().settings.soundsOn, 1);
    EXPECT_EQ(game().settings.fast, 1);

    EXPECT_EQ(game().spriteLoadStatus, SpriteLoadStatus::StandardSetLoaded);
    EXPECT_EQ(game().spriteSetName, "Default");
    EXPECT_EQ(text(14, 28, 24), "LOADING STANDARD SPRITES");
    // No note about a file: row 17 of the box stays empty.
    EXPECT_EQ(text(17, 28, 24), std::string(24, ' '));
    EXPECT_EQ(screen().activePage(), 0);
    EXPECT_EQ(screen().visiblePage(), 0);
    EXPECT_FALSE(game().sprites.slots[9].pixels.empty());
}

TEST_F(StartUpTest, CommandLineSpriteFile) {
    writeFile("MYSET.GZB", solidSpriteFile(12));
    writeFile("OTHER.ABC", solidSpriteFile(10));
    writeFile("JUNK.GZB", Bytes{'g', 'z', 'o', 'r', 'b', 1, 2, 3});
    std::filesystem::create_directory(path("DIR.GZB"));
    // Started in start/, working in the folder above it; other sets in
    // sets/ beside it.
    std::filesystem::create_directories(path("start"));
    std::filesystem::create_directories(path("sets"));
    writeFile("start/NEAR.GZB", solidSpriteFile(9));
    writeFile("sets/x.gzb", solidSpriteFile(11));
    writeFile("sets/my.set.gzb", solidSpriteFile(13));
    platform().setStartFolder(utf8Of(path("start")));
    const std::string here = platform().files().directoryPath();
    const std::string sets = here + static_cast<char>(std::filesystem::path::preferred_separator) + "sets";
    struct Case {
        std::string commandLine;
        SpriteLoadStatus status;
        std::string setName;
        std::string note;  // what row 17 says
        std::string told;  // the line on stderr
        int colour = 0;    // of a loaded set's pixels
    };
    const std::vector<Case> cases = {
        {"myset", SpriteLoadStatus::UserFileLoaded, "MYSET", "(MYSET.GZB)", "", 12},
        {" other.abc", SpriteLoadStatus::UserFileLoaded, "OTHER", "(OTHER.ABC)", "", 10},
        {"nosuch", SpriteLoadStatus::StandardSetLoaded, "Default", "NOSUCH.GZB NOT loaded",
         "NOSUCH.GZB NOT loaded: no such file in " + here},
        {"nosuch.x", SpriteLoadStatus::StandardSetLoaded, "Default", "NOSUCH.X NOT loaded",
         "NOSUCH.X NOT loaded: no such file in " + here},
        {"junk", SpriteLoadStatus::StandardSetLoaded, "Default", "JUNK.GZB NOT loaded",
         "JUNK.GZB NOT loaded: not a sprite file (it does not start with \"Gzorb\")"},
        {"dir", SpriteLoadStatus::StandardSetLoaded, "Default", "DIR.GZB NOT loaded",
         "DIR.GZB NOT loaded: a directory has that name"},
        // A bare name is looked for in the folder in use, never where the
        // program was started.
        {"near", SpriteLoadStatus::StandardSetLoaded, "Default", "NEAR.GZB NOT loaded",
         "NEAR.GZB NOT loaded: no such file in " + here},
        // A path is taken from where the program was started: its folder as
        // typed, its file name in any letter case; the dot of ".." is no
        // extension, the set's name is its file's.
        {"../sets/x", SpriteLoadStatus::UserFileLoaded, "X", "(../sets/X.GZB)", "", 11},
        {"../sets/my.set.gzb", SpriteLoadStatus::UserFileLoaded, "MY", "(../sets/MY.SET.GZB)", "", 13},
        {"../sets/no", SpriteLoadStatus::StandardSetLoaded, "Default", "../sets/NO.GZB NOT loaded",
         "../sets/NO.GZB NOT loaded: no such file in " + sets},
        {"../sets/", SpriteLoadStatus::StandardSetLoaded, "Default", "../sets/ NOT loaded",
         "../sets/ NOT loaded: not a file name"},
#ifndef _WIN32  // a disk that tells letter case
        {"../SETS/x", SpriteLoadStatus::StandardSetLoaded, "Default", "../SETS/X.GZB NOT loaded",
         "../SETS/X.GZB NOT loaded: no such file in " + here + "/SETS"},
#endif
        // An absolute path too long for the box shows its end there.
        {sets + "/x", SpriteLoadStatus::UserFileLoaded, "X", "(..." + (sets + "/X.GZB").substr(sets.size() - 14) + ")",
         "", 11},
    };
    for (const Case& c : cases) {
        Game game(platform());
        testing::internal::CaptureStderr();
        EXPECT_EQ(startUp(game, c.commandLine), NextScreen::MenuBody) << c.commandLine;
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(told, c.told.empty() ? "" : "gzorb: sprite set " + c.told + "\n") << c.commandLine;
        EXPECT_EQ(game.spriteLoadStatus, c.status) << c.commandLine;
        EXPECT_EQ(game.spriteSetName, c.setName) << c.commandLine;
        const int column = centreColumn(c.note.size());
        EXPECT_EQ(text(17, column, static_cast<int>(c.note.size())), c.note) << c.commandLine;
        if (c.status == SpriteLoadStatus::UserFileLoaded) {
            EXPECT_EQ(colour(17, column), 7);
            EXPECT_EQ(game.sprites.slots[0].pixels[0], c.colour) << c.commandLine;
        } else {
            EXPECT_EQ(colour(17, column), 13);
        }
    }
}

#ifndef _WIN32
// A set named by a path is read as any other: a link another user planted
// in a shared folder is not followed to the player's own file.
TEST_F(StartUpTest, APathIntoASharedFolderFollowsNoLinkAnotherUserPlanted) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as a second user";
    }
    std::filesystem::create_directories(path("private"));
    writeFile("private/SECRET.GZB", solidSpriteFile(11));
    std::filesystem::create_directories(path("shared"));
    ASSERT_EQ(::chmod(path("").c_str(), 0711), 0);  // the other user passes through
    ASSERT_EQ(::chmod(path("shared").c_str(), 01777), 0);
    const std::string link = path("shared/PLANT.GZB").string();
    const std::string secret = path("private/SECRET.GZB").string();
    ASSERT_EQ(test::asOtherUser([&] { return ::symlink(secret.c_str(), link.c_str()); }), 0);
    platform().setStartFolder(utf8Of(path("private")));

    testing::internal::CaptureStderr();
    startUp(game(), "../shared/plant");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gzorb: sprite set ../shared/PLANT.GZB NOT loaded: a link another user made there, not followed\n");
    EXPECT_EQ(game().spriteLoadStatus, SpriteLoadStatus::StandardSetLoaded);
}
#endif

}  // namespace
}  // namespace gz
