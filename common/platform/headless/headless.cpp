/*
 * Builds the front over a headless host, bare or layered, and keeps a reference to it for the test
 * controls.
 */
#include "platform/headless/headless.h"

namespace gz {

HeadlessPlatform::HeadlessPlatform() : HeadlessPlatform(Config{}) {}

HeadlessPlatform::HeadlessPlatform(Config config, const Layering& layering)
    : HeadlessPlatform(new HeadlessHost(std::move(config)), layering) {}

// host_ only borrows: what the layering returns must keep the host alive.
HeadlessPlatform::HeadlessPlatform(HeadlessHost* host, const Layering& layering)
    : Platform(layering ? layering(std::unique_ptr<Host>(host)) : std::unique_ptr<Host>(host)), host_(*host) {}

void HeadlessPlatform::setPollHook(std::function<void(HeadlessPlatform&)> hook) {
    // Wrapped in the lambda, an empty hook would pass poll()'s check and throw
    // std::bad_function_call.
    if (!hook) {
        host_.setPollHook(nullptr);
        return;
    }
    host_.setPollHook([this, hook = std::move(hook)] { hook(*this); });
}

}  // namespace gz
