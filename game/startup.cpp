#include "startup.h"

#include <algorithm>

#include "platform/printable.h"
#include "play.h"
#include "settings_file.h"
#include "sprite_loading.h"
#include "text.h"
#include "title.h"

namespace gz {

namespace {

// Why the set named on the command line was not loaded, for the player who
// typed it: the loading box's note tells only that it was not.
std::string whyNotLoaded(Files& files, const std::string& fileName) {
    if (!Files::isPlainName(fileName)) {
        return "a sprite set is named (as MYSET), not given as a path; it is looked for in " + files.directoryPath();
    }
    if (!files.resolve(fileName)) {
        return "no such file in " + files.directoryPath();
    }
    if (!files.exists(fileName)) {
        return "not a readable file";
    }
    return "not a sprite file (it does not start with \"Gzorb\")";
}

}  // namespace

std::string spriteFileArgument(const std::string& commandLine) {
    return upperCase(commandLine.substr(std::min(commandLine.find_first_not_of(' '), commandLine.size())));
}

double countStepsInOneSecond(Platform& platform, const std::function<void()>& step) {
    const double start = platform.timer();
    double count = 0;
    for (;;) {
        step();
        count += 1;
        const double now = platform.timer();
        if (now > start + 1 || now < start) {
            return count;
        }
    }
}

NextScreen startUp(Game& game, const std::string& commandLine) {
    Platform& platform = game.platform;
    Screen& screen = game.screen();
    showStartupTitle(platform);
    platform.randomize(platform.timer());

    // The tables are sized by their types; a fresh start has them empty.
    game.playfield = Playfield{};
    game.piece = FallingPiece{};
    game.sprites = SpriteImageTable{};

    loadSettingsFile(game);
    screen.setActivePage(0);
    screen.setVisiblePage(0);

    screen.setTextColour(15);
    screen.locate(12, 27);
    screen.print("TESTING SYSTEM SPEED...");
    game.calibrating = true;
    const double steps = countStepsInOneSecond(platform, [&game] { gameStep(game); });
    game.calibrating = false;
    screen.print("DONE.", true);
    game.stepsPerSecond = steps;
    game.speedBase = steps;

    // A name the loader cannot use (missing, unreadable, not a sprite file,
    // or none given) brings the standard set, with a note for a given name.
    const std::string setName = spriteFileArgument(commandLine);
    switchSpriteSet(game, setName);
    if (!setName.empty() && game.spriteLoadStatus != SpriteLoadStatus::UserFileLoaded) {
        const std::string fileName = withSpriteExtension(setName);
        platform.tell("sprite set " + printableForMessage(fileName) +
                      " NOT loaded: " + whyNotLoaded(platform.files(), fileName));
    }
    return NextScreen::MenuBody;
}

}  // namespace gz
