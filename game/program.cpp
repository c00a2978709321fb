#include "program.h"

#include "chooser.h"
#include "info.h"
#include "menu.h"
#include "options.h"
#include "replays.h"
#include "sprite_loading.h"
#include "startup.h"

namespace gz {

void runScreens(Game& game, NextScreen next) {
    while (next != NextScreen::ExitProgram) {
        switch (next) {
            case NextScreen::MenuFull: next = mainMenu(game, true); break;
            case NextScreen::MenuBody: next = mainMenu(game, false); break;
            case NextScreen::Options: next = optionsScreen(game); break;
            case NextScreen::HowToPlay: next = howToPlay(game); break;
            case NextScreen::Credits: next = creditsRoll(game); break;
            case NextScreen::ChangeSprites: next = changeSprites(game); break;
            case NextScreen::NewGame:
            case NextScreen::RestartGame: next = playOnRecord(game); break;
            case NextScreen::ExitProgram: break;
        }
    }
}

void runGzorb(Platform& platform, const std::string& commandLine) {
    if (ReplayPlayer* player = platform.layer<ReplayPlayer>()) {
        runReplay(platform, *player);
        return;
    }
    Game game(platform);
    // A host that may end the program unasked gets what leaving by the
    // menu would have saved. Until the file was read there is nothing to
    // save.
    platform.setSaverBeforeEnd([&game] { keepForAnEndUnasked(game); });
    struct SaverRemoved {
        Platform& platform;
        ~SaverRemoved() { platform.setSaverBeforeEnd({}); }
    } saverRemoved{platform};
    try {
        runScreens(game, startUp(game, commandLine));
    } catch (const EndWithoutSaving&) {
        return;
    } catch (const ProgramEnd&) {
        // The window was closed: leave as the menu's exit would.
    }
    leaveProgram(game);
}

}  // namespace gz
