#include "platform/headless/headless.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "platform/host_path.h"
#include "platform/png.h"

namespace gz {

namespace {

constexpr std::size_t kKeyBufferSize = 15;
constexpr double kTypingIntervalSeconds = 0.05;
constexpr double kRenewSeconds = 1.0;

std::string extended(char scanChar) { return std::string(1, '\0') + scanChar; }

// A wait longer than this is refused rather than shortened: a script that
// waits for ever (or for years) is a mistake, and running it as something
// else would hide it.
constexpr double kLongestWaitSeconds = 86400;

// A plain decimal number of seconds, alone on the line (trailing blanks
// allowed). strtod alone would also take "inf", "nan" and hexadecimal, and
// stop quietly at the first stray character.
std::optional<double> waitSeconds(const std::string& arg) {
    const std::size_t last = arg.find_last_not_of(" \t");
    const std::string number = last == std::string::npos ? "" : arg.substr(0, last + 1);
    if (number.empty() || number.find_first_not_of("0123456789.eE+-") != std::string::npos) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double seconds = std::strtod(number.c_str(), &end);
    if (end != number.c_str() + number.size() || !std::isfinite(seconds) || seconds < 0) {
        return std::nullopt;
    }
    return seconds;
}

}  // namespace

HeadlessPlatform::HeadlessPlatform() : HeadlessPlatform(Config{}) {}

HeadlessPlatform::HeadlessPlatform(Config config)
    : config_(std::move(config)), files_(config_.directory), chance_(config_.seed) {}

void HeadlessPlatform::advance(double seconds) {
    elapsedSeconds_ += seconds;
    runScript();
}

void HeadlessPlatform::poll() {
    if (scriptEnded_ && nextStep_ == script_.size() && elapsedSeconds_ >= script_.back().atSeconds + kRenewSeconds) {
        // Like a user who closes the window again when nothing happens: a
        // program that took the request to ask a question is asked once
        // more a second after the script's last step, and from then on at
        // every poll, so a run always ends.
        quitRequested_ = true;
    }
    if (pollHook_ && !inHook_) {
        // The hook may itself read the platform; it must not recurse, and a
        // hook that throws must not switch itself off.
        struct Guard {
            bool& flag;
            ~Guard() { flag = false; }
        } guard{inHook_};
        inHook_ = true;
        pollHook_(*this);
    }
}

void HeadlessPlatform::pace(bool waiting) {
    if (waiting) {
        advance(config_.pollCostSeconds);
    }
}

std::string HeadlessPlatform::inkey() {
    poll();
    if (quitRequested_ && !quitDeferred_) {
        throw ProgramEnd();
    }
    std::string key;
    if (!buffer_.empty()) {
        key = buffer_.front();
        buffer_.pop_front();
    }
    pace(pacing_.keyRead(!key.empty()));
    return key;
}

std::uint8_t HeadlessPlatform::keyboardPort() {
    poll();
    const std::uint8_t value = port_;
    pace(pacing_.portRead(value));
    return value;
}

bool HeadlessPlatform::takeQuitRequest() {
    bool was = quitRequested_;
    quitRequested_ = false;
    return was;
}

void HeadlessPlatform::sound(double frequencyHz, double durationTicks) {
    tones_.push_back({frequencyHz, durationTicks});
    if (durationTicks > 0) {
        advance(durationTicks * kTickSeconds);
    }
}

double HeadlessPlatform::timer() {
    poll();
    const double now = config_.startSecondsSinceMidnight + elapsedSeconds_;
    const auto ticks = static_cast<std::uint64_t>(std::floor(now / kTickSeconds)) % kTicksPerDay;
    const double value = static_cast<double>(ticks) * kTickSeconds;
    pace(pacing_.clockRead(value));
    return value;
}

void HeadlessPlatform::randomize(double seed) { chance_.randomize(seed); }

double HeadlessPlatform::rnd() { return chance_.rnd(); }

bool HeadlessPlatform::pushKey(const std::string& keyText) {
    if (buffer_.size() >= kKeyBufferSize) {
        return false;
    }
    buffer_.push_back(keyText);
    return true;
}

void HeadlessPlatform::typeText(const std::string& text) {
    for (char c : text) {
        pushKey(std::string(1, c));
    }
}

void HeadlessPlatform::pressScan(std::uint8_t makeCode) { port_ = makeCode; }

void HeadlessPlatform::releaseScan(std::uint8_t makeCode) {
    port_ = static_cast<std::uint8_t>(makeCode | scan::ReleaseBit);
}

void HeadlessPlatform::requestQuit() { quitRequested_ = true; }

void HeadlessPlatform::setScript(std::vector<ScriptStep> steps) {
    script_ = std::move(steps);
    nextStep_ = 0;
    runScript();
}

void HeadlessPlatform::runScript() {
    while (nextStep_ < script_.size() && script_[nextStep_].atSeconds <= elapsedSeconds_) {
        const ScriptStep& step = script_[nextStep_++];
        switch (step.kind) {
            case ScriptStep::Kind::Key:
                pushKey(step.key);
                if (step.scanCode != 0) {
                    // A tap: the port shows the release by the time anyone looks.
                    releaseScan(step.scanCode);
                }
                break;
            case ScriptStep::Kind::Press:
                // The press itself enters the buffer once, as on the PC.
                pushKey(step.key);
                pressScan(step.scanCode);
                break;
            case ScriptStep::Kind::Release: releaseScan(step.scanCode); break;
            case ScriptStep::Kind::Png: writePagePng(step.path, screen_.page(screen_.visiblePage())); break;
            case ScriptStep::Kind::End:
                requestQuit();
                scriptEnded_ = true;
                break;
        }
    }
}

bool keyByName(const std::string& name, std::string& keyText, std::uint8_t& makeCode) {
    struct Named {
        const char* name;
        std::string text;
        std::uint8_t make;
    };
    static const std::vector<Named> kNames = {
        {"ENTER", "\r", 28},         {"ESC", "\x1b", 1},          {"SPACE", " ", 57},
        {"BACKSPACE", "\b", 14},     {"TAB", "\t", 15},           {"UP", extended('H'), 72},
        {"DOWN", extended('P'), 80}, {"LEFT", extended('K'), 75}, {"RIGHT", extended('M'), 77},
        {"HOME", extended('G'), 71}, {"END", extended('O'), 79},  {"PGUP", extended('I'), 73},
        {"PGDN", extended('Q'), 81}, {"INS", extended('R'), 82},  {"DEL", extended('S'), 83},
        {"F1", extended(';'), 59},   {"F2", extended('<'), 60},   {"F3", extended('='), 61},
        {"F4", extended('>'), 62},   {"F5", extended('?'), 63},   {"F6", extended('@'), 64},
        {"F7", extended('A'), 65},   {"F8", extended('B'), 66},   {"F9", extended('C'), 67},
        {"F10", extended('D'), 68},
    };
    for (const Named& n : kNames) {
        if (name == n.name) {
            keyText = n.text;
            makeCode = n.make;
            return true;
        }
    }
    if (name.size() == 1) {
        keyText = name;
        makeCode = 0;
        return true;
    }
    return false;
}

std::vector<ScriptStep> parseScript(const std::string& text, const std::string& sourceName) {
    std::vector<ScriptStep> steps;
    std::istringstream in(text);
    std::string line;
    double now = 0;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
        throw ScriptError(sourceName + " line " + std::to_string(lineNumber) + ": " + why);
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || line[start] == '#') {
            continue;
        }
        std::size_t space = line.find(' ', start);
        std::string word = line.substr(start, space == std::string::npos ? std::string::npos : space - start);
        std::string arg = space == std::string::npos ? "" : line.substr(space + 1);
        ScriptStep step;
        step.atSeconds = now;
        if (word == "wait") {
            const std::optional<double> seconds = waitSeconds(arg);
            if (!seconds) {
                fail("wait needs a number of seconds, not '" + arg + "'");
            }
            if (*seconds > kLongestWaitSeconds) {
                fail("wait takes at most 86400 seconds (a day), not " + arg);
            }
            now += *seconds;
            continue;
        }
        if (word == "key" || word == "hold" || word == "release") {
            std::string keyText;
            std::uint8_t make = 0;
            if (!keyByName(arg, keyText, make)) {
                fail("unknown key '" + arg + "'");
            }
            if (word == "key") {
                step.kind = ScriptStep::Kind::Key;
                step.key = keyText;
                step.scanCode = make;
            } else {
                if (make == 0) {
                    fail("only named keys can be held");
                }
                step.kind = word == "hold" ? ScriptStep::Kind::Press : ScriptStep::Kind::Release;
                step.key = keyText;
                step.scanCode = make;
            }
            steps.push_back(step);
        } else if (word == "type") {
            // A typist's pace, so a long text never overflows the buffer.
            for (char c : arg) {
                step.kind = ScriptStep::Kind::Key;
                step.key = std::string(1, c);
                step.atSeconds = now;
                steps.push_back(step);
                now += kTypingIntervalSeconds;
            }
        } else if (word == "png") {
            if (arg.empty()) {
                fail("png needs a file name");
            }
            step.kind = ScriptStep::Kind::Png;
            step.path = arg;
            steps.push_back(step);
        } else if (word == "end") {
            step.kind = ScriptStep::Kind::End;
            steps.push_back(step);
        } else {
            fail("unknown step '" + word + "'");
        }
    }
    // A script always ends the run, so a program waiting for keys never
    // waits forever.
    if (steps.empty() || steps.back().kind != ScriptStep::Kind::End) {
        ScriptStep end;
        end.atSeconds = now + 1.0;
        end.kind = ScriptStep::Kind::End;
        steps.push_back(end);
    }
    return steps;
}

std::vector<ScriptStep> readScriptFile(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(hostPath(path), ec)) {
        throw ScriptError(path + ": is a directory, not a script");
    }
    std::ifstream in(hostPath(path), std::ios::binary);
    std::ostringstream text;
    if (in) {
        text << in.rdbuf();
    }
    if (!in || in.bad()) {
        throw ScriptError(path + ": cannot read the script");
    }
    return parseScript(text.str(), path);
}

}  // namespace gz
