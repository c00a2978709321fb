// The real backend: an SDL2 window showing the visible page, the keyboard
// turned into the PC's key buffer and controller port, and the PC speaker
// synthesised on the audio thread.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace gz {

std::unique_ptr<Platform> makeSdlPlatform(const PlatformOptions& options);

}  // namespace gz
