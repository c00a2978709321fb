// A whole gzorbd run on the headless backend in a directory of its own:
// keys are scheduled on the virtual clock a little apart (as an artist
// types), pictures of the visible page are taken between them, and the
// files the run leaves are read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "designer.h"
#include "platform/headless/headless.h"
#include "screen_text.h"
#include "spritefile.h"
#include "temp_dir.h"
#include "text.h"

namespace gz::test {

struct Shot {
    Page page{};
    int visiblePage = 0;
    VideoMode mode = VideoMode::Graphics;

    std::string text(int row, int column, int length) const { return textAt(page, row, column, length); }
    // The text of `length` cells centred on `row` as centreText places it.
    std::string centred(int row, std::size_t length) const {
        return textAt(page, row, centreColumn(length), static_cast<int>(length));
    }
    int colourOf(int row, int column) const { return textColourAt(page, row, column); }
    int pixel(int x, int y) const { return page[static_cast<std::size_t>(y * kScreenWidth + x)]; }
};

class DesignerTest : public ::testing::Test {
protected:
    // Long enough for anything one key sets off; loading and saving drop
    // keys for about 70 ms of virtual time.
    static constexpr double kKeyGap = 0.1;
    static constexpr double kSlowGap = 0.4;

    void SetUp() override {
        // A directory of this run's own: runs of the same tests at the same
        // time (two checkouts, CI beside a local build) never share one.
        // Its name is short, so the directory line of the listing fits on
        // one row.
        temp_ = std::make_unique<TempDir>();
        dir_ = temp_->path();
        HeadlessPlatform::Config config;
        config.directory = dir_.string();
        platform_ = std::make_unique<HeadlessPlatform>(config);
    }

    void TearDown() override { temp_.reset(); }

    // A key by its script name ("ENTER", "ESC", "F1", "UP", "SPACE", ...)
    // or as one character, then `gap` seconds of nothing.
    void key(const std::string& name, double gap = kKeyGap) {
        ScriptStep step;
        std::uint8_t make = 0;
        if (!keyByName(name, step.key, make)) {
            ADD_FAILURE() << "unknown key " << name;
        }
        step.atSeconds = now_;
        steps_.push_back(step);
        now_ += gap;
    }
    // The same key `times` times, each followed by the usual gap.
    void repeat(const std::string& name, int times) {
        for (int i = 0; i < times; ++i) {
            key(name);
        }
    }
    // Several keys at once, as typed ahead into the buffer.
    void keysAtOnce(const std::string& text, double gap = kKeyGap) {
        for (char c : text) {
            ScriptStep step;
            step.key = std::string(1, c);
            step.atSeconds = now_;
            steps_.push_back(step);
        }
        now_ += gap;
    }
    void type(const std::string& text) {
        for (char c : text) {
            key(std::string(1, c));
        }
    }
    void pause(double seconds) { now_ += seconds; }
    // Types a name, Enter, and waits for loading.
    void openFile(const std::string& baseName) {
        type(baseName);
        key("ENTER", kSlowGap);
    }
    // Names a file that does not exist yet and answers "Y" to creating it:
    // the editor opens on a fresh set.
    void createAndEdit(const std::string& baseName) {
        openFile(baseName);
        key("Y", kSlowGap);
    }
    // A picture of the visible page at this point of the run.
    std::size_t snap() {
        snapTimes_.push_back(now_);
        now_ += kKeyGap;
        return snapTimes_.size() - 1;
    }
    // Calls `action` on the platform at this point of the run.
    void at(std::function<void(HeadlessPlatform&)> action) {
        actions_.push_back({now_, std::move(action)});
        now_ += kKeyGap;
    }

    // Runs the designer through the scheduled steps. Once they are over the
    // window is closed, again and again, so no run can wait forever.
    void run() {
        ScriptStep end;
        end.kind = ScriptStep::Kind::End;
        end.atSeconds = now_;
        steps_.push_back(end);
        platform_->setScript(steps_);
        const double endTime = now_;
        platform_->setPollHook([this, endTime](HeadlessPlatform& p) {
            while (nextSnap_ < snapTimes_.size() && p.elapsed() >= snapTimes_[nextSnap_]) {
                const Screen& s = p.screen();
                shots_.push_back({s.page(s.visiblePage()), s.visiblePage(), s.mode()});
                ++nextSnap_;
            }
            while (nextAction_ < actions_.size() && p.elapsed() >= actions_[nextAction_].first) {
                actions_[nextAction_++].second(p);
            }
            if (p.elapsed() > endTime + 1.0) {
                p.requestQuit();
            }
        });
        try {
            runDesigner(*platform_);
            endedByClosing_ = false;
        } catch (const ProgramEnd&) {
            endedByClosing_ = true;
        }
        endTime_ = platform_->elapsed();
        platform_->setPollHook(nullptr);
        ASSERT_EQ(shots_.size(), snapTimes_.size()) << "the run ended before every picture was taken";
    }

    const Shot& shot(std::size_t index) const { return shots_.at(index); }
    // The page as the run left it.
    Shot finalShot() const {
        const Screen& s = platform_->screen();
        return {s.page(s.visiblePage()), s.visiblePage(), s.mode()};
    }

    std::filesystem::path pathOf(const std::string& name) const { return dir_ / name; }
    void writeFile(const std::string& name, const Bytes& bytes) const { temp_->writeBytes(name, bytes); }
    Bytes readFile(const std::string& name) const { return temp_->readBytes(name); }
    bool fileExists(const std::string& name) const { return std::filesystem::exists(pathOf(name)); }

    std::unique_ptr<TempDir> temp_;
    std::filesystem::path dir_;
    std::unique_ptr<HeadlessPlatform> platform_;
    bool endedByClosing_ = false;
    double endTime_ = 0;

private:
    double now_ = 0.5;
    std::vector<ScriptStep> steps_;
    std::vector<double> snapTimes_;
    std::vector<std::pair<double, std::function<void(HeadlessPlatform&)>>> actions_;
    std::size_t nextSnap_ = 0;
    std::size_t nextAction_ = 0;
    std::vector<Shot> shots_;
};

// The first row (1..25) whose text from column 1 starts with `text`; 0 when
// none does.
inline int rowStartingWith(const Shot& shot, const std::string& text) {
    for (int row = 1; row <= kTextRows; ++row) {
        if (shot.text(row, 1, static_cast<int>(text.size())) == text) {
            return row;
        }
    }
    return 0;
}

// Screen positions the tests look at.
constexpr int previewPixelX(int sprite, int x) { return sprite * 26 + 99 + x; }
constexpr int previewPixelY(int y) { return 300 + y; }
// The middle of grid cell (x, y).
constexpr int gridX(int x) { return x * 10 + 134; }
constexpr int gridY(int y) { return y * 9 + 123; }

}  // namespace gz::test
