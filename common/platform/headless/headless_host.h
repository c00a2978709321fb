// The test backend's host: no window and no sound. Its clock is virtual, so
// a run is deterministic and a minute of play takes milliseconds:
// - every waiting poll (see PollPacing: an empty key read, a repeated read
//   of an unchanged clock) advances it by pollCostSeconds, as the window
//   sleeps for one; other polls take no time, as in the window, so a pass
//   of the speed test and a pass of a game cost the same;
// - every tone advances it by the tone's exact duration;
// - chance comes from a fixed seed unless randomize() is called.
// Keys are fed by the test (or a script) and tones are logged. A script's
// keys are a US keyboard's, typed through the key map in force (InputMap);
// the test controls type PC keys, as they are.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/chance.h"
#include "platform/files.h"
#include "platform/headless/script.h"
#include "platform/host.h"
#include "platform/input_map.h"

namespace gz {

struct Tone {
    double frequencyHz;
    double durationTicks;
    bool operator==(const Tone&) const = default;
};

class HeadlessHost final : public Host {
public:
    struct Config {
        double startSecondsSinceMidnight = 12 * 3600;
        double pollCostSeconds = 20e-6;  // one waiting poll
        double seed = 1;
        std::string directory = ".";
    };
    explicit HeadlessHost(Config config);

    void attach(Screen& screen, HostEvents& events) override;
    Files& files() override { return files_; }
    void startPoll(PollKind kind) override;
    void endPoll(const PollEnd& poll) override;
    double timeOfDay() override;
    void sound(double frequencyHz, double durationTicks) override;
    void randomize(double seed) override { chance_.randomize(seed); }
    double rnd() override { return chance_.rnd(); }
    void typingChanged(bool typing) override { inputs_.setTyping(typing); }
    void useKeyMap(std::shared_ptr<const KeyMap> map) override { inputs_.use(std::move(map)); }
    std::string takePressedInput() override { return inputs_.takePressed(); }

    // ---- Test controls (see HeadlessPlatform) --------------------------
    bool pushKey(const std::string& keyText);
    void typeText(const std::string& text);
    void pressScan(std::uint8_t makeCode);
    void releaseScan(std::uint8_t makeCode);
    void requestQuit();
    void setHidden(bool hidden);
    void warnOfEnd();
    double elapsed() const { return elapsedSeconds_; }
    void advance(double seconds);
    const std::vector<Tone>& tones() const { return tones_; }
    void clearTones() { tones_.clear(); }
    std::size_t bufferedKeys() const;
    void setScript(std::vector<ScriptStep> steps);
    void setPollHook(std::function<void()> hook) { pollHook_ = std::move(hook); }

private:
    void poll();
    void runScript();
    // A script's key step, through the key map.
    void scriptKey(const ScriptStep& step);

    Config config_;
    Files files_;
    Screen* screen_ = nullptr;
    HostEvents* events_ = nullptr;
    double elapsedSeconds_ = 0;
    std::vector<Tone> tones_;
    Chance chance_;
    std::vector<ScriptStep> script_;
    std::size_t nextStep_ = 0;
    std::function<void()> pollHook_;
    bool inHook_ = false;
    bool scriptEnded_ = false;
    bool scriptFailed_ = false;
    InputMap inputs_;
};

}  // namespace gz
