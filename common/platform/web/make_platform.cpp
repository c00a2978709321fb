// The WebAssembly build has one backend, the page it runs in.
#include "platform/backend.h"
#include "platform/web/web_host.h"

namespace gz {

std::unique_ptr<Platform> makePlatform(const PlatformOptions& options) { return makeWebPlatform(options); }

// The page's options name no file to read.
void checkPlatformOptions(const PlatformOptions&) {}

}  // namespace gz
