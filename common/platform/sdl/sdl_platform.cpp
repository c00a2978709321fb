#include "platform/sdl/sdl_platform.h"

#include <stdexcept>

namespace gz {

// Interim: the window backend is being written; until then only the
// headless backend runs.
std::unique_ptr<Platform> makeSdlPlatform(const PlatformOptions&) {
    throw std::runtime_error("the SDL backend is not available yet; run with --headless");
}

}  // namespace gz
