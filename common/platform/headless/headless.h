// The test backend: the front (platform.h) over the headless host
// (headless_host.h), with the controls a test or a script drives it by.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/headless/script.h"
#include "platform/platform.h"

namespace gz {

class HeadlessPlatform : public Platform {
public:
    using Config = HeadlessHost::Config;
    // Given the headless host, gives the host the front runs on: the
    // headless one itself, or a layer over it (see HostLayer).
    using Layering = HostLayering;
    HeadlessPlatform();
    explicit HeadlessPlatform(Config config, const Layering& layering = {});

    // ---- Test controls -------------------------------------------------
    // Adds a key text to the buffer as a keypress would; dropped while the
    // buffer holds 15 keys. Returns false when dropped.
    bool pushKey(const std::string& keyText) { return host_.pushKey(keyText); }
    // Types each byte of `text` as one key.
    void typeText(const std::string& text) { host_.typeText(text); }
    // Sets the port byte as a press (make code) or release (make + 128)
    // would; holding is a press followed by nothing.
    void pressScan(std::uint8_t makeCode) { host_.pressScan(makeCode); }
    void releaseScan(std::uint8_t makeCode) { host_.releaseScan(makeCode); }
    // Makes inkey() throw ProgramEnd, as closing the window would.
    void requestQuit() { host_.requestQuit(); }
    // Hides the program (hidden() true) as minimising the window would, or
    // shows it again.
    void setHidden(bool hidden) { host_.setHidden(hidden); }
    // Runs the program's saver, as a host about to end it without asking.
    void warnOfEnd() { host_.warnOfEnd(); }

    // Virtual seconds since the backend started.
    double elapsed() const { return host_.elapsed(); }
    void advance(double seconds) { host_.advance(seconds); }
    const std::vector<Tone>& tones() const { return host_.tones(); }
    void clearTones() { host_.clearTones(); }
    std::size_t bufferedKeys() const { return host_.bufferedKeys(); }

    // Steps are applied when virtual time reaches them.
    void setScript(std::vector<ScriptStep> steps) { host_.setScript(std::move(steps)); }
    // Called at every poll, waiting or not; tests use it to act at a moment
    // of virtual time (press a key after the screen drew, say).
    void setPollHook(std::function<void(HeadlessPlatform&)> hook);

private:
    HeadlessPlatform(HeadlessHost* host, const Layering& layering);

    HeadlessHost& host_;
};

}  // namespace gz
