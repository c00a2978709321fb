// The headless script parser. Whatever the text, it is refused with a
// ScriptError or it gives steps that end the run: in time order, at finite
// times no later than the waits and typing allow, and closed by an end
// step. Run on the backend (without their pictures), the steps end the
// program once virtual time reaches the last one.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/headless/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<gz::ScriptStep> steps;
    try {
        steps = gz::parseScript(text, "fuzz.script");
    } catch (const gz::ScriptError& e) {
        GZ_FUZZ_CHECK(std::string(e.what()).rfind("fuzz.script line ", 0) == 0);
        return 0;
    }
    GZ_FUZZ_CHECK(!steps.empty());
    GZ_FUZZ_CHECK(steps.back().kind == gz::ScriptStep::Kind::End);
    // Each line can add at most a day of waiting, or 0.05 s per typed
    // character; the closing end comes at most a second after the rest.
    std::size_t lines = 1;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    const double latest = static_cast<double>(lines) * 86400 + static_cast<double>(size) * 0.05 + 1;
    double previous = 0;
    for (const gz::ScriptStep& step : steps) {
        GZ_FUZZ_CHECK(std::isfinite(step.atSeconds));
        GZ_FUZZ_CHECK(step.atSeconds >= previous);
        GZ_FUZZ_CHECK(step.atSeconds <= latest);
        previous = step.atSeconds;
    }

    // A fuzzed picture's path could be anywhere; the run goes on without it.
    std::vector<gz::ScriptStep> runnable;
    for (const gz::ScriptStep& step : steps) {
        if (step.kind != gz::ScriptStep::Kind::Png) {
            runnable.push_back(step);
        }
    }
    const double endsAt = runnable.back().atSeconds;
    gz::HeadlessPlatform::Config config;
    config.directory = gz::fuzz::scratch().path();
    gz::HeadlessPlatform platform(config);
    platform.setScript(runnable);
    platform.advance(endsAt);
    bool ended = false;
    try {
        platform.inkey();
    } catch (const gz::ProgramEnd&) {
        ended = true;
    }
    GZ_FUZZ_CHECK(ended);
    return 0;
}
