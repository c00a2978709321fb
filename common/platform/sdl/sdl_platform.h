// The window backend: the front (platform.h) over the window's host
// (sdl_host.h), with the host's side that tests and benchmarks reach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_host.h"

namespace gz {

class SdlPlatform final : public Platform {
public:
    // Opens the window; throws std::runtime_error when there is no display
    // to open it on. The front runs on the window's host, or on what
    // `layering` puts over it.
    explicit SdlPlatform(const PlatformOptions& options, const HostLayering& layering = {});

    // ---- Host side, for tests and benchmarks ----------------------------
    // Handles every waiting host event, then presents if a present is due.
    void pumpEvents() { host_.pumpEvents(); }
    // Presents the visible page at once.
    void presentNow() { host_.presentNow(); }
    int clientWidth() const { return host_.clientWidth(); }
    int clientHeight() const { return host_.clientHeight(); }
    bool fullscreen() const { return host_.fullscreen(); }
    bool muted() const { return host_.muted(); }
    // The sound device is closed or paused until the next tone (see
    // SdlSpeaker::rest), and how often one has been opened.
    bool soundResting() const { return host_.soundResting(); }
    int soundDeviceOpens() const { return host_.soundDeviceOpens(); }
    std::size_t gamepadsConnected() const { return host_.gamepadsConnected(); }
    // Presents so far.
    std::uint64_t presentedFrames() const { return host_.presentedFrames(); }

private:
    SdlPlatform(SdlHost* host, const HostLayering& layering);

    SdlHost& host_;
};

std::unique_ptr<Platform> makeSdlPlatform(const PlatformOptions& options, const HostLayering& layering = {});

}  // namespace gz
