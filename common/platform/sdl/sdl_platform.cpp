/*
 * Builds the window backend by giving one host to the front, bare or wrapped by the layering, and
 * keeping a reference to it for the host-side calls.
 */
#include "platform/sdl/sdl_platform.h"

namespace gz {

SdlPlatform::SdlPlatform(const PlatformOptions& options, const HostLayering& layering)
    : SdlPlatform(new SdlHost(options), layering) {}

SdlPlatform::SdlPlatform(SdlHost* host, const HostLayering& layering)
    : Platform(layering ? layering(std::unique_ptr<Host>(host)) : std::unique_ptr<Host>(host)), host_(*host) {}

std::unique_ptr<Platform> makeSdlPlatform(const PlatformOptions& options, const HostLayering& layering) {
    return std::make_unique<SdlPlatform>(options, layering);
}

}  // namespace gz
