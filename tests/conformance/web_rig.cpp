// The platform contract (contract.h) held against the browser's host, in a
// program of its own that the browser test (tests/web/conformance.test.mjs)
// runs in a real Chromium. Keys come as the browser's own KeyboardEvents on
// the window, a lost focus as its blur event, hiding as another tab the
// test brings to the front; the page's going away is never announced. One
// line on the console for each check.
#include <emscripten.h>

#include <chrono>
#include <memory>
#include <string>

#include "conformance/contract.h"
#include "platform/web/web_host.h"

// clang-format off
EM_JS(void, rigKey, (const char* type, const char* code, const char* key, int repeat), {
    window.dispatchEvent(new KeyboardEvent(UTF8ToString(type), {
        code: UTF8ToString(code), key: UTF8ToString(key), repeat: repeat !== 0, bubbles: true, cancelable: true}));
});

EM_JS(void, rigBlur, (), {
    window.dispatchEvent(new FocusEvent("blur"));
});

EM_ASYNC_JS(void, rigSetHidden, (int hidden), {
    await Module.rigSetHidden(hidden !== 0);
});

EM_JS(void, rigSay, (const char* line), {
    console.log(UTF8ToString(line));
});
// clang-format on

namespace gz {
namespace {

class WebRig final : public contract::Rig {
public:
    explicit WebRig(Platform& platform) : platform_(platform) {}

    Platform& platform() override { return platform_; }
    void press(const PcKey& key, std::string_view typed, bool repeat) override {
        const std::string code(contract::mainHostKey(key).code);
        // A key the layout types nothing with is named as its code is.
        rigKey("keydown", code.c_str(), typed.empty() ? code.c_str() : std::string(typed).c_str(), repeat ? 1 : 0);
    }
    void release(const PcKey& key) override {
        const std::string code(contract::mainHostKey(key).code);
        rigKey("keyup", code.c_str(), code.c_str(), 0);
    }
    // A character an input method typed comes with no key of its own.
    void type(std::string_view utf8) override { rigKey("keydown", "", std::string(utf8).c_str(), 0); }
    void loseFocus() override { rigBlur(); }
    bool hasWindow() const override { return false; }
    void close() override {}
    void hide() override { rigSetHidden(1); }
    void show() override { rigSetHidden(0); }
    // A browser gives no word before it ends a page: the host's saver runs
    // before every turn instead.
    void endComing() override {}
    double seconds() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

private:
    Platform& platform_;
};

void say(const std::string& line) { rigSay(line.c_str()); }

}  // namespace
}  // namespace gz

int main() {
    int failed = 0;
    for (const gz::contract::Case& check : gz::contract::cases()) {
        gz::PlatformOptions options;
        options.title = "conformance";
        gz::Platform platform(std::make_unique<gz::WebHost>(options));
        gz::WebRig rig(platform);
        try {
            const std::vector<gz::contract::Failure> failures = gz::contract::run(check, rig);
            for (const gz::contract::Failure& failure : failures) {
                gz::say(std::string("contract FAIL ") + check.name + " line " + std::to_string(failure.line) + ": " +
                        failure.message);
            }
            failed += failures.empty() ? 0 : 1;
            if (failures.empty()) {
                gz::say(std::string("contract ok ") + check.name);
            }
        } catch (const gz::contract::NotApplicable& reason) {
            gz::say(std::string("contract skipped ") + check.name + ": " + reason.why);
        }
    }
    gz::say("contract done " + std::to_string(failed));
    return 0;
}
