#include "platform/platform.h"

#include <fstream>
#include <sstream>

#include "platform/headless/headless.h"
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

std::string platformUsage() {
    return "  --scale N      window N times 640 pixels wide (default: the largest that fits)\n"
           "  --no-aspect    square pixels (default: 1.37 times taller, as on a 4:3 monitor)\n"
           "  --fullscreen   start in fullscreen (Alt+Enter or F11 toggles it)\n"
           "  --mute         no sound (tones still take their time)\n"
           "  --headless     run without a window, on a virtual clock (for tests)\n"
           "  --script FILE  headless: the timed steps to run (see the README)\n"
           "  --help         this text\n";
}

ParsedCommandLine parseCommandLine(int argc, const char* const* argv, const std::string& title) {
    ParsedCommandLine parsed;
    parsed.options.title = title;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* option) -> std::string {
            if (i + 1 >= argc) {
                parsed.error = std::string(option) + " needs a value";
                return "";
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            parsed.wantsHelp = true;
        } else if (arg == "--scale") {
            const std::string v = value("--scale");
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (parsed.error.empty() && (v.empty() || *end != '\0' || n < 1 || n > 16)) {
                parsed.error = "--scale takes a whole number from 1 to 16";
            }
            parsed.options.scale = static_cast<int>(n);
        } else if (arg == "--no-aspect") {
            parsed.options.aspect = false;
        } else if (arg == "--fullscreen") {
            parsed.options.fullscreen = true;
        } else if (arg == "--mute") {
            parsed.options.mute = true;
        } else if (arg == "--headless") {
            parsed.options.headless = true;
        } else if (arg == "--script") {
            parsed.options.scriptPath = value("--script");
        } else {
            if (!parsed.rest.empty()) {
                parsed.rest += ' ';
            }
            parsed.rest += arg;
        }
        if (!parsed.error.empty()) {
            break;
        }
    }
    if (parsed.error.empty() && !parsed.options.scriptPath.empty() && !parsed.options.headless) {
        parsed.error = "--script goes with --headless";
    }
    return parsed;
}

}  // namespace gz
