#include "play.h"

#include <string>

#include "dialogs.h"
#include "effects.h"
#include "game_screen.h"
#include "highscores.h"
#include "pieces.h"
#include "rows.h"

namespace gz {

namespace {

constexpr int kPausedRow = 17;
constexpr int kPausedColumn = 65;

void beep(Game& game, double durationTicks) { toneIfOn(game.platform, game.settings.soundsOn, 100, durationTicks); }

// A MoveDown by the held arrow or by gravity: a landing at the top ends the
// game before the piece is locked.
bool dropOneRow(Game& game) {
    const MoveResult result = movePiece(game, MoveCommand::MoveDown);
    if (result == MoveResult::Landed && pieceAtTop(game.piece)) {
        return false;
    }
    if (result == MoveResult::Landed) {
        lockPiece(game);
    }
    beep(game, 0.2);
    return true;
}

// The question before a restart or an exit, and the high-score entry that
// follows a "Y". A close while either shows is not asked about again.
bool confirmed(Game& game, const std::string& action) {
    const QuitRequestsDeferred answering(game.platform, false);
    if (!confirmAction(game, action)) {
        return false;
    }
    enterHighScore(game);
    return true;
}

}  // namespace

void startGame(Game& game) {
    Screen& screen = game.screen();
    GameState& state = game.state;
    screen.setActivePage(1);
    screen.setVisiblePage(0);

    state.lines = 0;
    state.score = 0;
    state.nextLevelAt = 10;
    state.level = 1;
    game.playfield.clearPlayfield();

    screen.clear();
    drawGameScreen(game);

    game.speedBase = game.stepsPerSecond / (1 + game.settings.fast);
    state.downRepeatDelay = game.speedBase / 10;
    state.sideRepeatDelay = game.speedBase / 6;
    game.piece.rotation = 1;
    state.fallDelay = game.speedBase;
    state.fallCounter = 0;
    state.nextKind = randomKind(game);

    redrawPlayfield(game);
    keyWait(game.platform, 1);
    screen.copyPage(1, 0);
    screen.setActivePage(0);
    screen.setVisiblePage(0);
    spawnPiece(game);
}

bool pauseGame(Game& game) {
    Screen& screen = game.screen();
    // The capture reaches three rows below the well, onto its border; the
    // blanking stops at the well's last row.
    const Image saved = screen.capture(110, 20, 20 * kHighestColumn + 129, 17 * kHighestRow + 39);
    screen.fillBox(110, 20, 309, 17 * kHighestRow + 36, 0);
    int pauseColour = 7;
    screen.setTextColour(pauseColour);
    screen.printAt(kPausedRow, kPausedColumn, "PAUSED");

    double blinkCounter = 0;
    keyWait(game.platform, 1);
    playEffect(game.platform, game.settings.soundsOn, 3);
    keyWait(game.platform, 1);

    std::string key;
    bool closed = false;
    do {
        key = readKeyUpper(game.platform);
        if (game.platform.takeQuitRequest()) {
            closed = true;
            break;
        }
        blinkCounter += 1;
        if (blinkCounter >= game.speedBase) {
            blinkCounter = 0;
            pauseColour = pauseColour == 7 ? 15 : 7;
            screen.setTextColour(pauseColour);
            screen.printAt(kPausedRow, kPausedColumn, "PAUSED");
        }
    } while (key != "P" && key != kKeyEscape);

    screen.printAt(kPausedRow, kPausedColumn, "      ");
    screen.put(saved, 110, 20, PutMode::Replace);
    keyWait(game.platform, 1);
    playEffect(game.platform, game.settings.soundsOn, 4);
    return closed;
}

StepOutcome gameStep(Game& game) {
    Platform& platform = game.platform;
    GameState& state = game.state;
    // Calibration does every read and comparison of a pass in play and
    // throws the results away, so the measured pass costs what a real one
    // does.
    std::string key = readKeyUpper(platform);
    int scanCode = platform.keyboardPort();
    bool closed = platform.takeQuitRequest();
    bool unseen = platform.hidden();
    if (game.calibrating) {
        if (closed) {
            // Nothing to ask yet: the program ends as it would from the menu.
            throw ProgramEnd();
        }
        key.clear();
        scanCode = 0;
        unseen = false;
    }

    if (scanCode == scan::Left && state.sideRepeatCounter > state.sideRepeatDelay) {
        movePiece(game, MoveCommand::MoveLeft);
        state.sideRepeatCounter = 0;
        beep(game, 0.05);
    }
    if (scanCode == scan::Right && state.sideRepeatCounter > state.sideRepeatDelay) {
        movePiece(game, MoveCommand::MoveRight);
        state.sideRepeatCounter = 0;
        beep(game, 0.05);
    }
    if (scanCode == scan::Down && state.downRepeatCounter > state.downRepeatDelay) {
        if (!dropOneRow(game)) {
            return StepOutcome::GameOver;
        }
        state.downRepeatCounter = 0;
    }

    // At most one command per pass. The held arrows' own buffer entries
    // ("\0K", "\0M", "\0P") match nothing and are dropped here. A closed
    // window is the command of its pass, and so is a hidden one: a player
    // who cannot see the well must not lose the game to it.
    if (closed) {
        // Asked about below; the key read this pass is dropped.
    } else if (unseen || key == "P") {
        closed = pauseGame(game);
    } else if (key == "Q") {
        if (confirmed(game, "RESTART GAME")) {
            return StepOutcome::Restart;
        }
    } else if (key == "S") {
        game.settings.soundsOn = game.settings.soundsOn == 1 ? 0 : 1;
    } else if (key == "<" || key == ",") {
        movePiece(game, MoveCommand::RotateBack);
    } else if (key == ">" || key == ".") {
        movePiece(game, MoveCommand::RotateForward);
    } else if (key == kKeyUp) {
        movePiece(game, MoveCommand::RotateBack);
    } else if (key == kKeyEscape) {
        if (confirmed(game, "EXIT GAME")) {
            return StepOutcome::ExitToMenu;
        }
    } else if (key == "R") {
        closed = eyeRest(game);
    }
    if (closed && confirmed(game, "EXIT GAME")) {
        return StepOutcome::LeaveProgram;
    }

    state.fallCounter += 1;
    state.downRepeatCounter += 1;
    state.sideRepeatCounter += 1;

    // Calibration compares with -1, which a counter growing from 0 never
    // equals: the same comparison, never the move.
    const bool fallNow = game.calibrating ? state.fallCounter == -1 : state.fallCounter > state.fallDelay;
    if (fallNow) {
        state.fallCounter = 0;
        if (!dropOneRow(game)) {
            return StepOutcome::GameOver;
        }
    }
    return StepOutcome::Continue;
}

NextScreen playOneGame(Game& game) {
    const QuitRequestsDeferred inGame(game.platform, true);
    startGame(game);
    StepOutcome outcome = StepOutcome::Continue;
    while (outcome == StepOutcome::Continue) {
        outcome = gameStep(game);
    }
    if (outcome == StepOutcome::Restart) {
        return NextScreen::RestartGame;
    }
    if (outcome == StepOutcome::LeaveProgram) {
        return NextScreen::ExitProgram;
    }
    if (outcome == StepOutcome::GameOver) {
        switch (gameOver(game)) {
            case AfterGameOver::PlayAgain: return NextScreen::RestartGame;
            case AfterGameOver::LeaveProgram: return NextScreen::ExitProgram;
            case AfterGameOver::Menu: break;
        }
    }
    return NextScreen::MenuFull;
}

NextScreen playGame(Game& game) {
    for (;;) {
        const NextScreen next = playOneGame(game);
        if (next != NextScreen::RestartGame) {
            return next;
        }
    }
}

}  // namespace gz
