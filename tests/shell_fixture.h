// A fresh headless machine with its own empty directory and a Game on it,
// for the tests of the start-up, menu, settings and high-score screens.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game.h"
#include "platform/headless/headless.h"
#include "screen_text.h"
#include "temp_dir.h"

namespace gz::test {

// Splits a key script into key texts: "\0" and the next byte make one
// extended key, every other byte is a key of its own.
inline std::vector<std::string> splitKeys(const std::string& keys) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == '\0' && i + 1 < keys.size()) {
            out.push_back(keys.substr(i, 2));
            ++i;
        } else {
            out.push_back(keys.substr(i, 1));
        }
    }
    return out;
}

// A poll-hook step: types `keys` once the visible page has been `pageIndex`
// for a moment (after any dropping of typed-ahead keys), again each time
// that page is shown anew. Answers the "press any key" of a screen there.
class ShownAnswer {
public:
    ShownAnswer(int pageIndex, std::string keys) : page_(pageIndex), keys_(std::move(keys)) {}
    // True on the poll that typed the keys.
    bool operator()(HeadlessPlatform& p) {
        if (p.screen().visiblePage() != page_) {
            since_ = -1;
            typed_ = false;
        } else if (since_ < 0) {
            since_ = p.elapsed();
        } else if (!typed_ && p.elapsed() - since_ > 0.01) {
            for (const std::string& key : splitKeys(keys_)) {
                p.pushKey(key);
            }
            typed_ = true;
            return true;
        }
        return false;
    }

private:
    int page_;
    std::string keys_;
    double since_ = -1;
    bool typed_ = false;
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::make_unique<TempDir>();
        HeadlessPlatform::Config config;
        config.directory = dir_->path();
        platform_ = std::make_unique<HeadlessPlatform>(config);
        game_ = std::make_unique<Game>(*platform_);
        setHook(nullptr);
    }
    void TearDown() override {
        game_.reset();
        platform_.reset();
        dir_.reset();
    }

    HeadlessPlatform& platform() { return *platform_; }
    Game& game() { return *game_; }
    Screen& screen() { return platform_->screen(); }
    const Page& page(int n) const { return platform_->screen().page(n); }
    std::string text(int row, int column, int length, int pageIndex = 0) const {
        return textAt(page(pageIndex), row, column, length);
    }
    int colour(int row, int column, int pageIndex = 0) const { return textColourAt(page(pageIndex), row, column); }

    std::filesystem::path path(const std::string& name) const { return std::filesystem::path(dir_->path()) / name; }
    void writeFile(const std::string& name, const Bytes& bytes) const { dir_->writeBytes(name, bytes); }
    Bytes readFile(const std::string& name) const { return dir_->readBytes(name); }

    // Installs a ShownAnswer as the poll hook.
    void answerWhenShown(int pageIndex, const std::string& keys = " ") {
        auto answer = std::make_shared<ShownAnswer>(pageIndex, keys);
        setHook([answer](HeadlessPlatform& p) { (*answer)(p); });
    }

    // Installs a poll hook that also ends a screen stuck waiting for keys
    // that never come: past kVirtualLimitSeconds of virtual time the next
    // key read throws ProgramEnd, so a broken test fails instead of hanging.
    static constexpr double kVirtualLimitSeconds = 3600;
    void setHook(std::function<void(HeadlessPlatform&)> hook) {
        platform_->setPollHook([hook = std::move(hook)](HeadlessPlatform& p) {
            if (p.elapsed() > kVirtualLimitSeconds) {
                p.requestQuit();
            }
            if (hook) {
                hook(p);
            }
        });
    }

    // Feeds the keys (see splitKeys) one at a time, each once the buffer is
    // empty and `gapSeconds` after the one before, so that every key is
    // taken on its own and a screen that drops typed-ahead keys sees them.
    void feedKeys(const std::string& keys, double gapSeconds = 0.005) {
        auto queue = std::make_shared<std::vector<std::string>>(splitKeys(keys));
        auto next = std::make_shared<std::size_t>(0);
        auto lastPush = std::make_shared<double>(-1);
        setHook([=](HeadlessPlatform& p) {
            if (*next < queue->size() && p.bufferedKeys() == 0 && p.elapsed() - *lastPush > gapSeconds) {
                p.pushKey((*queue)[(*next)++]);
                *lastPush = p.elapsed();
            }
        });
    }

private:
    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<HeadlessPlatform> platform_;
    std::unique_ptr<Game> game_;
};

}  // namespace gz::test
