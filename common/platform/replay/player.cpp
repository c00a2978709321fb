/*
 * Replays a recorded game by standing between the program and the real host: polls, clock reads
 * and chance draws are answered from the recording, each list read once from front to back. attach
 * must come first, since polls use the screen and events it stores. With controls on, the inner
 * host shows a second screen, a copy of the program's with a control line on it, and startPoll
 * handles pausing, speed and leaving. A program that asks for more than was recorded is stopped by
 * an exception; usedUp tells whether it asked for exactly as much.
 */
#include "platform/replay/player.h"

#include <chrono>
#include <random>
#include <system_error>

#include "platform/host_path.h"
#include "platform/platform.h"

namespace gz {

namespace {

constexpr int kFastest = 8;
constexpr int kLineRow = 25;

// A new folder of the player's own for the files the program reads and
// writes while it plays: never one that was there before.
std::filesystem::path makeFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    // Names need only differ: create_directory never takes one that is there.
    std::mt19937_64 names(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // A folder that is already there makes create_directory return false with ec clear, so another
    // name is tried; a real error sets ec and ends the loop.
    for (int attempt = 0; !ec && attempt < 100; ++attempt) {
        const fs::path folder = base / ("gzorb-replay-" + std::to_string(names() % 1000000000000ULL));
        if (fs::create_directory(folder, ec)) {
            fs::permissions(folder, fs::perms::owner_all, ec);
            return folder;
        }
    }
    throw std::runtime_error("no folder for the replay's files in " + utf8Of(base) +
                             (ec ? " (" + ec.message() + ")" : ""));
}

}  // namespace

// files_ is built from the path in folder_, so folder_ must be declared before it in the class.
ReplayPlayer::ReplayPlayer(std::unique_ptr<Host> inner, Replay replay, bool controls)
    : HostLayer(std::move(inner)),
      replay_(std::move(replay)),
      controls_(controls),
      folder_(makeFolder()),
      files_(utf8Of(folder_)) {}

ReplayPlayer::~ReplayPlayer() {
    // A failed removal is ignored: an exception leaving a destructor would end the program.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

void ReplayPlayer::attach(Screen& screen, HostEvents& events) {
    program_ = &screen;
    front_ = &events;
    // The front as the recorded game found it.
    PcKeyboard& keyboard = events.keyboard();
    for (const std::string& key : replay_.front.keys) {
        keyboard.press(key, 0);
    }
    keyboard.showOnPort(replay_.front.port);
    events.setHidden(replay_.front.hidden);
    if (replay_.front.quitRequested) {
        events.requestQuit();
    }
    if (controls_) {
        // The control line goes on a screen of the player's own, so the program's screen, which
        // the witness looks at, stays as the program drew it.
        shown_ = std::make_unique<Screen>();
        inner().attach(*shown_, relay_);
        showPicture();
    } else {
        inner().attach(screen, relay_);
    }
}

void ReplayPlayer::startPoll(PollKind kind) {
    if (controls_) {
        showPicture();
    }
    inner().startPoll(kind);
    // Pausing comes before the poll is counted, so however long it lasts, the program still gets
    // the answer recorded for this poll.
    if (controls_) {
        followControls();
        waitWhilePaused();
    }
    ++polls_;
    if (polls_ == 1) {
        witness_.begin(*program_);
    } else {
        witness_.look(*program_, polls_);
    }
    if (polls_ > replay_.polls) {
        // With 100 recorded polls, poll 101 ends the program if the system ended the recorded
        // game; otherwise it is out of step.
        if (replay_.endedBySystem && polls_ == replay_.polls + 1) {
            throw ProgramTerminated();
        }
        throw ReplayOutOfStep("the game goes on past the recorded end");
    }
    answer();
}

void ReplayPlayer::answer() {
    // Polls count from 1, and the next answer waits until its own poll comes. Answers must
    // therefore be in rising order of poll, at most one for each.
    if (nextAnswer_ >= replay_.answers.size() || replay_.answers[nextAnswer_].poll != polls_) {
        return;
    }
    const PollAnswer& given = replay_.answers[nextAnswer_++];
    PcKeyboard& keyboard = front_->keyboard();
    for (const std::string& key : given.keys) {
        keyboard.press(key, 0);
    }
    if (given.port) {
        keyboard.showOnPort(*given.port);
    }
    if (given.quit) {
        front_->requestQuit();
    }
    if (given.hidden) {
        front_->setHidden(*given.hidden);
    }
}

void ReplayPlayer::endPoll(const PollEnd& poll) {
    PollEnd passed = poll;
    if (poll.waiting) {
        // Faster: only every speed-th waiting poll takes its interval.
        passed.waiting = ++waitingPolls_ % static_cast<std::uint64_t>(speed_) == 0;
    }
    inner().endPoll(passed);
}

double ReplayPlayer::timeOfDay() {
    if (nextClock_ >= replay_.clock.size()) {
        throw ReplayOutOfStep("the game reads the clock more often than it did");
    }
    return replay_.clock[nextClock_++];
}

double ReplayPlayer::rnd() {
    if (nextChance_ >= replay_.chance.size()) {
        throw ReplayOutOfStep("the game asks for chance more often than it did");
    }
    return replay_.chance[nextChance_++];
}

void ReplayPlayer::sound(double frequencyHz, double durationTicks) {
    // The witness gets the unscaled duration, so the chosen speed does not change what it records.
    witness_.tone(polls_, frequencyHz, durationTicks);
    if (controls_) {
        showPicture();
    }
    inner().sound(frequencyHz, durationTicks / speed_);
}

const GameWitness& ReplayPlayer::witnessAtEnd() {
    // One past the recorded polls is also the number startPoll gives its look when the game passes
    // the end.
    witness_.look(*program_, replay_.polls + 1);
    return witness_;
}

bool ReplayPlayer::usedUp() const {
    return polls_ == replay_.polls && nextAnswer_ == replay_.answers.size() && nextClock_ == replay_.clock.size() &&
           nextChance_ == replay_.chance.size();
}

bool ReplayPlayer::followControls() {
    bool taken = false;
    for (std::string key = controlKeys_.read(); !key.empty(); key = controlKeys_.read()) {
        taken = true;
        if (key == "p" || key == "P" || key == " ") {
            paused_ = !paused_;
        } else if (key.size() == 1 && key[0] >= '1' && key[0] <= '4') {
            // Keys 1 to 4 give speeds 1, 2, 4 and 8: for 3, 1 << 2 is 4.
            setSpeed(1 << (key[0] - '1'));
        } else if (key == "+" || key == "=" || key == kKeyRight) {
            setSpeed(speed_ * 2);
        } else if (key == "-" || key == kKeyLeft) {
            setSpeed(speed_ / 2);
        } else if (key == kKeyEscape || key == "q" || key == "Q") {
            leaving_ = true;
        }
    }
    // leaving_ stays set after the throw, so a later holdEnd does not wait for a key.
    if (leaving_) {
        throw ReplayLeft();
    }
    return taken;
}

// Halving 1 gives 0 and doubling 8 gives 16, so both ends are clamped; endPoll and sound divide by
// the speed, which must not be zero.
void ReplayPlayer::setSpeed(int speed) { speed_ = speed < 1 ? 1 : speed > kFastest ? kFastest : speed; }

// Called with the inner host's poll already started, so each round ends that poll and starts
// another, leaving one open for the program. These rounds bypass polls_.
void ReplayPlayer::waitWhilePaused() {
    while (paused_ || hidden_) {
        showPicture();
        // The host's own polls: it sleeps, shows and takes its events, and
        // the program waits inside its poll.
        inner().endPoll({PollKind::Key, true, false});
        inner().startPoll(PollKind::Key);
        followControls();
    }
}

void ReplayPlayer::holdEnd(const std::string& line) {
    if (!controls_) {
        return;
    }
    // Once this is set, controlLine gives it in place of the speed and key help.
    endLine_ = line;
    showPicture();
    while (!leaving_) {
        inner().endPoll({PollKind::Key, true, false});
        inner().startPoll(PollKind::Key);
        if (!controlKeys_.read().empty()) {
            break;
        }
    }
}

std::string ReplayPlayer::controlLine() const {
    if (!endLine_.empty()) {
        return " " + endLine_ + "  (any key) ";
    }
    const std::string how = paused_ ? "PAUSED" : std::to_string(speed_) + "x";
    return " REPLAY " + how + "   P pause  1-4 speed  Esc leave ";
}

void ReplayPlayer::showPicture() {
    const std::string line = controlLine();
    if (program_->visibleVersion() == shownVersion_ && line == shownLine_) {
        return;
    }
    shownVersion_ = program_->visibleVersion();
    shownLine_ = line;
    shown_->putPage(program_->page(program_->visiblePage()));
    // Right-aligned to column 80: a line of 40 characters starts at 41. One longer than 81 wraps
    // in the unsigned subtraction, turns negative as an int and starts at column 1.
    const int column = static_cast<int>(80 - line.size() + 1);
    shown_->setTextColour(15);
    shown_->printAt(kLineRow, column < 1 ? 1 : column, line);
}

}  // namespace gz
