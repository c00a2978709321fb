#include "platform/termination.h"

#include <csignal>

namespace gz {

namespace {

volatile std::sig_atomic_t pendingSignal = 0;

extern "C" void noteTermination(int signal) {
    // The first signal decides how the process ends; a second one while
    // the program saves must not cut the save short.
    if (pendingSignal == 0) {
        pendingSignal = signal;
    }
}

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

void catchTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = noteTermination;
    sigemptyset(&action.sa_mask);
    // Sleeps and reads carry on; the note is looked at within a poll.
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) {
        sigaction(signal, &action, nullptr);
    }
}

int terminationSignal() { return pendingSignal; }

void endAsSignalled() {
    const int signal = pendingSignal;
    if (signal == 0) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    std::raise(signal);
}

}  // namespace gz
