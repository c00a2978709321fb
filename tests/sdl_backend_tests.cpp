// The window backend on SDL's dummy video and audio drivers: host events are
// pushed into SDL's queue and read back through the Platform interface.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host_environment.h"
#include "platform/picture_scaler.h"
#include "platform/png.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/sdl_keyboard.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_video.h"
#include "platform/speaker.h"
#include "platform/time_of_day.h"
#include "sdl_fixture.h"
#include "temp_dir.h"

namespace gz {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class SdlBackend : public testing::Test {
protected:
    // Starts the backend in a fresh current directory, or skips the test
    // when SDL cannot start here. SetUp starts one with the defaults.
    void start(PlatformOptions options = mutedOptions()) {
        test::setEnv("SDL_VIDEODRIVER", "dummy");
        test::setEnv("SDL_AUDIODRIVER", audioDriver_.c_str());
        // The dummy display never gives the window focus, without which
        // SDL holds back controller events.
        test::setEnv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
        static int serial = 0;
        dir_ = fs::temp_directory_path() / ("gzorb-sdl-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::create_directories(dir_);
        previous_ = fs::current_path();
        fs::current_path(dir_);
        try {
            platform_ = std::make_unique<SdlPlatform>(options);
        } catch (const std::runtime_error& e) {
            GTEST_SKIP() << e.what();
        }
    }
    // Closes the backend and removes its directory; a test may start again.
    void stop() {
        platform_.reset();
        if (!previous_.empty()) {
            fs::current_path(previous_);
            fs::remove_all(dir_);
            previous_.clear();
        }
    }
    void SetUp() override { start(); }
    // The audio driver the next start() uses.
    std::string audioDriver_ = "dummy";
    void TearDown() override { stop(); }
    static PlatformOptions mutedOptions() {
        PlatformOptions options;
        options.mute = true;
        return options;
    }
    // Starts the backend with sound on SDL's disk driver, which writes what
    // the audio thread renders, in real time, to a file in `out`: the
    // samples a listener would hear. False when there is no such driver.
    bool startRecordingSound(const test::TempDir& out) {
        stop();
        const std::string raw = out.path() + "/speaker.raw";
        test::setEnv("SDL_DISKAUDIOFILE", raw.c_str());
        audioDriver_ = "disk";
        PlatformOptions options = mutedOptions();
        options.mute = false;
        start(options);
        if (IsSkipped() || platform_->muted()) {
            test::unsetEnv("SDL_DISKAUDIOFILE");
            return false;
        }
        return true;
    }
    // Closes the recording backend and gives what it played.
    std::vector<std::int16_t> recordedSound(const test::TempDir& out) {
        platform_.reset();
        test::unsetEnv("SDL_DISKAUDIOFILE");
        const Bytes bytes = out.readBytes("speaker.raw");
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    static void pushKey(SDL_Scancode code, bool down, bool repeat = false, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    static void pushText(const std::string& utf8) { test::pushText(utf8.c_str()); }
    static void pushWindowEvent(Uint8 which) { test::pushWindowEvent(which); }
    std::vector<std::string> keys() { return test::waitingKeys(*platform_); }
    std::uint8_t port() {
        platform_->pumpEvents();
        return platform_->keyboardPort();
    }

    fs::path dir_;
    fs::path previous_;
    std::unique_ptr<SdlPlatform> platform_;
};

TEST_F(SdlBackend, KeysGiveTheirTextsOnceAndTheirScanCodes) {
    struct Case {
        SDL_Scancode code;
        Uint16 mod;
        const char* text;  // text input the host sends with the press, or null
        std::vector<std::string> expected;
        std::uint8_t make;
    };
    const std::vector<Case> cases = {
        {SDL_SCANCODE_RETURN, KMOD_NONE, nullptr, {"\r"}, 28},
        {SDL_SCANCODE_KP_ENTER, KMOD_NONE, nullptr, {"\r"}, 28},
        {SDL_SCANCODE_ESCAPE, KMOD_NONE, nullptr, {"\x1b"}, 1},
        {SDL_SCANCODE_BACKSPACE, KMOD_NONE, nullptr, {"\b"}, 14},
        {SDL_SCANCODE_TAB, KMOD_NONE, nullptr, {"\t"}, 15},
        {SDL_SCANCODE_UP, KMOD_NONE, nullptr, {"\0H"s}, 72},
        {SDL_SCANCODE_DOWN, KMOD_NONE, nullptr, {"\0P"s}, 80},
        {SDL_SCANCODE_LEFT, KMOD_NONE, nullptr, {"\0K"s}, 75},
        {SDL_SCANCODE_RIGHT, KMOD_NONE, nullptr, {"\0M"s}, 77},
        {SDL_SCANCODE_F1, KMOD_NONE, nullptr, {"\0;"s}, 59},
        {SDL_SCANCODE_F2, KMOD_NONE, nullptr, {"\0<"s}, 60},
        {SDL_SCANCODE_F10, KMOD_NONE, nullptr, {"\0D"s}, 68},
        {SDL_SCANCODE_HOME, KMOD_NONE, nullptr, {"\0G"s}, 71},
        {SDL_SCANCODE_END, KMOD_NONE, nullptr, {"\0O"s}, 79},
        {SDL_SCANCODE_PAGEUP, KMOD_NONE, nullptr, {"\0I"s}, 73},
        {SDL_SCANCODE_PAGEDOWN, KMOD_NONE, nullptr, {"\0Q"s}, 81},
        {SDL_SCANCODE_INSERT, KMOD_NONE, nullptr, {"\0R"s}, 82},
        {SDL_SCANCODE_DELETE, KMOD_NONE, nullptr, {"\0S"s}, 83},
        {SDL_SCANCODE_KP_4, KMOD_NONE, nullptr, {"\0K"s}, 75},
        // Printable keys come through text input only, in the layout's
        // character, as code page 437 bytes.
        {SDL_SCANCODE_A, KMOD_NONE, "a", {"a"}, 30},
        {SDL_SCANCODE_Z, KMOD_SHIFT, "Y", {"Y"}, 44},
        {SDL_SCANCODE_1, KMOD_SHIFT, "!", {"!"}, 2},
        {SDL_SCANCODE_SPACE, KMOD_NONE, " ", {" "}, 57},
        {SDL_SCANCODE_COMMA, KMOD_SHIFT, "<", {"<"}, 51},
        {SDL_SCANCODE_KP_4, KMOD_NUM, "4", {"4"}, 75},
        {SDL_SCANCODE_APOSTROPHE, KMOD_NONE, "\xc3\xa9", {"\x82"}, 40},
        {SDL_SCANCODE_E, KMOD_RALT, "\xe2\x82\xac", {}, 18},
        {SDL_SCANCODE_LSHIFT, KMOD_NONE, nullptr, {}, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.code));
        pushKey(c.code, true, false, c.mod);
        if (c.text != nullptr) {
            pushText(c.text);
        }
        EXPECT_EQ(keys(), c.expected);
        EXPECT_EQ(port(), c.make);
        pushKey(c.code, false, false, c.mod);
        EXPECT_EQ(port(), c.make + 128);
        EXPECT_TRUE(keys().empty());
    }
}

TEST_F(SdlBackend, HoldingRepeatsAndLosingFocusReleases) {
    pushKey(SDL_SCANCODE_RIGHT, true);
    pushKey(SDL_SCANCODE_RIGHT, true, true);
    pushKey(SDL_SCANCODE_RIGHT, true, true);
    EXPECT_EQ(keys(), (std::vector<std::string>(3, "\0M"s)));
    EXPECT_EQ(port(), 77);
    // The release never arrives: the window lost focus while the key was
    // down. The game must not see the arrow held any longer.
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(port(), 77 + 128);
    // Focus loss after a release leaves that release showing.
    pushKey(SDL_SCANCODE_DOWN, true);
    pushKey(SDL_SCANCODE_DOWN, false);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(port(), 80 + 128);
}

// A controller plugged in through SDL's virtual joystick, with every
// standard button and axis, unplugged when it goes out of scope.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.name = "virtual pad";
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        if (index_ >= 0) {
            joystick_ = SDL_JoystickOpen(index_);
        }
    }
    ~VirtualPad() { unplug(); }
    bool plugged() const { return joystick_ != nullptr; }
    void unplug() {
        if (joystick_ != nullptr) {
            SDL_JoystickClose(joystick_);
            SDL_JoystickDetachVirtual(index_);
            joystick_ = nullptr;
        }
    }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    void axis(SDL_GameControllerAxis a, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, a, value); }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

TEST_F(SdlBackend, ControllerButtonsAreKeysOfTheSameKeyboard) {
    VirtualPad pad;
    ASSERT_TRUE(pad.plugged()) << SDL_GetError();
    platform_->pumpEvents();
    ASSERT_EQ(platform_->gamepadsConnected(), 1u);
    struct Case {
        SDL_GameControllerButton button;
        std::vector<std::string> expected;
        std::uint8_t make;
    };
    const std::vector<Case> cases = {
        {SDL_CONTROLLER_BUTTON_A, {"\r"}, 28},
        {SDL_CONTROLLER_BUTTON_B, {"\x1b"}, 1},
        {SDL_CONTROLLER_BUTTON_X, {" "}, 57},
        {SDL_CONTROLLER_BUTTON_Y, {"Y"}, 21},
        {SDL_CONTROLLER_BUTTON_BACK, {"N"}, 49},
        {SDL_CONTROLLER_BUTTON_START, {"P"}, 25},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {","}, 51},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {"."}, 52},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, {"\0H"s}, 72},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {"\0P"s}, 80},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {"\0K"s}, 75},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {"\0M"s}, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
        pad.button(c.button, true);
        EXPECT_EQ(keys(), c.expected);
        EXPECT_EQ(port(), c.make);
        pad.button(c.button, false);
        EXPECT_EQ(port(), c.make + 128);
        EXPECT_TRUE(keys().empty());
    }
    // A button that stands for no key leaves buffer and port alone.
    pad.button(SDL_CONTROLLER_BUTTON_GUIDE, true);
    pad.button(SDL_CONTROLLER_BUTTON_GUIDE, false);
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(port(), 77 + 128);

    // The stick is the arrows too; pulling the pad out while it is held
    // lets go, and a pad plugged in later is heard at once.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32767);
    EXPECT_EQ(keys(), (std::vector<std::string>{"\0H"s}));
    EXPECT_EQ(port(), 72);
    pad.unplug();
    EXPECT_EQ(port(), 72 + 128);
    EXPECT_EQ(platform_->gamepadsConnected(), 0u);
    VirtualPad again;
    ASSERT_TRUE(again.plugged()) << SDL_GetError();
    platform_->pumpEvents();
    again.button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(keys(), (std::vector<std::string>{"\r"}));
    EXPECT_EQ(platform_->gamepadsConnected(), 1u);
}

// Held directions, fed event by event on a clock of the test's own.
class HeldDirections : public testing::Test {
protected:
    using Clock = HostGamepads::Clock;
    void dpad(SDL_GameControllerButton b, bool down, SDL_JoystickID pad = 0) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = pad;
        e.cbutton.button = static_cast<Uint8>(b);
        pads_.handle(e, now_);
    }
    void stick(SDL_GameControllerAxis a, Sint16 value, SDL_JoystickID pad = 0) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = pad;
        e.caxis.axis = static_cast<Uint8>(a);
        e.caxis.value = value;
        pads_.handle(e, now_);
    }
    // Lets time pass, checking for repeats every millisecond, and returns
    // the keys that arrived.
    std::vector<std::string> wait(Clock::duration d) {
        for (const Clock::time_point end = now_ + d; now_ < end;) {
            now_ += std::chrono::milliseconds(1);
            pads_.repeat(now_);
        }
        std::vector<std::string> texts;
        for (std::string k = keyboard_.read(); !k.empty(); k = keyboard_.read()) {
            texts.push_back(k);
        }
        return texts;
    }
    static std::vector<std::string> times(int n, const std::string& key) { return std::vector<std::string>(n, key); }

    HostKeyboard keyboard_;
    HostGamepads pads_{keyboard_};
    Clock::time_point now_{};
};

TEST_F(HeldDirections, RepeatLikeTheTypematicUntilLetGo) {
    using std::chrono::milliseconds;
    dpad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    EXPECT_EQ(wait(milliseconds(499)), times(1, "\0M"s));
    // 500 ms, then one every 91.7 ms: at 500, 592, 684, 775 and 867.
    EXPECT_EQ(wait(milliseconds(400)), times(5, "\0M"s));
    EXPECT_EQ(keyboard_.port(), 77);
    // Another key typed in between shows in the port; the repeat shows the
    // arrow again, as the PC's typematic did.
    keyboard_.press("", 30);
    EXPECT_EQ(wait(milliseconds(92)), times(1, "\0M"s));
    EXPECT_EQ(keyboard_.port(), 77);
    dpad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    EXPECT_EQ(keyboard_.port(), 77 + 128);
    EXPECT_TRUE(wait(milliseconds(1000)).empty());

    // Only the direction pressed last repeats; letting go of it stops the
    // repeat though the other is still held, and the other's release still
    // shows.
    dpad(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    dpad(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    EXPECT_EQ(wait(milliseconds(550)), (std::vector<std::string>{"\0P"s, "\0K"s, "\0K"s}));
    dpad(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    EXPECT_TRUE(wait(milliseconds(600)).empty());
    dpad(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    EXPECT_EQ(keyboard_.port(), 80 + 128);

    // Losing focus forgets the held direction: no repeat goes on.
    dpad(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    pads_.handle(focus, now_);
    keyboard_.handle(focus);
    EXPECT_EQ(wait(milliseconds(600)), times(1, "\0H"s));
    EXPECT_EQ(keyboard_.port(), 72 + 128);
}

TEST_F(HeldDirections, DpadAndSticksOfEveryPadHoldTogether) {
    using std::chrono::milliseconds;
    // Half-way is not yet a press; past it is, and the stick lets go only
    // well back towards the middle.
    stick(SDL_CONTROLLER_AXIS_LEFTX, -15000);
    EXPECT_TRUE(wait(milliseconds(1)).empty());
    stick(SDL_CONTROLLER_AXIS_LEFTX, -20000);
    EXPECT_EQ(wait(milliseconds(1)), times(1, "\0K"s));
    stick(SDL_CONTROLLER_AXIS_LEFTX, -9000);
    EXPECT_EQ(keyboard_.port(), 75);
    stick(SDL_CONTROLLER_AXIS_LEFTX, -7000);
    EXPECT_EQ(keyboard_.port(), 75 + 128);
    // Other axes are not directions.
    stick(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    stick(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    EXPECT_TRUE(wait(milliseconds(1)).empty());

    // One direction held by the stick, the d-pad and a second pad is one
    // held key: pressed once, released when the last lets go.
    stick(SDL_CONTROLLER_AXIS_LEFTY, 32767);
    dpad(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    dpad(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true, 1);
    EXPECT_EQ(wait(milliseconds(100)), times(1, "\0P"s));
    stick(SDL_CONTROLLER_AXIS_LEFTY, 0);
    dpad(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    EXPECT_EQ(keyboard_.port(), 80);
    dpad(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false, 1);
    EXPECT_EQ(keyboard_.port(), 80 + 128);
}

TEST_F(SdlBackend, FullBufferDropsFurtherKeys) {
    for (int i = 0; i < 16; ++i) {
        pushText(std::string(1, static_cast<char>('a' + i)));
    }
    const std::vector<std::string> got = keys();
    ASSERT_EQ(got.size(), 15u);
    EXPECT_EQ(got.front(), "a");
    EXPECT_EQ(got.back(), "o");
}

TEST_F(SdlBackend, WindowKeysAreNotThePrograms) {
    pushKey(SDL_SCANCODE_X, true);
    const std::uint8_t before = port();
    // Alt+Enter, held long enough to repeat, with Alt let go before Enter.
    pushKey(SDL_SCANCODE_RETURN, true, false, KMOD_LALT);
    pushKey(SDL_SCANCODE_RETURN, true, true, KMOD_LALT);
    pushKey(SDL_SCANCODE_RETURN, false, false, KMOD_NONE);
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(port(), before);
    EXPECT_TRUE(platform_->fullscreen());
    pushKey(SDL_SCANCODE_F11, true);
    pushKey(SDL_SCANCODE_F11, false);
    EXPECT_TRUE(keys().empty());
    EXPECT_FALSE(platform_->fullscreen());
    EXPECT_EQ(port(), before);
}

TEST_F(SdlBackend, ScreenshotIsTheVisiblePageAndNeverOverwrites) {
    Screen& screen = platform_->screen();
    screen.setActivePage(1);
    screen.fillBox(10, 10, 200, 100, 12);
    screen.printAt(20, 3, "SHOT");
    screen.setVisiblePage(1);
    screen.setActivePage(0);
    screen.fillBox(0, 0, 639, 349, 9);  // the hidden page must not be taken
    const Page first = screen.page(1);
    testing::internal::CaptureStderr();
    pushKey(SDL_SCANCODE_F12, true);
    pushKey(SDL_SCANCODE_F12, false);
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gzorb: screenshot " + (fs::current_path() / "gzorb-shot-1.png").string() + "\n")
        << "the message names the whole path, with the system's one kind of separator";

    screen.setActivePage(1);
    screen.line(0, 349, 639, 0, 14);
    const Page second = screen.page(1);
    pushKey(SDL_SCANCODE_F12, true);
    pushKey(SDL_SCANCODE_F12, false);
    platform_->pumpEvents();

    const std::optional<Page> one = readPagePng("gzorb-shot-1.png");
    const std::optional<Page> two = readPagePng("gzorb-shot-2.png");
    ASSERT_TRUE(one.has_value());
    ASSERT_TRUE(two.has_value());
    EXPECT_TRUE(*one == first);
    EXPECT_TRUE(*two == second);
    EXPECT_FALSE(first == second);
}

TEST_F(SdlBackend, ClosingTheWindowEndsTheProgramUnlessTaken) {
    for (bool closeEvent : {false, true}) {
        SCOPED_TRACE(closeEvent ? "window close" : "quit");
        auto requestEnd = [&] {
            if (closeEvent) {
                pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
            } else {
                SDL_Event e{};
                e.type = SDL_QUIT;
                SDL_PushEvent(&e);
            }
            platform_->pumpEvents();
        };
        requestEnd();
        EXPECT_TRUE(platform_->takeQuitRequest());
        EXPECT_FALSE(platform_->takeQuitRequest());
        EXPECT_NO_THROW(platform_->inkey());
        requestEnd();
        EXPECT_THROW(platform_->inkey(), ProgramEnd);
        EXPECT_THROW(platform_->inkey(), ProgramEnd);
        platform_->takeQuitRequest();
    }
}

TEST_F(SdlBackend, WindowSizeFollowsScaleAndAspect) {
    struct Case {
        int scale;
        bool aspect;
        int width;
        int height;
    };
    // The dummy driver shows nothing, so its 1024x768 desktop limits
    // nothing.
    for (Case c : {Case{1, false, 640, 350}, Case{2, true, 1280, 960}, Case{1, true, 640, 480}}) {
        PlatformOptions options = mutedOptions();
        options.scale = c.scale;
        options.aspect = c.aspect;
        stop();
        start(options);
        if (IsSkipped()) {
            return;
        }
        EXPECT_EQ(platform_->clientWidth(), c.width) << c.scale;
        EXPECT_EQ(platform_->clientHeight(), c.height) << c.scale;
    }
}

TEST_F(SdlBackend, WindowCannotShrinkPastReadableText) {
    // The backend's one window: SDL numbers windows from 1.
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 1000 && window == nullptr; ++id) {
        window = SDL_GetWindowFromID(id);
    }
    ASSERT_NE(window, nullptr);
    int width = 0;
    int height = 0;
    SDL_GetWindowMinimumSize(window, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    SDL_SetWindowSize(window, 100, 80);
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_GE(width, 320);
    EXPECT_GE(height, 240);
}

TEST(SdlWindowSize, LargestWholeMultipleThatFitsAndLetterbox) {
    struct Case {
        bool aspect;
        int desktopWidth;
        int desktopHeight;
        int width;
        int height;
    };
    for (Case c :
         {Case{true, 1920, 1080, 1280, 960}, Case{false, 1920, 1080, 1280, 700}, Case{true, 3840, 2160, 2560, 1920},
          Case{true, 1024, 768, 640, 480}, Case{true, 656, 400, 448, 336}}) {
        const SDL_Point size = windowSizeFor(0, c.aspect, c.desktopWidth, c.desktopHeight);
        EXPECT_EQ(size.x, c.width) << c.desktopWidth << "x" << c.desktopHeight;
        EXPECT_EQ(size.y, c.height) << c.desktopWidth << "x" << c.desktopHeight;
    }
    struct Fit {
        int scale;
        bool aspect;
        int desktopWidth;
        int desktopHeight;
        int fitting;
    };
    for (Fit f : {Fit{2, true, 1920, 1080, 2}, Fit{3, true, 1920, 1080, 2}, Fit{3, false, 1920, 1080, 2},
                  Fit{16, false, 3840, 2160, 5}, Fit{4, true, 640, 480, 1}}) {
        EXPECT_EQ(fittingScale(f.scale, f.aspect, f.desktopWidth, f.desktopHeight), f.fitting)
            << f.scale << " on " << f.desktopWidth << "x" << f.desktopHeight;
    }
    const SDL_Rect wide = letterbox(1920, 1080, true);
    EXPECT_EQ(wide.x, 240);
    EXPECT_EQ(wide.y, 0);
    EXPECT_EQ(wide.w, 1440);
    EXPECT_EQ(wide.h, 1080);
    const SDL_Rect tall = letterbox(640, 1000, false);
    EXPECT_EQ(tall.w, 640);
    EXPECT_EQ(tall.h, 350);
    EXPECT_EQ(tall.y, 325);
}

TEST(SdlWindowSize, SharpMultiplesCoverTheTargetWithinTheTextureLimit) {
    struct Case {
        SDL_Point target;
        SDL_Point maxTexture;
        SDL_Point multiples;
    };
    for (Case c : {Case{{1440, 1080}, {0, 0}, {3, 4}}, Case{{1280, 700}, {0, 0}, {2, 2}},
                   Case{{1440, 1080}, {2048, 2048}, {3, 4}}, Case{{1440, 1080}, {1300, 1000}, {2, 2}},
                   Case{{300, 200}, {0, 0}, {1, 1}}, Case{{1440, 1080}, {500, 300}, {1, 1}}}) {
        const SDL_Point n = sharpMultiples(c.target, c.maxTexture);
        EXPECT_EQ(n.x, c.multiples.x) << c.target.x << " limit " << c.maxTexture.x;
        EXPECT_EQ(n.y, c.multiples.y) << c.target.y << " limit " << c.maxTexture.y;
    }
}

// The window's picture on SDL's dummy display, drawn into the window by
// this program's scaler or by SDL's software renderer, and read back.
class SdlPicture : public testing::Test {
protected:
    void SetUp() override {
        test::setEnv("SDL_VIDEODRIVER", "dummy");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            GTEST_SKIP() << SDL_GetError();
        }
    }
    void TearDown() override { SDL_Quit(); }

    // One line of the frame across the picture, as grey levels: a row
    // through the middle when `alongX`, else a column.
    static std::vector<int> line(const Frame& frame, const SDL_Rect& target, bool alongX) {
        std::vector<int> levels;
        if (alongX) {
            const int y = target.y + target.h / 2;
            for (int x = target.x; x < target.x + target.w; ++x) {
                levels.push_back((frame.pixels[y * frame.width + x] >> 16) & 0xFF);
            }
        } else {
            const int x = target.x + target.w / 2;
            for (int y = target.y; y < target.y + target.h; ++y) {
                levels.push_back((frame.pixels[y * frame.width + x] >> 16) & 0xFF);
            }
        }
        return levels;
    }

    struct Edges {
        std::vector<double> at;  // where each change between black and white lies, in output pixels
        int longestBlend = 0;    // most neighbouring pixels neither black nor white
    };
    // Reads the edges of black and white stripes off a line: a grey pixel
    // between them places the edge inside it by how much of each it holds.
    static Edges edgesOf(const std::vector<int>& levels) {
        Edges edges;
        bool white = levels.front() > 127;
        int blend = 0;
        double covered = 0;  // of the current blend, the part in the new colour
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const int v = levels[i];
            if (v != 0 && v != 255) {
                ++blend;
                covered += white ? (255 - v) / 255.0 : v / 255.0;
                edges.longestBlend = std::max(edges.longestBlend, blend);
                continue;
            }
            if ((v == 255) != white) {
                edges.at.push_back(static_cast<double>(i) - covered);
                white = !white;
            }
            blend = 0;
            covered = 0;
        }
        return edges;
    }
};

TEST_F(SdlPicture, SharpFilterGivesEveryPixelTheSameSizeWithOneBlendedEdge) {
    struct Case {
        ScaleFilter filter;
        bool aspect;
        int width;
        int height;
        bool sharp;  // pixels of equal size with edges at most one pixel soft
    };
    const std::vector<Case> cases = {
        // 2 times wide and 2.74 times tall, as the default window is.
        {ScaleFilter::Sharp, true, 1280, 960, true},    {ScaleFilter::Sharp, true, 1920, 1080, true},
        {ScaleFilter::Sharp, false, 1500, 900, true},   {ScaleFilter::Sharp, false, 1280, 700, true},
        {ScaleFilter::Nearest, true, 1280, 960, false}, {ScaleFilter::Linear, true, 1280, 960, false},
    };
    for (const bool byRenderer : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " filter " +
                         std::to_string(static_cast<int>(c.filter)) + (byRenderer ? " renderer" : " scaler"));
            PlatformOptions options;
            options.filter = c.filter;
            options.aspect = c.aspect;
            options.scale = 1;
            // A renderer named by the user is kept even where it draws with the
            // processor.
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, byRenderer ? "software" : nullptr);
            SdlVideo video(options);
            ASSERT_EQ(video.drawsOnWindowSurface(), !byRenderer);
            SDL_SetWindowSize(video.window(), c.width, c.height);
            const SDL_Rect target = letterbox(c.width, c.height, c.aspect);
            bool sharp = true;
            for (bool alongX : {true, false}) {
                Page stripes{};
                for (int y = 0; y < kScreenHeight; ++y) {
                    for (int x = 0; x < kScreenWidth; ++x) {
                        stripes[y * kScreenWidth + x] = ((alongX ? x : y) % 2) != 0 ? 15 : 0;
                    }
                }
                const Frame frame = video.capture(stripes);
                ASSERT_EQ(frame.width, c.width);
                ASSERT_EQ(frame.height, c.height);
                const Edges edges = edgesOf(line(frame, target, alongX));
                const int pixels = alongX ? kScreenWidth : kScreenHeight;
                if (edges.at.size() != static_cast<std::size_t>(pixels - 1)) {
                    sharp = false;  // blurred beyond telling one pixel from the next
                    continue;
                }
                // Every pixel the same size: each edge where equal blocks put it.
                const double size = static_cast<double>(alongX ? target.w : target.h) / pixels;
                double worst = 0;
                for (int i = 1; i < pixels; ++i) {
                    worst = std::max(worst, std::abs(edges.at[i - 1] - i * size));
                }
                sharp = sharp && worst <= 0.2 && edges.longestBlend <= 1;
            }
            EXPECT_EQ(sharp, c.sharp);
        }
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
}

// What a window system shows is only what was handed to it: every pixel
// that changed must lie inside a rectangle handed over, or the window keeps
// a stale picture there.
TEST_F(SdlPicture, EveryChangedPixelIsHandedToTheWindowSystem) {
    struct Case {
        ScaleFilter filter;
        bool aspect;
        int width;
        int height;
    };
    const std::vector<Case> cases = {
        {ScaleFilter::Sharp, true, 1280, 960},
        {ScaleFilter::Sharp, false, 1500, 900},
        {ScaleFilter::Nearest, true, 1280, 960},
        {ScaleFilter::Linear, true, 1000, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " filter " +
                     std::to_string(static_cast<int>(c.filter)));
        PlatformOptions options;
        options.filter = c.filter;
        options.aspect = c.aspect;
        options.scale = 1;
        SdlVideo video(options);
        ASSERT_TRUE(video.drawsOnWindowSurface());
        SDL_SetWindowSize(video.window(), c.width, c.height);
        const SDL_Rect target = letterbox(c.width, c.height, c.aspect);

        // Still pictures beside a window whose text moves up a row at a
        // time, as the credits roll's do.
        std::mt19937 random(5);
        Page page{};
        for (auto& pixel : page) {
            pixel = static_cast<std::uint8_t>(random() % 3 == 0 ? random() % 16 : 0);
        }
        std::vector<std::uint32_t> seen;
        const auto show = [&](bool wholeWindow) {
            video.present(page, wholeWindow);
            SDL_Surface* surface = SDL_GetWindowSurface(video.window());
            ASSERT_NE(surface, nullptr);
            ASSERT_EQ(surface->format->BytesPerPixel, 4);
            seen.resize(static_cast<std::size_t>(surface->w) * surface->h);
            for (const SDL_Rect& r : video.handedOver()) {
                for (int y = r.y; y < r.y + r.h; ++y) {
                    const auto* row = reinterpret_cast<const std::uint32_t*>(
                        static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch);
                    std::copy(row + r.x, row + r.x + r.w, seen.begin() + y * surface->w + r.x);
                }
            }
            std::vector<std::uint32_t> picture(static_cast<std::size_t>(target.w) * target.h);
            PictureScaler(target.w, target.h, c.filter).draw(page, picture.data(), target.w * 4);
            for (int y = 0; y < surface->h; ++y) {
                for (int x = 0; x < surface->w; ++x) {
                    const bool inside =
                        x >= target.x && x < target.x + target.w && y >= target.y && y < target.y + target.h;
                    const std::uint32_t want =
                        inside ? picture[(y - target.y) * target.w + (x - target.x)] & 0xFFFFFF : 0;
                    ASSERT_EQ(seen[y * surface->w + x] & 0xFFFFFF, want) << "at " << x << "," << y;
                }
            }
        };
        show(true);
        // One pixel at each corner and edge of the page and inside it.
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{
                 {0, 0}, {639, 0}, {0, 349}, {639, 349}, {320, 0}, {0, 175}, {639, 175}, {320, 349}, {321, 176}}) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            page[y * kScreenWidth + x] ^= 9;
            show(false);
        }
        for (int step = 0; step < 6; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            for (int y = 84; y < 300; ++y) {
                std::copy_n(page.begin() + (y + 1) * kScreenWidth + 150, 300, page.begin() + y * kScreenWidth + 150);
            }
            for (int x = 150; x < 450; ++x) {
                page[300 * kScreenWidth + x] = static_cast<std::uint8_t>(x % 7 == step ? 15 : 0);
            }
            show(false);
        }
    }
}

TEST_F(SdlBackend, ChangedPagesArePresentedAtMostOncePerRefresh) {
    Screen& screen = platform_->screen();
    const std::uint64_t before = platform_->presentedFrames();
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i) {
        screen.setPixel(i, 0, 15);
        platform_->pumpEvents();
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const std::uint64_t frames = platform_->presentedFrames() - before;
    // The dummy display reports no refresh rate; the backend then assumes 60 Hz.
    EXPECT_LE(static_cast<double>(frames), elapsed * 60 + 1);
    // The last change still gets shown once a refresh has passed.
    SDL_Delay(20);
    const std::uint64_t settled = platform_->presentedFrames();
    platform_->pumpEvents();
    EXPECT_EQ(platform_->presentedFrames(), settled + 1);
    platform_->pumpEvents();
    EXPECT_EQ(platform_->presentedFrames(), settled + 1);
}

TEST_F(SdlBackend, DrawingTheSamePixelsAgainPresentsNothing) {
    // Scaled by this program into the window, and drawn by a renderer.
    for (const bool byRenderer : {false, true}) {
        SCOPED_TRACE(byRenderer ? "renderer" : "scaler");
        if (byRenderer) {
            stop();
            test::setEnv("SDL_RENDER_DRIVER", "software");
            start();
            test::unsetEnv("SDL_RENDER_DRIVER");
        }
        Screen& screen = platform_->screen();
        auto framesAfterARefresh = [&] {
            SDL_Delay(20);
            platform_->pumpEvents();
            return platform_->presentedFrames();
        };
        screen.printAt(12, 50, "NAME.GZB ");
        const std::uint64_t shown = framesAfterARefresh();
        // A name line reprinted as it was, on every pass of a loop.
        for (int i = 0; i < 3; ++i) {
            screen.printAt(12, 50, "NAME.GZB ");
            EXPECT_EQ(framesAfterARefresh(), shown);
        }
        screen.printAt(12, 50, "NAME_GZB ");
        EXPECT_EQ(framesAfterARefresh(), shown + 1);
        // The window asking to be drawn again is shown whatever the pixels.
        pushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
        EXPECT_EQ(framesAfterARefresh(), shown + 2);
        // Back to what was shown before: that is a change too.
        screen.printAt(12, 50, "NAME.GZB ");
        EXPECT_EQ(framesAfterARefresh(), shown + 3);
    }
}

TEST_F(SdlBackend, QueuedSoundIsPlayedOutBeforeTheBackendCloses) {
    const test::TempDir out;
    if (!startRecordingSound(out)) {
        GTEST_SKIP() << "no disk audio driver";
    }
    // The downward sweep the game plays as it leaves: 48 tones of 0.1 tick.
    for (int f = 1000; f >= 50; f -= 20) {
        platform_->sound(f, 0.1);
    }
    const std::vector<std::int16_t> samples = recordedSound(out);
    const auto sounding = [](std::int16_t v) { return v != 0; };
    const auto first = std::find_if(samples.begin(), samples.end(), sounding);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), sounding);
    ASSERT_NE(first, samples.end());
    // A loaded host may call a tone late enough to open a new run; the pause
    // between runs, however short, is silence of its own and not part of
    // what is heard. A sounding tone is never silent for more than the one
    // sample its fade starts from.
    constexpr std::ptrdiff_t kPauseSamples = 4;
    std::ptrdiff_t heardSamples = last.base() - first;
    int pauses = 0;
    for (auto it = first; it != last.base();) {
        const auto silenceEnd = std::find_if(it, last.base(), sounding);
        if (silenceEnd - it >= kPauseSamples) {
            heardSamples -= silenceEnd - it;
            ++pauses;
        }
        it = std::find_if_not(silenceEnd, last.base(), sounding);
    }
    const double heardSeconds = static_cast<double>(heardSamples) / SpeakerSynth::kDefaultSampleRate;
    // The fades lie inside the tones, so all of the sweep is there, within
    // a sample or two at the ends of each run (a run starts and ends on a
    // whole sample).
    const double sampleSeconds = 1.0 / SpeakerSynth::kDefaultSampleRate;
    EXPECT_NEAR(heardSeconds, 4.8 * kTickSeconds, 0.0005 + 2 * sampleSeconds * pauses) << pauses << " pauses";
}

// Tones a second apart, as a game's falls click, keep the device open;
// silent for a while, it closes so the sound server can rest; the next
// tone opens it again and is heard whole, fading in from silence.
TEST_F(SdlBackend, ASilentDeviceRestsAndTheNextToneIsHeardWhole) {
    const test::TempDir out;
    if (!startRecordingSound(out)) {
        GTEST_SKIP() << "no disk audio driver";
    }
    // The program waits at a screen, reading the keyboard.
    const auto waitFor = [&](std::chrono::steady_clock::duration wait) {
        const auto until = std::chrono::steady_clock::now() + wait;
        while (!platform_->soundResting() && std::chrono::steady_clock::now() < until) {
            platform_->inkey();
        }
    };
    for (int fall = 0; fall < 2; ++fall) {
        platform_->sound(100, 0.2);
        waitFor(std::chrono::seconds(1));
        EXPECT_FALSE(platform_->soundResting()) << "after fall " << fall;
    }
    EXPECT_EQ(platform_->soundDeviceOpens(), 1);
    waitFor(SdlSpeaker::kRestAfter + std::chrono::milliseconds(800));
    ASSERT_TRUE(platform_->soundResting());
    // The disk driver starts its file afresh when the device opens again.
    platform_->sound(1000, 2);
    EXPECT_FALSE(platform_->soundResting());
    const std::vector<std::int16_t> samples = recordedSound(out);
    const auto sounding = [](std::int16_t v) { return v != 0; };
    const auto first = std::find_if(samples.begin(), samples.end(), sounding);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), sounding);
    ASSERT_NE(first, samples.end());
    EXPECT_NEAR(static_cast<double>(last.base() - first) / SpeakerSynth::kDefaultSampleRate, 2 * kTickSeconds, 0.0005);
    // A click would be a first sample far from silence.
    EXPECT_LT(std::abs(*first), SpeakerSynth::kAmplitude / 10);
}

TEST_F(SdlBackend, TonesTakeTheirDurationMutedOrNot) {
    for (bool mute : {true, false}) {
        PlatformOptions options = mutedOptions();
        options.mute = mute;
        stop();
        start(options);
        if (IsSkipped()) {
            return;
        }
        const auto begin = std::chrono::steady_clock::now();
        platform_->sound(440, 1);
        for (int i = 0; i < 20; ++i) {
            platform_->sound(200 + 50 * i, 0.1);
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        EXPECT_GE(elapsed, 3 * kTickSeconds) << (mute ? "muted" : "dummy device");
        EXPECT_LT(elapsed, 3 * kTickSeconds + 1.0) << (mute ? "muted" : "dummy device");
    }
}

TEST(SdlClock, TimeOfDayInWholeTicksWrappingAtMidnight) {
    std::time_t now = std::time(nullptr);
    std::tm day = *std::localtime(&now);
    auto at = [&](int hour, int minute, int second, int milliseconds) {
        std::tm t = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        t.tm_isdst = -1;
        return std::chrono::system_clock::from_time_t(std::mktime(&t)) + std::chrono::milliseconds(milliseconds);
    };
    // 10:00:00.030 falls in tick 655434.99...: the clock shows that tick's start.
    EXPECT_DOUBLE_EQ(timeOfDaySeconds(at(10, 0, 0, 30)), 655434 * kTickSeconds);
    EXPECT_DOUBLE_EQ(timeOfDaySeconds(at(0, 0, 0, 50)), 0.0);
    EXPECT_DOUBLE_EQ(timeOfDaySeconds(at(0, 0, 0, 60)), kTickSeconds);
    // 0x1800B0 ticks are 0.15 s short of a day: the count wraps that much
    // before midnight and runs on from 0, as the PC's did.
    EXPECT_DOUBLE_EQ(timeOfDaySeconds(at(23, 59, 59, 840)), (kTicksPerDay - 1) * kTickSeconds);
    EXPECT_DOUBLE_EQ(timeOfDaySeconds(at(23, 59, 59, 900)), 0.0);
    EXPECT_DOUBLE_EQ(timeOfDaySeconds(at(23, 59, 59, 990)), 2 * kTickSeconds);
}

}  // namespace
}  // namespace gz
