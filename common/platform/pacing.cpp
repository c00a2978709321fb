/*
 * Compares successive clock and port readings separately; a key read, even an empty one, makes the
 * next of each free.
 */
#include "platform/pacing.h"

namespace gz {

bool PollPacing::Repeats::repeated(double value) {
    // Without seen, a first reading of 0 would match last's initial 0.
    const bool same = seen && !keyReadSince && value == last;
    seen = true;
    keyReadSince = false;
    last = value;
    return same;
}

bool PollPacing::keyRead(bool found) {
    clock_.keyReadSince = true;
    port_.keyReadSince = true;
    return !found && work_ == 0;
}

bool PollPacing::clockRead(double secondsSinceMidnight) { return clock_.repeated(secondsSinceMidnight); }

bool PollPacing::portRead(std::uint8_t value) { return port_.repeated(value); }

}  // namespace gz
