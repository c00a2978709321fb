#include "platform/sdl/sdl_platform.h"

namespace gz {

SdlPlatform::SdlPlatform(const PlatformOptions& options) : SdlPlatform(new SdlHost(options)) {}

SdlPlatform::SdlPlatform(SdlHost* host) : Platform(std::unique_ptr<Host>(host)), host_(*host) {}

std::unique_ptr<Platform> makeSdlPlatform(const PlatformOptions& options) {
    return std::make_unique<SdlPlatform>(options);
}

}  // namespace gz
