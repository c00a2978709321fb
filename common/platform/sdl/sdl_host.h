// The window's host: an SDL2 window showing the visible page, SDL's
// keyboard and game controllers typed on the front's PC keyboard, and the
// PC speaker synthesised on the audio thread. SDL is process-wide, so at
// most one SdlHost exists at a time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/backend.h"
#include "platform/chance.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/pass_clock.h"
#include "platform/screen.h"

namespace gz {

class HostGamepads;
class HostKeyboard;
class SdlVideo;
class SdlSpeaker;

// What the window does beyond the Platform contract:
// - the visible page is presented whenever its pixels changed, at most once
//   per display refresh and without waiting for one; drawing the same
//   pixels again presents nothing;
// - host events are handled as soon as they arrive while the program
//   sleeps (waiting, or in a tone), and at least every millisecond of
//   keyboard, port and clock reads, so the window stays responsive while a
//   sound blocks;
// - waiting polls (see PollPacing) take one turn of half a millisecond
//   each, gathered into batches (see PassClock), so loop passes keep a
//   steady rate while the program sleeps until a key or window event, the
//   clock tick a screen reads, a picture to show or a batch of turns;
// - game controllers, plugged in at any time, type on the same keyboard
//   (see HostGamepads), and both type through the key map (InputMap);
// - Alt+Enter and F11 toggle fullscreen, F12 writes the visible page to
//   "<title>-shot-N.png" in the current directory, never overwriting;
// - closing the window is a quit request (see Platform::inkey);
// - hiding or minimising it makes the program hidden(), showing, restoring
//   or maximising it visible again.
class SdlHost final : public Host {
public:
    // Starts SDL video (and audio unless options.mute), opens the window.
    // Throws std::runtime_error when there is no display to open it on.
    explicit SdlHost(const PlatformOptions& options);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    void attach(Screen& screen, HostEvents& events) override;
    Files& files() override { return files_; }
    void startPoll(PollKind kind) override;
    void endPoll(const PollEnd& poll) override;
    double timeOfDay() override;
    void sound(double frequencyHz, double durationTicks) override;
    void randomize(double seed) override { chance_.randomize(seed); }
    double rnd() override { return chance_.rnd(); }
    void typingChanged(bool typing) override;
    void useKeyMap(std::shared_ptr<const KeyMap> map) override;
    std::string takePressedInput() override;

    // ---- Host side, for tests and benchmarks (see SdlPlatform) ----------
    void pumpEvents();
    void presentNow();
    int clientWidth() const;
    int clientHeight() const;
    bool fullscreen() const;
    bool muted() const;
    bool soundResting() const;
    int soundDeviceOpens() const;
    std::size_t gamepadsConnected() const;
    std::uint64_t presentedFrames() const { return presentedFrames_; }

private:
    using Clock = std::chrono::steady_clock;
    void handleEvents(bool allowPresent);
    void handleWindowEvent(std::uint8_t which);
    void presentIfChanged(Clock::time_point now);
    void takeScreenshot();
    void idle();
    // Sleeps until wakeBy, showing what changes meanwhile; a key, a change
    // of the keyboard port or a quit request ends the sleep at `due`.
    void sleepUntil(Clock::time_point due, Clock::time_point wakeBy);
    bool presentPending() const;
    // The window shows the visible page as it is now.
    bool showsVisiblePage() const;

    PlatformOptions options_;
    Screen* screen_ = nullptr;
    HostEvents* events_ = nullptr;
    Files files_;
    std::unique_ptr<HostKeyboard> keyboard_;
    std::unique_ptr<HostGamepads> gamepads_;
    std::unique_ptr<SdlVideo> video_;
    std::unique_ptr<SdlSpeaker> speaker_;
    Chance chance_;
    Clock::time_point lastPump_;
    PassClock passes_;
    // The clock was read since the last waiting poll.
    bool clockRead_ = false;
    Clock::time_point lastPresent_;
    Clock::duration refresh_;
    std::uint64_t presentedVersion_ = ~std::uint64_t{0};
    // The page shown, where a renderer draws it (see SdlVideo::shownPage).
    std::unique_ptr<Page> presentedPage_ = std::make_unique<Page>();
    bool redrawNeeded_ = true;
    std::uint64_t presentedFrames_ = 0;
};

}  // namespace gz
