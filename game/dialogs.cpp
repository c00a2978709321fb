/*
 * Shows the boxes and the blank screen that interrupt or end a game, and waits for the answer.
 * confirmAction and eyeRest draw on page 1 and leave page 0 as it was, while gameOver draws
 * straight onto page 0. A closed window is not treated alike: gameOver remembers it until the
 * score is entered, and eyeRest reports it to its caller.
 */
#include "dialogs.h"

#include <array>

#include "effects.h"
#include "highscores.h"
#include "text.h"

namespace gz {

namespace {

constexpr std::size_t kBoxInnerWidth = 36;

// Waits, polling without blocking, for "Y", "N" or Esc; true for "Y".
bool askYesNo(Platform& platform) { return waitForAnswer(platform, "YN" + kKeyEscape) == "Y"; }

}  // namespace

void drawCentredBox(Screen& screen, int topRow, int sideLines, std::size_t innerWidth) {
    const auto line = [innerWidth](char left, char fill, char right) {
        // The two corner or side characters come on top of the inner width, so 36 gives a line of
        // 38.
        return left + std::string(innerWidth, fill) + right;
    };
    centreText(screen, topRow, line('\xda', '\xc4', '\xbf'));
    for (int i = 1; i <= sideLines; ++i) {
        centreText(screen, topRow + i, line('\xb3', ' ', '\xb3'));
    }
    centreText(screen, topRow + sideLines + 1, line('\xc0', '\xc4', '\xd9'));
}

bool confirmAction(Game& game, const std::string& action) {
    Screen& screen = game.screen();
    screen.copyPage(0, 1);
    screen.setActivePage(1);
    screen.setVisiblePage(1);
    screen.setTextColour(12);
    drawCentredBox(screen, 11, 1, kBoxInnerWidth);
    screen.setTextColour(15);
    centreText(screen, 12, "SURE YOU WANT TO " + action + "?[Y/N]");

    // Page 0 was never drawn on, so showing it again takes the box away.
    const BackToPageZero backToPageZero(screen);
    return askYesNo(game.platform);
}

AfterGameOver gameOver(Game& game) {
    static const std::array<const char*, 4> kMessages = {"YOU'VE BEEN ZORBED!", "BAD LUCK!", "GAME OVER MAN!",
                                                         "BETTER LUCK NEXT TIME!"};
    Screen& screen = game.screen();
    // A random number of 0.6 gives 2.4, cut to 2, the third message. The check where k is used
    // turns an index past the end into 0.
    const auto k = static_cast<std::size_t>(game.platform.rnd() * 4);

    screen.setTextColour(4);
    // Three side lines make rows 12 to 14 the inside of the box: the message goes on 12 and the
    // question later on 14.
    drawCentredBox(screen, 11, 3, kBoxInnerWidth);
    screen.setTextColour(15);
    centreText(screen, 12, kMessages[k < kMessages.size() ? k : 0]);
    playEffect(game.platform, game.settings.soundsOn, 5);
    // Drops keys left over from play, so that they do not run into the score entry or the
    // question.
    keyWait(game.platform, 1);
    // Taken before the entry begins, so that this request does not cut it short.
    const bool closed = game.platform.takeQuitRequest();

    // From here until the function returns, a close is no longer held back.
    const QuitRequestsDeferred answering(game.platform, false);
    enterHighScore(game);
    if (closed) {
        return AfterGameOver::LeaveProgram;
    }

    screen.setTextColour(15);
    centreText(screen, 14, "PLAY AGAIN?[Y/N]");
    return askYesNo(game.platform) ? AfterGameOver::PlayAgain : AfterGameOver::Menu;
}

bool eyeRest(Game& game) {
    Screen& screen = game.screen();
    screen.setActivePage(1);
    screen.setVisiblePage(0);
    screen.clear();
    screen.setTextColour(7);
    centreText(screen, 5, "Eye-resting screen.");
    centreText(screen, 23, "Press any key to return to game...");
    screen.setVisiblePage(1);

    const BackToPageZero backToPageZero(screen);
    // Runs after the screen is shown, so only a key pressed from now on ends the rest.
    keyWait(game.platform, 1);
    // keyWait's mode 2, with an ear for the window being closed.
    while (game.platform.inkey().empty()) {
        if (game.platform.takeQuitRequest()) {
            return true;
        }
    }
    return false;
}

}  // namespace gz
