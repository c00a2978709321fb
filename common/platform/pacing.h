// Which polls are a program waiting. Both programs poll: a screen that
// waits for the player reads the keyboard, and often the clock, over and
// over as fast as the machine lets it, and the game counts the passes of
// its loop as its clock. Every backend asks this one policy at each poll
// and spends one poll interval on each poll it calls waiting (the window
// sleeps, the headless backend advances its virtual clock), so a waiting
// loop gives the processor away and every pass of a polling loop costs one
// interval, whatever else it reads: a pass of the speed test (key, port,
// clock) costs what a pass of a game (key, port) does.
//
// A poll is waiting when it is
// - a key read that finds no key, unless the program is working;
// - a read of the clock, or of the keyboard port, that gives the value the
//   previous read of the same source gave, with no key read in between: a
//   loop that waits for the clock to move.
// Every other poll is free: a key read that found a key, a key read while
// working, the first read of the clock or the port after a key read.
#pragma once

#include <chrono>
#include <cstdint>

namespace gz {

// How long a waiting poll lasts in the window and in the page: a game loop
// runs some two thousand passes a second, fine enough for every delay it
// counts.
constexpr std::chrono::microseconds kWaitingPollInterval{500};

class PollPacing {
public:
    // Each returns true when the poll it reports is a waiting one.
    bool keyRead(bool found);
    bool clockRead(double secondsSinceMidnight);
    bool portRead(std::uint8_t value);

    // Between these the program is busy rather than waiting: its key reads
    // are checks made between steps of work (the Escape check of sprite
    // loading) and are never paced. Calls nest.
    void beginWork() { ++work_; }
    void endWork() { work_ = work_ > 0 ? work_ - 1 : 0; }

private:
    // One source read over and over: its last value, and whether a key was
    // read since.
    struct Repeats {
        bool seen = false;
        bool keyReadSince = false;
        double last = 0;
        bool repeated(double value);
    };

    int work_ = 0;
    Repeats clock_;
    Repeats port_;
};

}  // namespace gz
