#include "platform/headless/headless.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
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

// A plain decimal number of seconds: digits with at most one point and at
// least one digit. strtod alone would also take signs, exponents, "inf",
// "nan" and hexadecimal.
std::optional<double> waitSeconds(const std::string& number) {
    const bool digits = number.find_first_of("0123456789") != std::string::npos;
    const bool plain = number.find_first_not_of("0123456789.") == std::string::npos;
    if (!digits || !plain || std::count(number.begin(), number.end(), '.') > 1) {
        return std::nullopt;
    }
    return std::strtod(number.c_str(), nullptr);
}

// What a refusal quotes of a line the script's author wrote.
std::string quotedLine(const std::string& text) { return "'" + printableForMessage(text, 40) + "'"; }

}  // namespace

HeadlessPlatform::HeadlessPlatform() : HeadlessPlatform(Config{}) {}

HeadlessPlatform::HeadlessPlatform(Config config)
    : config_(std::move(config)), files_(config_.directory), chance_(config_.seed) {}

void HeadlessPlatform::advance(double seconds) {
    elapsedSeconds_ += seconds;
    runScript();
}

void HeadlessPlatform::poll() {
    endIfTerminated();
    if (scriptEnded_ && nextStep_ == script_.size() &&
        (scriptFailed_ || elapsedSeconds_ >= script_.back().atSeconds + kRenewSeconds)) {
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
            case ScriptStep::Kind::Png:
                if (const WriteOutcome written = writePagePng(step.path, screen_.page(screen_.visiblePage()));
                    !written) {
                    // A recording that lacks a picture is no recording: the
                    // run ends now and says where.
                    reportFailure(step.where + ": png " + printableForMessage(step.path) + " not written (" +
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
                saveBeforeEnd();
                break;
            case ScriptStep::Kind::Show: setHidden(false); break;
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
        throw ScriptError(printableForMessage(sourceName, 200) + " line " + std::to_string(lineNumber) + ": " + why);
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
        // `type` types all that follows its one space; other steps take
        // their argument without the spaces around it.
        const std::string typed = space == std::string::npos ? "" : line.substr(space + 1);
        std::string arg;
        if (const std::size_t first = line.find_first_not_of(' ', space);
            space != std::string::npos && first != std::string::npos) {
            arg = line.substr(first, line.find_last_not_of(' ') + 1 - first);
        }
        ScriptStep step;
        step.atSeconds = now;
        step.where = printableForMessage(sourceName, 200) + " line " + std::to_string(lineNumber);
        if (word == "wait") {
            const std::optional<double> seconds = waitSeconds(arg);
            if (!seconds) {
                fail("wait needs a plain decimal number of seconds, not " + quotedLine(arg));
            }
            if (*seconds > kLongestWaitSeconds) {
                fail("wait takes at most 86400 seconds (a day), not " + quotedLine(arg));
            }
            now += *seconds;
            continue;
        }
        if (word == "key" || word == "hold" || word == "release") {
            std::string keyText;
            std::uint8_t make = 0;
            if (!keyByName(arg, keyText, make)) {
                fail("unknown key " + quotedLine(arg));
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
            for (char c : typed) {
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
        } else if ((word == "hide" || word == "show") && arg.empty()) {
            step.kind = word == "hide" ? ScriptStep::Kind::Hide : ScriptStep::Kind::Show;
            steps.push_back(step);
        } else {
            fail("unknown step " + quotedLine(word));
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
    namespace fs = std::filesystem;
    const std::string shown = printableForMessage(path, kLongestShownPath);
    std::error_code ec;
    const fs::file_status status = fs::status(hostPath(path), ec);
    if (status.type() == fs::file_type::not_found) {
        throw ScriptError(shown + ": no such file");
    }
    if (fs::is_directory(status)) {
        throw ScriptError(shown + ": is a directory, not a script");
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        // A device or a pipe may never end.
        throw ScriptError(shown + ": is not a regular file, not a script");
    }
    const std::uintmax_t size = fs::file_size(hostPath(path), ec);
    if (!ec && size > kLongestScriptBytes) {
        throw ScriptError(shown + ": is " + std::to_string(size) + " bytes long; a script has at most " +
                          std::to_string(kLongestScriptBytes));
    }
    errno = 0;
    std::ifstream in(hostPath(path), std::ios::binary);
    const int openError = errno;
    std::string text;
    if (in) {
        // Bounded even if the file grows after the look.
        text.resize(static_cast<std::size_t>(kLongestScriptBytes) + 1);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
    }
    if (!in && !in.eof()) {
        throw ScriptError(shown + ": cannot read the script" +
                          (openError != 0 ? " (" + std::string(std::strerror(openError)) + ")" : std::string()));
    }
    if (text.size() > kLongestScriptBytes) {
        throw ScriptError(shown + ": is longer than " + std::to_string(kLongestScriptBytes) +
                          " bytes, the most a script has");
    }
    return parseScript(text, path);
}

}  // namespace gz
