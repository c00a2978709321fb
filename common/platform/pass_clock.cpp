#include "platform/pass_clock.h"

namespace gz {

PassClock::Turn PassClock::waitingPoll(Clock::time_point now) {
    if (!started_) {
        started_ = true;
        turn_ = now;
        resumed_ = now;
    }
    const Clock::duration work = now - resumed_;
    // A pass that did slow work ends when the work does: its length is the
    // work's, and the turns after it keep their spacing.
    turn_ += work > 2 * interval_ ? work : interval_;
    // Far behind (the machine stalled the program): start afresh rather
    // than rush through the passes the stall swallowed.
    if (now - turn_ > 4 * batch_) {
        turn_ = now;
    }
    return {turn_, turn_ + batch_};
}

}  // namespace gz
