// The window backend on SDL's dummy drivers for tests that push host events
// into SDL's queue and read back what the programs get.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host_environment.h"
#include "platform/sdl/sdl_platform.h"
#include "temp_dir.h"

namespace gz::test {

// Every key text waiting once the pushed events are handled.
inline std::vector<std::string> waitingKeys(SdlPlatform& platform) {
    platform.pumpEvents();
    std::vector<std::string> texts;
    for (std::string k = platform.inkey(); !k.empty(); k = platform.inkey()) {
        texts.push_back(k);
    }
    return texts;
}

inline void pushWindowEvent(Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

inline void pushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// A muted backend started in a fresh current directory; the test is
// skipped when SDL cannot start here (check IsSkipped() after it).
class DummySdlTest : public testing::Test {
protected:
    void startSdl() {
        setEnv("SDL_VIDEODRIVER", "dummy");
        setEnv("SDL_AUDIODRIVER", "dummy");
        // The dummy display never gives the window focus, without which
        // SDL holds back controller events.
        setEnv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        PlatformOptions options;
        options.mute = true;
        try {
            platform_ = std::make_unique<SdlPlatform>(options);
        } catch (const std::runtime_error& e) {
            GTEST_SKIP() << e.what();
        }
    }
    void TearDown() override {
        platform_.reset();
        if (!previous_.empty()) {
            std::filesystem::current_path(previous_);
        }
    }
    std::vector<std::string> keys() { return waitingKeys(*platform_); }

    TempDir dir_;
    std::filesystem::path previous_;
    std::unique_ptr<SdlPlatform> platform_;
};

}  // namespace gz::test
