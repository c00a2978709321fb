// The WebAssembly build has one backend, the page it runs in.
#include "platform/platform.h"
#include "platform/web/web_platform.h"

namespace gz {

std::unique_ptr<Platform> makePlatform(const PlatformOptions& options) { return makeWebPlatform(options); }

// The page's options name no file to read.
void checkPlatformOptions(const PlatformOptions&) {}

}  // namespace gz
