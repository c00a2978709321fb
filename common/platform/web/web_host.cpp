#include "platform/web/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>

#include <sys/stat.h>

#include "platform/font.h"
#include "platform/pacing.h"
#include "platform/picture_scaler.h"
#include "platform/time_of_day.h"
#include "platform/web/web_page.h"
#include "platform/web/web_speaker.h"

namespace gz {

namespace {

using Clock = std::chrono::steady_clock;

// The average length of an empty keyboard read, as on the desktop.
constexpr auto kIdleRead = kWaitingPollInterval;
// A waiting program gives the browser turns and then runs the reads that
// fell due meanwhile at once. Each turn costs the browser a timer and a task,
// more than the reads it then runs (a timer twenty times a second takes
// Chromium about 1 % of a core), so a turn lasts until the picture next
// changes by itself as far as the forecast can tell (a falling piece, a
// blinking cursor, a rolling text), and at most this long: a key or a new
// size ends it at once, and only a change nobody could foresee (the credits
// starting on a menu left alone) is seen up to a turn late.
constexpr auto kIdleTurn = std::chrono::milliseconds(250);
// Right after a change of the picture's own whose interval is not yet known
// the turns are shorter, so the first changes of a game are not seen late.
constexpr auto kLearningTurn = std::chrono::milliseconds(50);
// Out of sight nobody waits for a key or a picture.
constexpr auto kHiddenTurn = std::chrono::milliseconds(250);
// Polls that run one after another read the clock once in this many.
constexpr int kPollsPerRead = 16;
// Reads that fell due while the browser had its turn, or while the page
// stalled (a page still loading, its code still being compiled), are
// caught up, up to this much (a background tab's timers may wake a second
// late or more); behind by more, or after a tone, the pace starts afresh,
// as on the desktop.
constexpr auto kCatchUpLimit = std::chrono::seconds(2);
// The longest a loop runs without giving the browser a turn.
constexpr auto kYieldInterval = std::chrono::milliseconds(4);
// One display frame: the canvas is redrawn at most this often.
constexpr auto kFrameInterval = std::chrono::milliseconds(15);

// The picture is never made larger than this on a side.
constexpr int kMaxPictureSide = 8192;

BrowserKey browserKey(const EmscriptenKeyboardEvent& event) {
    BrowserKey key;
    key.code = event.code;
    key.key = event.key;
    key.ctrl = event.ctrlKey != 0;
    key.alt = event.altKey != 0;
    key.meta = event.metaKey != 0;
    key.repeat = event.repeat != 0;
    key.device = page::deviceKey();
    return key;
}

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void* self) {
    return static_cast<WebHost*>(self)->keyDown(browserKey(*event)) ? EM_TRUE : EM_FALSE;
}

EM_BOOL onKeyUp(int, const EmscriptenKeyboardEvent* event, void* self) {
    return static_cast<WebHost*>(self)->keyUp(browserKey(*event)) ? EM_TRUE : EM_FALSE;
}

std::uint32_t canvasPixel(std::uint32_t rgb) {
    // Canvas bytes are R, G, B, A in memory order.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16) | 0xFF000000u;
}

// The palette in the canvas's byte order, so the scaled picture goes to the
// canvas as it is.
std::array<std::uint32_t, 16> canvasPalette() {
    std::array<std::uint32_t, 16> colours{};
    std::transform(kPalette.begin(), kPalette.end(), colours.begin(), canvasPixel);
    return colours;
}

}  // namespace

WebHost::WebHost(const PlatformOptions& options)
    : options_(options), rgba_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight) {
    // The runtime starts with a mask of 0777, which would leave every saved
    // file unreadable once the storage is loaded again; a desktop's usual
    // mask gives the files the permissions they have there.
    ::umask(022);
    speaker_ = std::make_unique<WebSpeaker>(options_.mute);
    files_.setCommitHook([this] { return inPageEvent_ ? page::persistUnwaited() : page::persist(); });
    files_.setRestoreHook([] { page::restore(); });
    // Nothing may wait inside one of the page's events: its saves then go
    // without.
    files_.setHoldHooks([this] { return !inPageEvent_ && page::hold(Files::kHoldWaitMs); }, [] { page::letGo(); });
    if (const std::string folder = page::replayFolder(); !folder.empty()) {
        replays_.emplace(folder);
        replays_->setCommitHook([this] {
            return inPageEvent_ ? page::persistUnwaited(page::Kept::Replays) : page::persist(page::Kept::Replays);
        });
        replays_->setRestoreHook([] { page::restore(page::Kept::Replays); });
    }
}

void WebHost::attach(Screen& screen, HostEvents& events) {
    screen_ = &screen;
    events_ = &events;
    keyboard_ = std::make_unique<WebKeyboard>(events.keyboard());
    current_ = this;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKeyDown);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKeyUp);
    // Hiding and losing focus are not handled in the page's events but
    // seen after each turn (followPage): a tab that closes hides and loses
    // focus first, and Firefox ends whatever script the closing tab runs.
    followPage();
    lastYield_ = clockNow(true);
    lastPresent_ = lastYield_ - kFrameInterval;
    idleDeadline_ = lastYield_;
    presentIfDue();
    offerKeyMapToPage();
    page::programStarted();
}

WebHost::~WebHost() {
    current_ = nullptr;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    if (watchingBlur_) {
        page::watchBlur(false);
    }
    // A program that ends right after a sweep (the game's exit) is heard to
    // its end, as on the desktop; a stalled node holds it up for a moment
    // at most.
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(2);
    bool sounded = false;
    while (speaker_->sounding() && Clock::now() < giveUp) {
        sounded = true;
        page::sleep(5);
    }
    if (sounded) {
        page::sleep(std::chrono::duration<double, std::milli>(speaker_->playOut()).count());
    }
    speaker_.reset();
    page::programEnded();
}

bool WebHost::keyDown(const BrowserKey& key) {
    const WebKeyboard::Outcome outcome = keyboard_->press(key);
    followHeldKey();
    page::wake();
    switch (outcome.command) {
        case WebCommand::ToggleFullscreen: page::command("fullscreen", ""); break;
        case WebCommand::Screenshot: takeScreenshot(); break;
        case WebCommand::None: break;
    }
    return outcome.consumed;
}

bool WebHost::keyUp(const BrowserKey& key) {
    page::wake();
    const bool consumed = keyboard_->release(key).consumed;
    followHeldKey();
    return consumed;
}

void WebHost::blur() {
    keyboard_->blur();
    followHeldKey();
}

void WebHost::followHeldKey() {
    // Only a key the port shows held is let go of when the focus goes.
    const bool held = keyboard_->port() != 0 && keyboard_->port() < 0x80;
    if (held != watchingBlur_) {
        watchingBlur_ = held;
        page::watchBlur(held);
    }
}

void WebHost::followPage() {
    if (const bool hidden = page::hidden(); hidden != hidden_) {
        setHidden(hidden);
        // A page that shows again is drawn at once, changed or not: until
        // then it shows what it drew before it went out of sight.
        showAgain_ = !hidden;
        if (showAgain_) {
            presentIfDue();
        }
    }
}

void WebHost::turnAhead() {
    // The tab may be closed or reloaded in the turn to come, and no engine
    // lets a closing page's own events be counted on: the storage holds by
    // then what ending now would leave.
    events_->saveBeforeEnd();
    followTyping();
    presentIfDue();
}

void WebHost::takeScreenshot() {
    // The visible page in the exact palette, as on the desktop; downloads
    // never overwrite, so only the name needs to differ.
    const Page& shown = screen_->page(screen_->visiblePage());
    std::transform(shown.begin(), shown.end(), rgba_.begin(),
                   [](std::uint8_t colour) { return canvasPixel(kPalette[colour & 15]); });
    const std::string name =
        options_.title + "-shot" + (screenshots_ == 0 ? "" : "-" + std::to_string(screenshots_)) + ".png";
    ++screenshots_;
    page::screenshot(rgba_.data(), kScreenWidth, kScreenHeight, name.c_str());
}

bool WebHost::followPictureSize() {
    int size[2] = {kScreenWidth, kScreenHeight};
    const int generation = page::pictureSize(size);
    if (scaler_ != nullptr && generation == pictureGeneration_) {
        return false;
    }
    pictureGeneration_ = generation;
    pictureWidth_ = std::clamp(size[0], 1, kMaxPictureSide);
    pictureHeight_ = std::clamp(size[1], 1, kMaxPictureSide);
    scaler_ = std::make_unique<PictureScaler>(pictureWidth_, pictureHeight_, options_.filter, canvasPalette());
    picture_.assign(static_cast<std::size_t>(pictureWidth_) * pictureHeight_, 0);
    presentedVersion_ = ~std::uint64_t{0};
    return true;
}

void WebHost::presentIfDue() {
    // Out of sight (a tab in the background, a minimised window) nobody sees
    // the picture; it is drawn when the page shows again.
    if (hidden_) {
        return;
    }
    // A new size is drawn at once: until then the page has no picture of
    // that size to show, and a still screen's next turn may be far off.
    const bool resized = followPictureSize();
    const Clock::time_point now = clockNow(true);
    if (!showAgain_ &&
        (screen_->visibleVersion() == presentedVersion_ || (!resized && now - lastPresent_ < kFrameInterval))) {
        return;
    }
    presentedVersion_ = screen_->visibleVersion();
    lastPresent_ = now;
    // Only rows whose pixels changed are scaled and sent: a screen that
    // prints the same text over and over costs a comparison.
    const std::vector<RowRun> runs =
        scaler_->draw(screen_->page(screen_->visiblePage()), picture_.data(), pictureWidth_ * 4);
    // Only the columns that changed in each run of rows are sent.
    rects_.clear();
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const ColumnSpan& columns = scaler_->columns()[i];
        if (columns.left < columns.right) {
            rects_.insert(rects_.end(),
                          {columns.left, runs[i].first, columns.right - columns.left, runs[i].end - runs[i].first});
        }
    }
    if (!rects_.empty() || showAgain_) {
        page::present(picture_.data(), pictureWidth_, pictureHeight_, rects_.data(),
                      static_cast<int>(rects_.size() / 4));
    }
    showAgain_ = false;
}

void WebHost::followTyping() {
    if (typing_ != pageTyping_) {
        pageTyping_ = typing_;
        page::typing(typing_);
    }
}

void WebHost::yieldToBrowser() {
    turnAhead();
    page::yield();
    followPage();
    lastYield_ = clockNow(true);
}

WebHost::Clock::time_point WebHost::clockNow(bool fresh) {
    if (fresh || ++unreadPolls_ >= kPollsPerRead) {
        unreadPolls_ = 0;
        knownNow_ = Clock::now();
        knownWall_ = std::chrono::system_clock::now();
    }
    return knownNow_;
}

void WebHost::poll() {
    if (clockNow() - lastYield_ >= kYieldInterval) {
        yieldToBrowser();
    }
}

void WebHost::noteChange() {
    // The change was made by the pass that began at the last waiting poll.
    if (screen_->visibleVersion() != seenVersion_) {
        seenVersion_ = screen_->visibleVersion();
        forecast_.changed(idleDeadline_);
    }
}

void WebHost::endPoll(const PollEnd& end) {
    if (end.changed && (end.kind == PollKind::Key || end.kind == PollKind::Port)) {
        // A key read, pressed or let go: what it changes is the key's doing.
        forecast_.keyRead(idleDeadline_);
    }
    if (end.waiting) {
        idle();
    } else {
        poll();
    }
}

void WebHost::idle() {
    // Waiting polls are paced to a fixed average rate. One that comes
    // before its turn gives the browser a turn; the polls that fell due
    // during it return at once until they are back on pace.
    noteChange();
    Clock::time_point next = idleDeadline_ + kIdleRead;
    // A poll whose turn the last reading of the clock has passed is owed
    // whatever the clock says now.
    Clock::time_point now = clockNow();
    if (next > now) {
        now = clockNow(true);
    }
    const bool owed = paceRunning_ && now - next < kCatchUpLimit;
    if (next < now && !owed) {
        // The program's passes stood still (a tone, a stall), and so did the
        // changes it makes by itself.
        forecast_.delay(now - next);
        next = now;
    }
    paceRunning_ = true;
    idleDeadline_ = next;
    if (next > now) {
        // Writing what the saver keeps takes a while.
        turnAhead();
        now = clockNow(true);
    }
    if (next > now) {
        const bool hidden = hidden_;
        Clock::time_point end = hidden ? now + kHiddenTurn : forecast_.sleepEnd(now, kIdleTurn, kLearningTurn);
        if (watchingClock_) {
            // The wait may end at the clock's next tick.
            end = std::min(end, now + std::chrono::duration_cast<Clock::duration>(untilNextTick(knownWall_)) +
                                    std::chrono::milliseconds(1));
        }
        if (screen_->visibleVersion() != presentedVersion_ && !hidden) {
            // A change held back to the display's pace is shown at its next frame.
            end = std::min(end, std::max(lastPresent_ + kFrameInterval, now + std::chrono::milliseconds(1)));
        }
        page::idleSleep(std::chrono::duration<double, std::milli>(end - now).count());
        followPage();
        lastYield_ = clockNow(true);
    } else {
        poll();
    }
}

void WebHost::sound(double frequencyHz, double durationTicks) {
    const Clock::time_point end = speaker_->queue(frequencyHz, durationTicks, Clock::now());
    if (Clock::now() < end) {
        turnAhead();
    }
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
        presentIfDue();
        const double left = std::chrono::duration<double, std::milli>(end - now).count();
        // A timer may wake several milliseconds late; the last stretch is
        // waited out in short turns so the next tone of a sweep comes in
        // time to join on.
        if (left > 12) {
            page::sleep(left - 10);
        } else {
            page::yield();
        }
        followPage();
        lastYield_ = Clock::now();
    }
    // The time spent sounding is the program's own, not owed to its polls.
    paceRunning_ = false;
    clockNow(true);
}

double WebHost::timeOfDay() {
    // While polls catch up on a turn, the clock reads the moment each was
    // due, as if every one had taken its interval: a loop that counts its
    // passes against the clock (the speed test) counts as on the desktop,
    // however long the browser's turns.
    const Clock::time_point now = clockNow();
    // A read of the clock starts the pace, as a waiting poll does: whatever
    // then holds up the loop's first pass (code the browser compiles on its
    // first call, a busy machine) is caught up as it is later on, so the
    // speed test counts its first passes as the game counts its own, and a
    // first load calibrates as a reload does.
    if (!paceRunning_) {
        paceRunning_ = true;
        idleDeadline_ = now;
    }
    auto wall = knownWall_;
    // A wait on the clock's ticks counts them as they come, from its start:
    // polls owed from before it (the work of drawing what it holds up)
    // must not read as ticks of the wait.
    if (idleDeadline_ < now && paceRunning_ && now - idleDeadline_ < kCatchUpLimit && !watchingClock_) {
        wall -= std::chrono::duration_cast<std::chrono::system_clock::duration>(now - idleDeadline_);
    }
    return timeOfDaySeconds(wall);
}

const std::uint8_t* shownPage() { return WebHost::current_ != nullptr ? WebHost::current_->shownPage() : nullptr; }

std::unique_ptr<Platform> makeWebPlatform(const PlatformOptions& options) {
    auto host = std::make_unique<WebHost>(options);
    return std::make_unique<Platform>(options.layering ? options.layering(std::move(host)) : std::move(host));
}

}  // namespace gz

extern "C" {

// The 256 glyphs of 14 row bytes each, so the page (and its tests) can read
// the text on the canvas back.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* gzorb_font() { return gz::kFont[0].data(); }

// The page last put on the canvas, one colour number a pixel (null before
// the first), and the 16 colours as 0xRRGGBB: the page's text can be read
// back whatever size the picture has.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* gzorb_shown_page() { return gz::shownPage(); }
EMSCRIPTEN_KEEPALIVE const std::uint32_t* gzorb_palette() { return gz::kPalette.data(); }

// The window lost focus while a key was held (page::watchBlur).
EMSCRIPTEN_KEEPALIVE void gzorb_blur() {
    if (gz::WebHost::current_ != nullptr) {
        gz::WebHost::current_->blur();
    }
}
}
