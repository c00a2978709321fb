// The real backend: an SDL2 window showing the visible page, the keyboard
// turned into the PC's key buffer and controller port, and the PC speaker
// synthesised on the audio thread. SDL is process-wide, so at most one
// SdlPlatform exists at a time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/chance.h"
#include "platform/pass_clock.h"
#include "platform/platform.h"
#include "platform/time_of_day.h"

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
//   (see HostGamepads);
// - Alt+Enter and F11 toggle fullscreen, F12 writes the visible page to
//   "<title>-shot-N.png" in the current directory, never overwriting;
// - closing the window is a quit request (see Platform::inkey);
// - hiding or minimising it makes the program hidden(), showing, restoring
//   or maximising it visible again.
class SdlPlatform final : public Platform {
public:
    // Starts SDL video (and audio unless options.mute), opens the window.
    // Throws std::runtime_error when there is no display to open it on.
    explicit SdlPlatform(const PlatformOptions& options);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    Screen& screen() override { return screen_; }
    std::string inkey() override;
    std::uint8_t keyboardPort() override;
    bool takeQuitRequest() override;
    void sound(double frequencyHz, double durationTicks) override;
    double timer() override;
    void randomize(double seed) override;
    double rnd() override;
    Files& files() override { return files_; }

    // ---- Host side, for tests and benchmarks ----------------------------
    // Handles every waiting host event, then presents if a present is due.
    void pumpEvents();
    // Presents the visible page at once.
    void presentNow();
    int clientWidth() const;
    int clientHeight() const;
    bool fullscreen() const;
    bool muted() const;
    // The sound device is closed or paused until the next tone (see
    // SdlSpeaker::rest), and how often one has been opened.
    bool soundResting() const;
    int soundDeviceOpens() const;
    std::size_t gamepadsConnected() const;
    // Presents so far.
    std::uint64_t presentedFrames() const { return presentedFrames_; }

private:
    using Clock = std::chrono::steady_clock;
    void poll(bool always, bool allowPresent = true);
    void handleEvents(bool allowPresent);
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
    Screen screen_;
    Files files_;
    std::unique_ptr<HostKeyboard> keyboard_;
    std::unique_ptr<HostGamepads> gamepads_;
    std::unique_ptr<SdlVideo> video_;
    std::unique_ptr<SdlSpeaker> speaker_;
    Chance chance_;
    bool quitRequested_ = false;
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

std::unique_ptr<Platform> makeSdlPlatform(const PlatformOptions& options);

}  // namespace gz
