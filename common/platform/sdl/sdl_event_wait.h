// Sleeping until the window has something to say or a moment comes.
#pragma once

#include <chrono>

namespace gz {

// Sleeps until `until` or until a host event (a key, the window) is
// waiting in SDL's queue, whichever comes first, without taking the event.
// True when an event is waiting. Wakes on the window system's own
// connection, so a program that waits costs nothing between events.
bool waitForEvent(std::chrono::steady_clock::time_point until);

}  // namespace gz
