#include "platform/headless/script.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "platform/backend.h"
#include "platform/host_file.h"
#include "platform/pc_keys.h"
#include "platform/printable.h"

namespace gz {

namespace {

constexpr double kTypingIntervalSeconds = 0.05;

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

bool keyByName(const std::string& name, std::string& keyText, std::uint8_t& makeCode) {
    if (const PcKey* key = pcKeyByScriptName(name); key != nullptr) {
        keyText = deviceText(*key);
        makeCode = key->make;
        return true;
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
    const HostFileRead read = readHostFile(path, kLongestScriptBytes, "script");
    if (!read.refusal.empty()) {
        throw ScriptError(read.refusal);
    }
    return parseScript(read.bytes, path);
}

}  // namespace gz
