#include "platform/sdl/sdl_event_wait.h"

#include <SDL.h>

#include <thread>

#include "platform/sdl/sdl_video.h"

namespace gz {

bool waitForEvent(std::chrono::steady_clock::time_point until) {
    using namespace std::chrono;
    const auto left = until - steady_clock::now();
    // SDL waits in whole milliseconds; the rest is slept without it, so a
    // wait ends on time rather than up to a millisecond late.
    const auto wholeMs = duration_cast<milliseconds>(left);
    // SDL's invisible drivers cannot wait for an event: SDL would poll every
    // millisecond instead. Nothing comes from outside there anyway.
    static const bool canWait = !drawsNowhere(SDL_GetCurrentVideoDriver());
    if (canWait && wholeMs.count() >= 1) {
        const bool waiting = SDL_WaitEventTimeout(nullptr, static_cast<int>(wholeMs.count())) == 1;
        // The wait leaves the marker of its pump in the queue; SDL_PollEvent
        // would stop at it and leave every event behind it for a later poll.
        SDL_FlushEvent(SDL_POLLSENTINEL);
        if (waiting) {
            return true;
        }
    }
    std::this_thread::sleep_until(until);
    return false;
}

}  // namespace gz
