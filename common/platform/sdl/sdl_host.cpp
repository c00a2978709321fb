#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "platform/host_path.h"
#include "platform/pacing.h"
#include "platform/png.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_event_wait.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/sdl_keyboard.h"
#include "platform/sdl/sdl_video.h"
#include "platform/time_of_day.h"

namespace gz {

namespace {

// What a player without a display can do: --headless alone would end
// silently after a second, as it plays no game but a script's steps.
const std::string kNoDisplayAdvice =
    "set DISPLAY to play; --headless plays no game, it runs the timed steps of --script FILE";

constexpr auto kPumpInterval = std::chrono::milliseconds(1);
constexpr auto kPassInterval = kWaitingPollInterval;
// How many passes' turns one sleep gathers. A pass-counted delay (a fall, a
// held arrow's repeat, the PAUSED blink) lands up to this much late, within
// the display refresh that shows it; a key, a window event, a clock tick
// the screen waits for and a picture to show end the sleep sooner. Every
// wake costs a waiting screen processor (SDL's event pump, the kernel's
// task switches): 16 ms instead of 10 took a fifth to a third off each.
constexpr auto kPassBatch = std::chrono::milliseconds(16);
// Presenting takes a millisecond or two, far more on a loaded machine whose
// window system waits for its turn; a tone ending sooner than this is not
// held up by it, so the next tone of a sweep joins on. The short tones of
// a sweep show their picture when the sweep ends.
constexpr auto kPresentWindow = std::chrono::milliseconds(12);

// True when SDL_VIDEODRIVER names `driver` (it may list several, comma
// separated).
bool requestedByName(const std::string& driver) {
    const char* env = std::getenv("SDL_VIDEODRIVER");
    if (env == nullptr) {
        return false;
    }
    const std::string list = std::string(",") + env + ",";
    return list.find("," + driver + ",") != std::string::npos;
}

void startVideo() {
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const bool noX11 = x11 == nullptr || x11[0] == '\0';
    const bool noWayland = (wayland == nullptr || wayland[0] != '/') && (runtime == nullptr || runtime[0] == '\0');
    if (requested == nullptr && noX11 && noWayland) {
        // Only a console display is left. Asking the window systems anyway
        // gets a stray complaint from the Wayland library on stderr before
        // SDL falls back to drawing nowhere.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "kmsdrm");
    }
    // SDL would turn SIGINT and SIGTERM into a closed window, which a game
    // answers with a question nobody may be there to see.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        throw std::runtime_error(std::string("no display: ") + SDL_GetError() +
                                 " (" + kNoDisplayAdvice + ")");
    }
    const char* chosen = SDL_GetCurrentVideoDriver();
    const std::string driver = chosen != nullptr ? chosen : "";
    if (drawsNowhere(chosen) && !requestedByName(driver)) {
        SDL_Quit();
        throw std::runtime_error("no display: no window system answered, only SDL's invisible '" + driver +
                                 "' driver (" + kNoDisplayAdvice + ")");
    }
}

}  // namespace

SdlHost::SdlHost(const PlatformOptions& options) : options_(options), passes_(kPassInterval, kPassBatch) {
    startVideo();
    try {
        video_ = std::make_unique<SdlVideo>(options_);
        speaker_ = std::make_unique<SdlSpeaker>(options_.mute, options_.title);
    } catch (...) {
        speaker_.reset();
        video_.reset();
        SDL_Quit();
        throw;
    }
    refresh_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(video_->refreshSeconds()));
    // Without controller support the keyboard still plays every screen;
    // controllers plugged in now or later announce themselves as events.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_StartTextInput();
    // Neither program uses the mouse; a pointer moved over the window would
    // only wake a waiting program for nothing.
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
}

SdlHost::~SdlHost() {
    gamepads_.reset();
    keyboard_.reset();
    speaker_.reset();
    video_.reset();
    SDL_Quit();
}

void SdlHost::attach(Screen& screen, HostEvents& events) {
    screen_ = &screen;
    events_ = &events;
    keyboard_ = std::make_unique<HostKeyboard>(events.keyboard());
    gamepads_ = std::make_unique<HostGamepads>(*keyboard_);
    lastPump_ = Clock::now();
    lastPresent_ = lastPump_ - refresh_;
    pumpEvents();
}

void SdlHost::typingChanged(bool typing) { keyboard_->inputs().setTyping(typing); }

void SdlHost::useKeyMap(std::shared_ptr<const KeyMap> map) {
    gamepads_->letGoAll();
    keyboard_->inputs().use(std::move(map));
}

std::string SdlHost::takePressedInput() { return keyboard_->inputs().takePressed(); }

void SdlHost::startPoll(PollKind) {
    if (Clock::now() - lastPump_ >= kPumpInterval) {
        handleEvents(true);
    }
}

void SdlHost::endPoll(const PollEnd& poll) {
    if (poll.waiting) {
        idle();
    }
}

void SdlHost::pumpEvents() { handleEvents(true); }

void SdlHost::handleEvents(bool allowPresent) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        gamepads_->handle(event, Clock::now());
        switch (keyboard_->handle(event)) {
            case HostCommand::ToggleFullscreen:
                video_->toggleFullscreen();
                redrawNeeded_ = true;
                break;
            case HostCommand::Screenshot: takeScreenshot(); break;
            case HostCommand::None: break;
        }
        if (event.type == SDL_QUIT) {
            events_->requestQuit();
        } else if (event.type == SDL_APP_WILLENTERBACKGROUND || event.type == SDL_APP_TERMINATING) {
            // A mobile system may end a program in the background unasked.
            events_->saveBeforeEnd();
        } else if (event.type == SDL_WINDOWEVENT) {
            handleWindowEvent(event.window.event);
        }
    }
    const Clock::time_point now = Clock::now();
    gamepads_->repeat(now);
    lastPump_ = now;
    if (allowPresent && (redrawNeeded_ || screen_->visibleVersion() != presentedVersion_) &&
        now - lastPresent_ >= refresh_) {
        presentIfChanged(now);
    }
}

void SdlHost::handleWindowEvent(std::uint8_t which) {
    switch (which) {
        case SDL_WINDOWEVENT_CLOSE: events_->requestQuit(); break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            refresh_ =
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(video_->refreshSeconds()));
            redrawNeeded_ = true;
            break;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED: events_->setHidden(true); break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            events_->setHidden(false);
            redrawNeeded_ = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: redrawNeeded_ = true; break;
        default: break;
    }
}

void SdlHost::presentIfChanged(Clock::time_point now) {
    if (showsVisiblePage()) {
        // Drawn again with the same pixels (a screen that reprints its line
        // on every pass): nothing to show. The check takes this refresh's
        // turn, so it runs at most once a refresh too.
        presentedVersion_ = screen_->visibleVersion();
        lastPresent_ = now;
        return;
    }
    presentNow();
}

void SdlHost::presentNow() {
    presentedVersion_ = screen_->visibleVersion();
    const bool wholeWindow = redrawNeeded_;
    redrawNeeded_ = false;
    const Page& page = screen_->page(screen_->visiblePage());
    if (video_->shownPage() == nullptr) {
        *presentedPage_ = page;
    }
    video_->present(page, wholeWindow);
    lastPresent_ = Clock::now();
    ++presentedFrames_;
}

bool SdlHost::showsVisiblePage() const {
    if (redrawNeeded_) {
        return false;
    }
    // Where the program scales the picture itself its scaler holds the page
    // shown; a second copy would cost a page's copy on every frame.
    const std::uint8_t* shown = video_->shownPage();
    if (shown == nullptr) {
        if (video_->drawsOnWindowSurface()) {
            return false;  // nothing drawn yet
        }
        shown = presentedPage_->data();
    }
    const Page& page = screen_->page(screen_->visiblePage());
    return std::memcmp(page.data(), shown, page.size()) == 0;
}

void SdlHost::takeScreenshot() {
    const WriteOutcome written =
        writeScreenshot(files_, options_.title + "-shot", screen_->page(screen_->visiblePage()));
    if (written) {
        // Named as the system names paths, with one kind of separator.
        const std::string path = utf8Of(hostPath(files_.directoryPath()) / hostPath(written.name));
        std::fprintf(stderr, "%s: screenshot %s\n", options_.title.c_str(), path.c_str());
    } else {
        std::fprintf(stderr, "%s: no screenshot written: %s\n", options_.title.c_str(), written.reason().c_str());
    }
}

bool SdlHost::presentPending() const { return redrawNeeded_ || screen_->visibleVersion() != presentedVersion_; }

void SdlHost::idle() {
    const Clock::time_point now = Clock::now();
    const PassClock::Turn turn = passes_.waitingPoll(now);
    const bool onTheClock = clockRead_;
    clockRead_ = false;
    if (turn.due > now) {
        speaker_->rest(now);
        // A screen that reads the clock changes what it shows when the
        // clock ticks: wake for the tick, so the change is not late.
        Clock::time_point wakeBy = turn.wakeBy;
        if (onTheClock) {
            wakeBy = std::min(wakeBy, now + std::chrono::duration_cast<Clock::duration>(
                                                untilNextTick(std::chrono::system_clock::now())));
        }
        wakeBy = std::min(wakeBy, gamepads_->nextRepeat());
        sleepUntil(turn.due, std::max(wakeBy, turn.due));
    }
    passes_.resumed(Clock::now());
}

void SdlHost::sleepUntil(Clock::time_point due, Clock::time_point wakeBy) {
    const std::uint8_t port = keyboard_->port();
    for (;;) {
        Clock::time_point now = Clock::now();
        // What changed is shown before sleeping, or as soon as the display
        // takes another picture.
        Clock::time_point until = wakeBy;
        if (presentPending()) {
            if (showsVisiblePage()) {
                // Drawn again with the same pixels (a prompt reprinted on
                // every pass): nothing to wake for.
                presentedVersion_ = screen_->visibleVersion();
            } else if (now - lastPresent_ >= refresh_) {
                presentNow();
                now = Clock::now();
            }
            if (presentPending()) {
                until = std::min(until, lastPresent_ + refresh_);
            }
        }
        if (now >= wakeBy) {
            return;
        }
        if (waitForEvent(std::max(until, now))) {
            handleEvents(true);
            // Something for the program: the poll ends with its own turn.
            if (keyboard_->buffered() > 0 || keyboard_->port() != port || events_->quitRequested()) {
                std::this_thread::sleep_until(due);
                return;
            }
        }
    }
}

void SdlHost::sound(double frequencyHz, double durationTicks) {
    const Clock::time_point end = speaker_->queue(frequencyHz, durationTicks, Clock::now());
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
        // Presenting can hold the program up; a tone ending soon is not
        // held up by it, so the next tone of a sweep joins on.
        const bool allowPresent = end - now > kPresentWindow;
        Clock::time_point until = end;
        if (allowPresent && presentPending()) {
            if (now - lastPresent_ >= refresh_) {
                presentIfChanged(now);
            }
            if (presentPending()) {
                until = std::min(until, lastPresent_ + refresh_);
            }
        }
        if (waitForEvent(std::max(until, Clock::now()))) {
            handleEvents(end - Clock::now() > kPresentWindow);
        }
    }
}

double SdlHost::timeOfDay() {
    clockRead_ = true;
    return timeOfDaySeconds(std::chrono::system_clock::now());
}

int SdlHost::clientWidth() const { return video_->clientSize().x; }
int SdlHost::clientHeight() const { return video_->clientSize().y; }
bool SdlHost::fullscreen() const { return video_->fullscreen(); }
bool SdlHost::muted() const { return speaker_->muted(); }
bool SdlHost::soundResting() const { return speaker_->resting(); }
int SdlHost::soundDeviceOpens() const { return speaker_->deviceOpens(); }
std::size_t SdlHost::gamepadsConnected() const { return gamepads_->connected(); }

}  // namespace gz
