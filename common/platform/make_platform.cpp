// The desktop build's choice of backend: the window, or the headless one
// for tests and recordings.
#include <fstream>
#include <sstream>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_platform.h"

namespace gz {

std::unique_ptr<Platform> makePlatform(const PlatformOptions& options) {
    if (!options.headless) {
        return makeSdlPlatform(options);
    }
    auto platform = std::make_unique<HeadlessPlatform>();
    std::string script;
    if (!options.scriptPath.empty()) {
        std::ifstream in(options.scriptPath, std::ios::binary);
        if (!in) {
            throw std::runtime_error("cannot read script " + options.scriptPath);
        }
        std::ostringstream text;
        text << in.rdbuf();
        script = text.str();
    }
    platform->setScript(parseScript(script));
    return platform;
}

}  // namespace gz
