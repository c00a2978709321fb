#include "startup.h"

#include <algorithm>

#include "platform/host_path.h"
#include "play.h"
#include "settings_file.h"
#include "sprite_loading.h"
#include "text.h"
#include "title.h"

namespace gz {

std::string spriteFileArgument(const std::string& commandLine) {
    const std::string name = commandLine.substr(std::min(commandLine.find_first_not_of(' '), commandLine.size()));
    // A folder is named as it is spelt on a disk that tells letter case.
    const std::size_t folder = folderPartLength(name);
    return name.substr(0, folder) + upperCase(name.substr(folder));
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
    switchSpriteSet(game, spriteFileArgument(commandLine));
    return NextScreen::MenuBody;
}

}  // namespace gz
