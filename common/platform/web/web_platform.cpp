#include "platform/web/web_platform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>

#include <sys/stat.h>

#include "platform/font.h"
#include "platform/time_of_day.h"
#include "platform/web/web_speaker.h"

namespace gz {

namespace {

using Clock = std::chrono::steady_clock;

// The average length of an empty keyboard read, as on the desktop.
constexpr auto kIdleRead = std::chrono::microseconds(500);
// Reads may fall this far behind their pace (after a slow redraw, or a
// browser timer that woke late) and still catch up; beyond it the pace
// starts afresh.
constexpr auto kCatchUpLimit = std::chrono::milliseconds(50);
// The longest a loop runs without giving the browser a turn.
constexpr auto kYieldInterval = std::chrono::milliseconds(4);
// One display frame: the canvas is redrawn at most this often.
constexpr auto kFrameInterval = std::chrono::milliseconds(15);

// The bodies are JavaScript.
// clang-format off
// A turn for the browser. With `idle`, a timer: the browser may sleep
// until it fires (at least a few milliseconds once timers nest). Without, a
// message to ourselves: pending input, drawing and sound run, then the
// program goes on at once.
EM_ASYNC_JS(void, gzYield, (int idle), {
    await new Promise(resolve => {
        if (idle) {
            setTimeout(resolve, 0);
        } else {
            const channel = new MessageChannel();
            channel.port1.onmessage = () => resolve();
            channel.port2.postMessage(0);
        }
    });
});

EM_ASYNC_JS(void, gzSleep, (double milliseconds), {
    await new Promise(resolve => setTimeout(resolve, milliseconds));
});

EM_JS(void, gzPresent, (const void* rgba, int width, int height), {
    const canvas = Module.canvas;
    if (!canvas) {
        return;
    }
    if (!Module.gzorbContext) {
        Module.gzorbContext = canvas.getContext("2d", {alpha : false});
    }
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    Module.gzorbContext.putImageData(new ImageData(pixels, width, height), 0, 0);
});

EM_JS(void, gzPageCommand, (const char* command, const char* argument), {
    const handler = Module.pageCommand;
    if (handler) {
        handler(UTF8ToString(command), UTF8ToString(argument));
    }
});

// Passes the working directory's changes on to the browser's storage and
// waits for its answer, which comes within seconds whatever the browser
// does; 1 when stored. A failure is also shown on the page.
EM_ASYNC_JS(int, gzPersist, (), {
    if (!Module.gzorbStorage) {
        return 0;
    }
    const error = await Module.gzorbStorage.persist();
    return error ? 0 : 1;
});

// The same from inside a page event while the page goes away: nothing may
// wait there, so the changes are sent and the page shows the answer if it
// is still there to get it.
EM_JS(int, gzPersistUnwaited, (), {
    return Module.gzorbStorage && Module.gzorbStorage.persistUnwaited() ? 1 : 0;
});

EM_JS(void, gzRestore, (), {
    if (Module.gzorbStorage) {
        Module.gzorbStorage.restore();
    }
});

EM_JS(void, gzProgramStarted, (), {
    if (Module.programStarted) {
        Module.programStarted();
    }
});

EM_JS(void, gzProgramEnded, (), {
    if (Module.programEnded) {
        Module.programEnded();
    }
});
// clang-format on

BrowserKey browserKey(const EmscriptenKeyboardEvent& event) {
    BrowserKey key;
    key.code = event.code;
    key.key = event.key;
    key.ctrl = event.ctrlKey != 0;
    key.alt = event.altKey != 0;
    key.meta = event.metaKey != 0;
    key.repeat = event.repeat != 0;
    return key;
}

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void* self) {
    return static_cast<WebPlatform*>(self)->keyDown(browserKey(*event)) ? EM_TRUE : EM_FALSE;
}

EM_BOOL onKeyUp(int, const EmscriptenKeyboardEvent* event, void* self) {
    return static_cast<WebPlatform*>(self)->keyUp(browserKey(*event)) ? EM_TRUE : EM_FALSE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* self) {
    static_cast<WebPlatform*>(self)->blur();
    return EM_FALSE;
}

std::uint32_t canvasPixel(std::uint32_t rgb) {
    // Canvas bytes are R, G, B, A in memory order.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16) | 0xFF000000u;
}

}  // namespace

WebPlatform::WebPlatform(const PlatformOptions& options)
    : options_(options), rgba_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight) {
    // The runtime starts with a mask of 0777, which would leave every saved
    // file unreadable once the storage is loaded again; a desktop's usual
    // mask gives the files the permissions they have there.
    ::umask(022);
    speaker_ = std::make_unique<WebSpeaker>(options_.mute);
    files_.setCommitHook([this] { return (pageGoingAway_ ? gzPersistUnwaited() : gzPersist()) != 0; });
    files_.setRestoreHook([] { gzRestore(); });
    current_ = this;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKeyDown);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKeyUp);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onBlur);
    lastYield_ = Clock::now();
    lastPresent_ = lastYield_ - kFrameInterval;
    idleDeadline_ = lastYield_;
    presentIfDue();
    gzProgramStarted();
}

WebPlatform::~WebPlatform() {
    current_ = nullptr;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    // A program that ends right after a sweep (the game's exit) is heard to
    // its end, as on the desktop; a stalled node holds it up for a moment
    // at most.
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(2);
    bool sounded = false;
    while (speaker_->sounding() && Clock::now() < giveUp) {
        sounded = true;
        gzSleep(5);
    }
    if (sounded) {
        gzSleep(std::chrono::duration<double, std::milli>(speaker_->playOut()).count());
    }
    speaker_.reset();
    gzProgramEnded();
}

bool WebPlatform::keyDown(const BrowserKey& key) {
    const WebKeyboard::Outcome outcome = keyboard_.press(key);
    switch (outcome.command) {
        case WebCommand::ToggleFullscreen: gzPageCommand("fullscreen", ""); break;
        case WebCommand::Screenshot: takeScreenshot(); break;
        case WebCommand::None: break;
    }
    return outcome.consumed;
}

bool WebPlatform::keyUp(const BrowserKey& key) { return keyboard_.release(key).consumed; }

void WebPlatform::pageGoingAway() {
    pageGoingAway_ = true;
    saveBeforeEnd();
    pageGoingAway_ = false;
}

void WebPlatform::takeScreenshot() {
    // The page's own encoder writes the canvas, which holds the visible page
    // in the exact palette; downloads never overwrite, so only the name
    // needs to differ.
    presentedVersion_ = ~std::uint64_t{0};
    lastPresent_ = Clock::now() - kFrameInterval;
    presentIfDue();
    const std::string name =
        options_.title + "-shot" + (screenshots_ == 0 ? "" : "-" + std::to_string(screenshots_)) + ".png";
    ++screenshots_;
    gzPageCommand("screenshot", name.c_str());
}

void WebPlatform::presentIfDue() {
    const Clock::time_point now = Clock::now();
    if (screen_.visibleVersion() == presentedVersion_ || now - lastPresent_ < kFrameInterval) {
        return;
    }
    presentedVersion_ = screen_.visibleVersion();
    lastPresent_ = now;
    const Page& page = screen_.page(screen_.visiblePage());
    std::transform(page.begin(), page.end(), rgba_.begin(),
                   [](std::uint8_t colour) { return canvasPixel(kPalette[colour & 15]); });
    gzPresent(rgba_.data(), kScreenWidth, kScreenHeight);
}

void WebPlatform::yieldToBrowser(bool idle) {
    presentIfDue();
    gzYield(idle ? 1 : 0);
    lastYield_ = Clock::now();
}

void WebPlatform::poll() {
    if (Clock::now() - lastYield_ >= kYieldInterval) {
        yieldToBrowser(false);
    }
}

std::string WebPlatform::inkey() {
    std::string key = keyboard_.read();
    if (pacing_.keyRead(!key.empty())) {
        idle();
    } else {
        poll();
    }
    return key;
}

void WebPlatform::idle() {
    // Waiting polls are paced to a fixed average rate: one that comes before
    // its turn lets the browser idle until its next timer, and the polls
    // after a long wait return at once until they are back on pace.
    const Clock::time_point now = Clock::now();
    Clock::time_point next = idleDeadline_ + kIdleRead;
    if (next + kCatchUpLimit < now) {
        next = now;
    }
    idleDeadline_ = next;
    if (next > now) {
        yieldToBrowser(true);
    } else {
        poll();
    }
}

std::uint8_t WebPlatform::keyboardPort() {
    const std::uint8_t value = keyboard_.port();
    if (pacing_.portRead(value)) {
        idle();
    } else {
        poll();
    }
    return value;
}

bool WebPlatform::takeQuitRequest() {
    // A page has no window to close: leaving it ends the program outright.
    poll();
    return false;
}

void WebPlatform::sound(double frequencyHz, double durationTicks) {
    const Clock::time_point end = speaker_->queue(frequencyHz, durationTicks, Clock::now());
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
        presentIfDue();
        const double left = std::chrono::duration<double, std::milli>(end - now).count();
        // A timer may wake several milliseconds late; the last stretch is
        // waited out in short turns so the next tone of a sweep comes in
        // time to join on.
        if (left > 12) {
            gzSleep(left - 10);
        } else {
            gzYield(0);
        }
        lastYield_ = Clock::now();
    }
}

double WebPlatform::timer() {
    const double value = timeOfDaySeconds(std::chrono::system_clock::now());
    if (pacing_.clockRead(value)) {
        idle();
    } else {
        poll();
    }
    return value;
}

void WebPlatform::randomize(double seed) { chance_.randomize(seed); }

double WebPlatform::rnd() { return chance_.rnd(); }

std::unique_ptr<Platform> makeWebPlatform(const PlatformOptions& options) {
    return std::make_unique<WebPlatform>(options);
}

}  // namespace gz

extern "C" {

// The 256 glyphs of 14 row bytes each, so the page (and its tests) can read
// the text on the canvas back.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* gzorb_font() { return gz::kFont[0].data(); }

// The page is being hidden, closed or reloaded (see WebPlatform::pageGoingAway).
EMSCRIPTEN_KEEPALIVE void gzorb_page_hidden() {
    if (gz::WebPlatform::current_ != nullptr) {
        gz::WebPlatform::current_->pageGoingAway();
    }
}
}
