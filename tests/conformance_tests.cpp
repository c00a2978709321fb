// The platform contract (conformance/contract.h) held against the desktop's
// backends: the headless one, and the window on SDL's dummy video driver
// with its dummy and its disk audio drivers. Under Wine these are the
// Windows build's. The browser's are in tests/web/conformance.test.mjs.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "conformance/contract.h"
#include "host_environment.h"
#include "platform/cp437.h"
#include "platform/headless/headless.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/utf8.h"
#include "temp_dir.h"

namespace gz {
namespace {

using contract::Rig;

// UTF-8 as the code page 437 bytes a headless script would type.
std::string cp437Of(std::string_view utf8) {
    // Code points for which the table gives a negative number are left out without a replacement.
    // The two bytes C3 A9 become the single byte 82.
    std::string bytes;
    forEachCodePoint(utf8, [&](char32_t cp) {
        if (const int byte = cp437FromUnicode(cp); byte >= 0) {
            bytes += static_cast<char>(byte);
        }
    });
    return bytes;
}

// The headless backend driven by its controls, as its scripts drive it.
class HeadlessRig final : public Rig {
public:
    Platform& platform() override { return platform_; }
    void press(const PcKey& key, std::string_view typed, bool) override {
        // What the layout types takes precedence over the key's own text, which stands in for keys
        // such as Up that type nothing.
        const std::string text = typed.empty() ? std::string(key.text) : cp437Of(typed);
        // The buffer and the port are fed separately here: a key without any text still shows its
        // make code at the port. A repeat needs no special care, being just another entry and the
        // same make code again.
        if (!text.empty()) {
            platform_.pushKey(text);
        }
        platform_.pressScan(key.make);
    }
    void release(const PcKey& key) override { platform_.releaseScan(key.make); }
    void type(std::string_view utf8) override { platform_.typeText(cp437Of(utf8)); }
    // Makes the focus case skip itself, so the empty loseFocus below is not relied on.
    bool hasFocus() const override { return false; }
    bool typesHostKeys() const override { return false; }
    void loseFocus() override {}
    void close() override { platform_.requestQuit(); }
    void hide() override { platform_.setHidden(true); }
    void show() override { platform_.setHidden(false); }
    void endComing() override { platform_.warnOfEnd(); }
    // The platform's own time, which moves on only as the program uses the platform; the cases can
    // therefore ask for exact durations.
    double seconds() override { return platform_.elapsed(); }
    bool virtualClock() const override { return true; }

private:
    HeadlessPlatform platform_;
};

// The window driven by events in SDL's queue, as a window system sends them.
class SdlRig final : public Rig {
public:
    // The variables must be set before the platform is made, as SDL looks at them when it starts
    // its video and audio.
    SdlRig(const std::string& audioDriver, const test::TempDir& dir) {
        test::setEnv("SDL_VIDEODRIVER", "dummy");
        test::setEnv("SDL_AUDIODRIVER", audioDriver.c_str());
        // The disk audio driver writes its sound to a file; this puts that file in the test's own
        // directory.
        const std::string recording = dir.path() + "/speaker.raw";
        test::setEnv("SDL_DISKAUDIOFILE", recording.c_str());
        platform_ = std::make_unique<SdlPlatform>(PlatformOptions{});
    }
    ~SdlRig() override {
        // The platform goes first, while the variables it was started with still stand.
        platform_.reset();
        test::unsetEnv("SDL_DISKAUDIOFILE");
    }
    Platform& platform() override { return *platform_; }
    void press(const PcKey& key, std::string_view typed, bool repeat) override {
        pushKey(key, SDL_KEYDOWN, repeat);
        // SDL reports a key and the text it types as two events, so the character follows the key
        // press as one of its own.
        if (!typed.empty()) {
            type(typed);
        }
    }
    void release(const PcKey& key) override { pushKey(key, SDL_KEYUP, false); }
    void type(std::string_view utf8) override {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event has a fixed-size text field. The copy is cut to fit and ends in a NUL, so only
        // short texts arrive whole.
        SDL_strlcpy(e.text.text, std::string(utf8).c_str(), sizeof e.text.text);
        SDL_PushEvent(&e);
    }
    void loseFocus() override { pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); }
    void close() override { pushWindowEvent(SDL_WINDOWEVENT_CLOSE); }
    void hide() override { pushWindowEvent(SDL_WINDOWEVENT_HIDDEN); }
    void show() override { pushWindowEvent(SDL_WINDOWEVENT_SHOWN); }
    void endComing() override {
        SDL_Event e{};
        // SDL's word on mobile systems that the app is about to leave the foreground, after which
        // the system may end it.
        e.type = SDL_APP_WILLENTERBACKGROUND;
        SDL_PushEvent(&e);
    }
    double seconds() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

private:
    static void pushKey(const PcKey& key, Uint32 type, bool repeat) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        // SDL numbers its scancodes after the USB keyboard usages, so the usage can be cast
        // without a table.
        e.key.keysym.scancode = static_cast<SDL_Scancode>(contract::mainHostKey(key).usage);
        // The key symbol follows from the scancode under SDL's current layout, as it would in a
        // real event.
        e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
        SDL_PushEvent(&e);
    }
    static void pushWindowEvent(Uint8 which) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = which;
        SDL_PushEvent(&e);
    }

    std::unique_ptr<SdlPlatform> platform_;
};

// `check` points into the static table behind cases(), so a Param can be copied and kept freely.
struct Param {
    const char* backend;
    const contract::Case* check;
};

// GoogleTest finds this by its name and argument type, and prints it for a failing test instead of
// the raw bytes of the struct.
void PrintTo(const Param& param, std::ostream* out) { *out << param.backend << " " << param.check->name; }

std::vector<Param> everyBackendAndCase() {
    std::vector<Param> params;
    for (const char* backend : {"Headless", "SdlDummy", "SdlDisk"}) {
        for (const contract::Case& c : contract::cases()) {
            // `c` is a reference, so the address is that of the table's element and not of a loop
            // variable. Three backends with twelve cases give 36 tests.
            params.push_back({backend, &c});
        }
    }
    return params;
}

std::unique_ptr<Rig> rigFor(const std::string& backend, const test::TempDir& dir) {
    if (backend == "Headless") {
        return std::make_unique<HeadlessRig>();
    }
    // Any name other than "Headless" gets the window, and any but "SdlDisk" the dummy sound.
    return std::make_unique<SdlRig>(backend == "SdlDisk" ? "disk" : "dummy", dir);
}

class Contract : public testing::TestWithParam<Param> {};

TEST_P(Contract, Holds) {
    // Declared before the rig so that it is destroyed after it: the disk driver's file is closed
    // before its directory goes.
    const test::TempDir dir;
    std::unique_ptr<Rig> rig;
    try {
        rig = rigFor(GetParam().backend, dir);
    } catch (const std::runtime_error& e) {
        // A backend that cannot start on this machine skips the test instead of failing it.
        GTEST_SKIP() << e.what();
    }
    try {
        for (const contract::Failure& failure : contract::run(*GetParam().check, *rig)) {
            // Reports the place inside the contract case that noted the failure; this line would
            // be the same for all of them.
            ADD_FAILURE_AT(failure.file, failure.line) << failure.message;
        }
    } catch (const contract::NotApplicable& reason) {
        GTEST_SKIP() << reason.why;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBackend, Contract, testing::ValuesIn(everyBackendAndCase()),
                         [](const testing::TestParamInfo<Param>& info) {
                             // Gives names such as Headless_HeldKeysRepeatIntoTheBuffer, which can
                             // be picked with a test filter.
                             return std::string(info.param.backend) + "_" + info.param.check->name;
                         });

}  // namespace
}  // namespace gz
