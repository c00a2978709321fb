#include "platform/headless/headless_host.h"

#include <cctype>
#include <cmath>

#include "platform/pc_keyboard.h"
#include "platform/platform.h"
#include "platform/png.h"
#include "platform/printable.h"

namespace gz {

namespace {

constexpr double kRenewSeconds = 1.0;

// The US keyboard's key a script step presses: a named key's, or that of
// the character it types; null for characters only Shift types ('<').
const HostKey* hostKeyOf(const ScriptStep& step) {
    std::uint8_t make = step.scanCode;
    if (make == 0 && step.key.size() == 1) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(step.key[0])));
        for (const PcKey& key : pcKeys()) {
            if (key.character == c && key.text.empty() && key.name.rfind("Keypad", 0) != 0) {
                make = key.make;
                break;
            }
        }
    }
    for (const HostKey& key : hostKeys()) {
        if (make != 0 && key.make == make && !key.keypad) {
            return &key;
        }
    }
    return nullptr;
}

}  // namespace

HeadlessHost::HeadlessHost(Config config)
    : config_(std::move(config)), files_(config_.directory), chance_(config_.seed) {}

void HeadlessHost::attach(Screen& screen, HostEvents& events) {
    screen_ = &screen;
    events_ = &events;
}

void HeadlessHost::advance(double seconds) {
    elapsedSeconds_ += seconds;
    runScript();
}

void HeadlessHost::startPoll(PollKind kind) {
    // Taking a quit request is no poll of the script's or the tests'.
    if (kind != PollKind::QuitTake) {
        poll();
    }
}

void HeadlessHost::endPoll(const PollEnd& poll) {
    if (poll.waiting) {
        advance(config_.pollCostSeconds);
    }
}

void HeadlessHost::poll() {
    if (scriptEnded_ && nextStep_ == script_.size() &&
        (scriptFailed_ || elapsedSeconds_ >= script_.back().atSeconds + kRenewSeconds)) {
        // Like a user who closes the window again when nothing happens: a
        // program that took the request to ask a question is asked once
        // more a second after the script's last step, and from then on at
        // every poll, so a run always ends.
        events_->requestQuit();
    }
    if (pollHook_ && !inHook_) {
        // The hook may itself read the platform; it must not recurse, and a
        // hook that throws must not switch itself off.
        struct Guard {
            bool& flag;
            ~Guard() { flag = false; }
        } guard{inHook_};
        inHook_ = true;
        pollHook_();
    }
}

void HeadlessHost::sound(double frequencyHz, double durationTicks) {
    tones_.push_back({frequencyHz, durationTicks});
    if (durationTicks > 0) {
        advance(durationTicks * kTickSeconds);
    }
}

double HeadlessHost::timeOfDay() {
    const double now = config_.startSecondsSinceMidnight + elapsedSeconds_;
    const auto ticks = static_cast<std::uint64_t>(std::floor(now / kTickSeconds)) % kTicksPerDay;
    return static_cast<double>(ticks) * kTickSeconds;
}

bool HeadlessHost::pushKey(const std::string& keyText) {
    PcKeyboard& keyboard = events_->keyboard();
    if (keyboard.buffered() >= PcKeyboard::kBufferSize) {
        return false;
    }
    keyboard.press(keyText, 0);
    return true;
}

void HeadlessHost::typeText(const std::string& text) {
    for (char c : text) {
        pushKey(std::string(1, c));
    }
}

void HeadlessHost::pressScan(std::uint8_t makeCode) { events_->keyboard().press({}, makeCode); }

void HeadlessHost::releaseScan(std::uint8_t makeCode) { events_->keyboard().release(makeCode); }

void HeadlessHost::requestQuit() { events_->requestQuit(); }

void HeadlessHost::setHidden(bool hidden) { events_->setHidden(hidden); }

void HeadlessHost::warnOfEnd() { events_->saveBeforeEnd(); }

std::size_t HeadlessHost::bufferedKeys() const { return events_->keyboard().buffered(); }

void HeadlessHost::setScript(std::vector<ScriptStep> steps) {
    script_ = std::move(steps);
    nextStep_ = 0;
    runScript();
}

void HeadlessHost::scriptKey(const ScriptStep& step) {
    const HostKey* host = hostKeyOf(step);
    if (host != nullptr && step.kind != ScriptStep::Kind::Release) {
        inputs_.pressed(std::string(host->code));
    }
    const PcKey* mapped = host != nullptr && step.kind != ScriptStep::Kind::Release ? inputs_.press(*host) : nullptr;
    const std::string text = mapped != nullptr ? deviceText(*mapped) : step.key;
    const std::uint8_t make = mapped != nullptr ? mapped->make : step.scanCode;
    switch (step.kind) {
        case ScriptStep::Kind::Key:
            pushKey(text);
            if (make != 0) {
                // A tap: the port shows the release by the time anyone looks.
                releaseScan(host != nullptr ? inputs_.release(*host) : make);
            }
            break;
        case ScriptStep::Kind::Press:
            // The press itself enters the buffer once, as on the PC.
            pushKey(text);
            pressScan(make);
            break;
        default: {
            // A key the map left its own shows the release the step names.
            const std::uint8_t released = host != nullptr ? inputs_.release(*host) : 0;
            releaseScan(host != nullptr && released != host->make ? released : step.scanCode);
            break;
        }
    }
}

void HeadlessHost::runScript() {
    while (nextStep_ < script_.size() && script_[nextStep_].atSeconds <= elapsedSeconds_) {
        const ScriptStep& step = script_[nextStep_++];
        switch (step.kind) {
            case ScriptStep::Kind::Key:
            case ScriptStep::Kind::Press:
            case ScriptStep::Kind::Release: scriptKey(step); break;
            case ScriptStep::Kind::Png:
                if (const WriteOutcome written = writePagePng(step.path, screen_->page(screen_->visiblePage()));
                    !written) {
                    // A recording that lacks a picture is no recording: the
                    // run ends now and says where.
                    events_->reportFailure(step.where + ": png " + printableForMessage(step.path) + " not written (" +
                                           written.reason() + ")");
                    nextStep_ = script_.size();
                    scriptEnded_ = true;
                    scriptFailed_ = true;
                    requestQuit();
                }
                break;
            case ScriptStep::Kind::End:
                requestQuit();
                scriptEnded_ = true;
                break;
            case ScriptStep::Kind::Hide:
                // Out of sight, a host may end the program without asking.
                setHidden(true);
                warnOfEnd();
                break;
            case ScriptStep::Kind::Show: setHidden(false); break;
        }
    }
}

}  // namespace gz
