// The desktop build's choice of backend: the window, or the headless one
// for tests and recordings.
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/sdl/sdl_platform.h"

namespace gz {

std::unique_ptr<Platform> makePlatform(const PlatformOptions& options) {
    if (!options.headless) {
        return makeSdlPlatform(options, options.layering);
    }
    // The script is read in full before the backend exists, so a bad one
    // stops the run before the program starts.
    std::vector<ScriptStep> steps = options.scriptPath.empty() ? parseScript("") : readScriptFile(options.scriptPath);
    HeadlessPlatform::Config config;
    if (options.recordGames) {
        // What it keeps is made to be watched: its loop passes take what
        // the window's do, so a replay plays back in a window at the pace
        // it was played.
        config.pollCostSeconds = std::chrono::duration<double>(kWaitingPollInterval).count();
    }
    auto platform = std::make_unique<HeadlessPlatform>(config, options.layering);
    if (!options.playsReplay) {
        // A replay is its own script, and ends by itself.
        platform->setScript(std::move(steps));
    }
    return platform;
}

void checkPlatformOptions(const PlatformOptions& options) {
    if (options.headless && !options.scriptPath.empty()) {
        readScriptFile(options.scriptPath);
    }
}

}  // namespace gz
