// The browser's host: the visible page drawn on the page's canvas, the
// browser's key events typed on the front's PC keyboard, the PC speaker
// synthesised into Web Audio, and files in a directory the page keeps in
// the browser's storage. The programs' loops poll and block; the build's
// Asyncify lets them hand control back to the browser from inside a poll
// and carry on where they were.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/chance.h"
#include "platform/change_forecast.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/picture_scaler.h"
#include "platform/screen.h"
#include "platform/web/web_keyboard.h"

namespace gz {

class WebSpeaker;

// What the page does beyond the Platform contract:
// - waiting polls (PollPacing says which) are paced to one every half
//   millisecond on average: when one comes early the program gives the
//   browser a turn (events, drawing, sound) until the picture next changes
//   by itself as far as a ChangeForecast can tell, a quarter second at
//   most, cut short by a key or a new size; the polls that fell due
//   meanwhile catch up, with the clock reading when each was due, so a loop
//   pass keeps a steady average length and the speed test's count holds
//   for the whole game;
// - every other poll and every tone's wait give the browser a turn at least
//   every few milliseconds, so the page stays responsive in any loop;
// - the visible page is scaled to the canvas's size in device pixels (the
//   page says it) with the chosen filter, at most once per display frame,
//   at those turns; only rows whose pixels changed are drawn and sent, and
//   nothing while the page is hidden;
// - while the program reads typed text (Platform::typing) the page brings
//   up the device's keyboard where its on-screen keys are shown;
// - Alt+Enter and F11 toggle fullscreen, F12 downloads a PNG of the visible
//   page (640x350);
// - every change to a file is then persisted to the browser's storage; a
//   persist that fails makes the write report failure, the page says so,
//   and a write given up is taken back from the working copy;
// - Files::hold holds the folder against the page's other tabs (a Web Lock)
//   and first takes what they stored;
// - the program's saver (Platform::setSaverBeforeEnd) runs before every
//   turn the browser gets, since a tab may be closed or reloaded in any
//   turn and no engine lets a closing page's own events be counted on:
//   WebKit drops the writes they begin, Firefox ends the scripts they run;
// - hiding and losing focus are seen after the turns, not in the page's
//   events (see page::hidden), so a closing tab runs nothing of ours;
// - a page has no window to close: no quit request ever comes.
// Only one WebHost exists at a time (it owns the page's key handlers).
class WebHost final : public Host {
public:
    explicit WebHost(const PlatformOptions& options);
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    void attach(Screen& screen, HostEvents& events) override;
    Files& files() override { return files_; }
    Files& replayFiles() override { return replays_ ? *replays_ : files_; }
    void startPoll(PollKind) override {}
    void endPoll(const PollEnd& poll) override;
    double timeOfDay() override;
    void sound(double frequencyHz, double durationTicks) override;
    void randomize(double seed) override { chance_.randomize(seed); }
    double rnd() override { return chance_.rnd(); }
    void typingChanged(bool typing) override;
    void clockWatchChanged(bool watching) override { watchingClock_ = watching; }
    // The page's controllers learn the map's bindings of theirs.
    void useKeyMap(std::shared_ptr<const KeyMap> map) override;
    // The page learns a player's keys in a dialog of its own.
    std::string takePressedInput() override { return keyboard_->inputs().takePressed(); }

    // ---- Called by the page's event handlers -----------------------------
    // Both return true when the browser must not act on the key itself.
    bool keyDown(const BrowserKey& key);
    bool keyUp(const BrowserKey& key);
    // The window lost focus while a key was held.
    void blur();
    // The page last drawn on the canvas, or null before the first.
    const std::uint8_t* shownPage() const { return scaler_ != nullptr ? scaler_->drawn() : nullptr; }
    // Runs `work` from inside one of the page's events (a call from the
    // page's script): nothing may wait there, so the saves it makes are sent
    // to the browser's storage without being waited for.
    void fromPageEvent(const std::function<void()>& work);
    const PlatformOptions& options() const { return options_; }

    // The one WebHost, for the page's calls; null when none runs.
    static inline WebHost* current_ = nullptr;

private:
    using Clock = std::chrono::steady_clock;
    // The clock as last read, read again every few polls or when `fresh`.
    Clock::time_point clockNow(bool fresh = false);
    // Gives the browser a turn when the last one is long enough ago.
    void poll();
    // Tells the forecast of a change the program made to the picture.
    void noteChange();
    // A waiting poll: keeps waiting polls to their average rate.
    void idle();
    // Gives the browser a turn that ends as soon as its pending work is done.
    void yieldToBrowser();
    void presentIfDue();
    // Before any turn the browser gets: the saver, typing, the picture.
    void turnAhead();
    // After a turn: whether the tab went into the background or came back.
    void followPage();
    void setHidden(bool hidden) {
        hidden_ = hidden;
        events_->setHidden(hidden);
    }
    // Has the page's blur heard while a key is held.
    void followHeldKey();
    // Tells the page when the program starts or stops reading typed text.
    void followTyping();
    // Makes the picture the size the page asks for; true when it changed.
    bool followPictureSize();
    void takeScreenshot();

    PlatformOptions options_;
    Screen* screen_ = nullptr;
    HostEvents* events_ = nullptr;
    Files files_;
    // The game's replays, in a folder the page keeps apart (see
    // web_page.h); none when it keeps none.
    std::optional<Files> replays_;
    std::unique_ptr<WebKeyboard> keyboard_;
    std::unique_ptr<WebSpeaker> speaker_;
    Chance chance_;
    std::vector<std::uint32_t> rgba_;  // the page for a screenshot
    std::unique_ptr<PictureScaler> scaler_;
    std::vector<std::uint32_t> picture_;  // in the canvas's byte order
    std::vector<int> rects_;              // changed rectangles of it
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    int pictureGeneration_ = -1;
    std::uint64_t presentedVersion_ = ~std::uint64_t{0};
    Clock::time_point lastYield_;
    Clock::time_point lastPresent_;
    Clock::time_point idleDeadline_;
    // Reading the clock costs a call out to the page, so polls that run one
    // after another share a reading.
    Clock::time_point knownNow_;
    std::chrono::system_clock::time_point knownWall_;
    int unreadPolls_ = 0;
    ChangeForecast forecast_;
    std::uint64_t seenVersion_ = 0;
    bool hidden_ = false;
    bool watchingBlur_ = false;
    // Shown again since the last picture put on the canvas.
    bool showAgain_ = false;
    bool typing_ = false;
    bool watchingClock_ = false;
    bool pageTyping_ = false;
    // Whether waiting polls behind their pace are owed and caught up: from
    // the first waiting poll or read of the clock, and again from the first
    // after a tone (whose time is the program's own).
    bool paceRunning_ = false;
    int screenshots_ = 0;
    // Inside a page event, where nothing may wait.
    bool inPageEvent_ = false;
};

std::unique_ptr<Platform> makeWebPlatform(const PlatformOptions& options);
// The controller bindings of a key map as the page's script takes them: a
// line "INPUT<tab>KEY" each (see web_key_map.cpp).
std::string padMapText(const KeyMap* map);
// Gives the page's Key map dialog its calls into the program
// (Module.gzorbKeyMap).
void offerKeyMapToPage();
// The running host's shownPage(), or null.
const std::uint8_t* shownPage();

}  // namespace gz
