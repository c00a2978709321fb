// Game controllers through a key map in the window: the standard layout's
// inputs rebound (a trigger held as a direction, a d-pad button as a key
// that does not repeat), and a controller SDL knows no layout for, read
// through the joystick API, typing only what the map binds.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host_environment.h"
#include "platform/input_map.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/sdl_keyboard.h"
#include "platform/sdl/sdl_platform.h"
#include "sdl_fixture.h"
#include "temp_dir.h"

namespace gz {
namespace {

using namespace std::string_literals;
using std::chrono::milliseconds;

std::shared_ptr<const KeyMap> mapOf(std::vector<KeyBinding> bindings) {
    return std::make_shared<const KeyMap>(std::move(bindings));
}

// A pad's events fed one by one on a clock of the test's own.
class MappedPad : public testing::Test {
protected:
    using Clock = HostGamepads::Clock;
    void button(SDL_GameControllerButton b, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.button = static_cast<Uint8>(b);
        pads_.handle(e, now_);
    }
    void axis(SDL_GameControllerAxis a, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = static_cast<Uint8>(a);
        e.caxis.value = value;
        pads_.handle(e, now_);
    }
    // Lets time pass, repeating as the host does, and gives the keys that
    // arrived.
    std::vector<std::string> wait(Clock::duration d) {
        for (const Clock::time_point end = now_ + d; now_ < end;) {
            now_ += milliseconds(1);
            pads_.repeat(now_);
        }
        std::vector<std::string> texts;
        for (std::string k = keyboard_.read(); !k.empty(); k = keyboard_.read()) {
            texts.push_back(k);
        }
        return texts;
    }

    HostKeyboard keyboard_;
    HostGamepads pads_{keyboard_};
    Clock::time_point now_{};
};

TEST_F(MappedPad, AnInputBoundToAnArrowIsHeldAndRepeatsAnyOtherIsOneKey) {
    keyboard_.inputs().use(mapOf({{"PadRightTrigger", "Down"}, {"PadDpadUp", "Y"}, {"PadA", "P"}}));
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    EXPECT_EQ(wait(milliseconds(600)), (std::vector<std::string>{"\0P"s, "\0P"s, "\0P"s}));
    EXPECT_EQ(keyboard_.port(), 80);
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    EXPECT_EQ(keyboard_.port(), 80 + 128);
    button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    EXPECT_EQ(wait(milliseconds(600)), (std::vector<std::string>{"Y"}));
    EXPECT_EQ(keyboard_.port(), 21);
    button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    EXPECT_EQ(keyboard_.port(), 21 + 128);
    // What the map leaves alone stays the layout's own: the stick's arrows.
    axis(SDL_CONTROLLER_AXIS_LEFTX, -32767);
    EXPECT_EQ(wait(milliseconds(1)), (std::vector<std::string>{"\0K"s}));
    axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    EXPECT_EQ(keyboard_.inputs().takePressed(), "PadRightTrigger");
    EXPECT_EQ(keyboard_.inputs().takePressed(), "PadDpadUp");
    EXPECT_EQ(keyboard_.inputs().takePressed(), "PadLeftStickLeft");

    // A new map lets go of what was held under the old one.
    button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(wait(milliseconds(1)), (std::vector<std::string>{"P"}));
    pads_.letGoAll();
    keyboard_.inputs().use(nullptr);
    EXPECT_EQ(keyboard_.port(), 25 + 128);
    button(SDL_CONTROLLER_BUTTON_A, false);
    button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(wait(milliseconds(1)), (std::vector<std::string>{"\r"}));
}

// A controller with no standard layout, plugged into the window.
class OddPad : public test::DummySdlTest {
protected:
    void SetUp() override {
        startSdl();
        if (IsSkipped()) {
            return;
        }
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = 2;
        desc.nbuttons = 4;
        desc.nhats = 1;
        desc.name = "odd pad";
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        joystick_ = index_ >= 0 ? SDL_JoystickOpen(index_) : nullptr;
        if (joystick_ == nullptr) {
            GTEST_SKIP() << SDL_GetError();
        }
        ASSERT_FALSE(SDL_IsGameController(index_));
        platform_->pumpEvents();
    }
    void TearDown() override {
        if (joystick_ != nullptr) {
            SDL_JoystickClose(joystick_);
            SDL_JoystickDetachVirtual(index_);
        }
        DummySdlTest::TearDown();
    }
    void tap(int button) {
        SDL_JoystickSetVirtualButton(joystick_, button, 1);
        platform_->pumpEvents();
        SDL_JoystickSetVirtualButton(joystick_, button, 0);
        platform_->pumpEvents();
    }

    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

TEST_F(OddPad, TypesOnlyWhatTheMapBindsItsButtonsAxesAndHatsTo) {
    EXPECT_EQ(platform_->gamepadsConnected(), 1u);
    tap(2);
    SDL_JoystickSetVirtualHat(joystick_, 0, SDL_HAT_UP);
    platform_->pumpEvents();
    SDL_JoystickSetVirtualHat(joystick_, 0, SDL_HAT_CENTERED);
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(platform_->takePressedInput(), "JoyButton2");
    EXPECT_EQ(platform_->takePressedInput(), "JoyHat0Up");

    platform_->useKeyMap(mapOf({{"JoyButton2", "Enter"}, {"JoyHat0Up", "Up"}, {"JoyAxis1+", "Space"}}));
    tap(2);
    EXPECT_EQ(keys(), (std::vector<std::string>{"\r"}));
    EXPECT_EQ(platform_->keyboardPort(), 28 + 128);
    SDL_JoystickSetVirtualHat(joystick_, 0, SDL_HAT_UP);
    EXPECT_EQ(keys(), (std::vector<std::string>{"\0H"s}));
    SDL_JoystickSetVirtualHat(joystick_, 0, SDL_HAT_CENTERED);
    platform_->pumpEvents();
    EXPECT_EQ(platform_->keyboardPort(), 72 + 128);
    // Each half of an axis is an input of its own.
    SDL_JoystickSetVirtualAxis(joystick_, 1, -32767);
    EXPECT_TRUE(keys().empty());
    SDL_JoystickSetVirtualAxis(joystick_, 1, 20000);
    EXPECT_EQ(keys(), (std::vector<std::string>{" "}));
    SDL_JoystickSetVirtualAxis(joystick_, 1, 0);
    platform_->pumpEvents();
    EXPECT_EQ(platform_->keyboardPort(), 57 + 128);
}

}  // namespace
}  // namespace gz
