// The platform contract, one set of checks held against every backend: the
// headless one, the window on SDL's dummy and disk drivers, the page in a
// real browser, and Windows under Wine (the same gtest binary). Each
// backend runs them through a Rig that drives its host the way the host's
// own world does (SDL's event queue, the browser's events, the headless
// backend's controls) and reads everything back through the front.
//
// The checks need neither gtest nor a file system: the browser runs them
// in a program of their own (web_rig.cpp).
#pragma once

#include <cstdint>
#include <exception>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc_keys.h"
#include "platform/platform.h"

namespace gz::contract {

class Rig {
public:
    virtual ~Rig() = default;

    virtual Platform& platform() = 0;

    // A press of a PC key's main host key, or one of the host's repeats of
    // it; `typed` is the character the host's layout sends beside it
    // (UTF-8, empty for keys such as Enter that send none).
    virtual void press(const PcKey& key, std::string_view typed, bool repeat = false) = 0;
    virtual void release(const PcKey& key) = 0;
    // Text typed with no key of its own (an input method's), UTF-8.
    virtual void type(std::string_view utf8) = 0;
    // The host can lose the keyboard's focus, and the user close its window.
    virtual bool hasFocus() const { return true; }
    virtual void loseFocus() = 0;
    virtual bool hasWindow() const { return true; }
    // press() and release() are the host's own key events, which a key map
    // applies to.
    virtual bool typesHostKeys() const { return true; }
    virtual void close() = 0;
    // Nobody can see the program, or they can again.
    virtual void hide() = 0;
    virtual void show() = 0;
    // The host's world may end the program unasked from now on.
    virtual void endComing() = 0;

    // Seconds on the clock the backend's time passes on: the headless
    // backend's virtual one, or the machine's.
    virtual double seconds() = 0;
    virtual bool virtualClock() const { return false; }
};

// A check that did not hold.
struct Failure {
    const char* file;
    int line;
    std::string message;
};

// The check does not apply to the backend (no window to close, say).
struct NotApplicable {
    std::string why;
};

class Check {
public:
    void that(bool holds, const char* what, const char* file, int line) {
        if (!holds) {
            failures_.push_back({file, line, what});
        }
    }
    template <typename A, typename B>
    void equal(const A& actual, const B& expected, const char* what, const char* file, int line) {
        if (!(actual == expected)) {
            std::ostringstream out;
            out << what << ": got " << shown(actual) << ", expected " << shown(expected);
            failures_.push_back({file, line, out.str()});
        }
    }
    const std::vector<Failure>& failures() const { return failures_; }

private:
    static std::string shown(const std::string& text);
    static std::string shown(const char* text) { return shown(std::string(text)); }
    static std::string shown(std::string_view text) { return shown(std::string(text)); }
    static std::string shown(const std::vector<std::string>& texts) {
        std::string out = "{";
        for (const std::string& text : texts) {
            out += (out.size() > 1 ? ", " : "") + shown(text);
        }
        return out + "}";
    }
    template <typename T>
    static std::string shown(const T& value) {
        std::ostringstream out;
        out << +value;
        return out.str();
    }

    std::vector<Failure> failures_;
};

#define CONTRACT_CHECK(check, condition) (check).that((condition), #condition, __FILE__, __LINE__)
#define CONTRACT_EQ(check, actual, expected) (check).equal((actual), (expected), #actual, __FILE__, __LINE__)

struct Case {
    const char* name;
    // Throws NotApplicable where the check does not apply.
    void (*run)(Rig& rig, Check& check);
};

std::span<const Case> cases();

// The host key a rig presses for a PC key: the one beside the letters, not
// the keypad's.
inline const HostKey& mainHostKey(const PcKey& key) {
    for (const HostKey& host : hostKeys()) {
        if (host.make == key.make && !host.keypad) {
            return host;
        }
    }
    return hostKeys().front();
}

// Runs one case on a rig made for it: its failures, or a NotApplicable.
std::vector<Failure> run(const Case& contractCase, Rig& rig);

}  // namespace gz::contract
