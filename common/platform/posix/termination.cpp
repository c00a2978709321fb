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
        // A signal ignored when the program started (nohup ignores SIGHUP,
        // a shell's background job SIGINT) was meant to be: it stays so.
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(signal, &action, nullptr);
    }
#ifdef SIGXFSZ
    // A write past the file size limit (ulimit -f) would kill the program
    // without a word; ignored, it fails with EFBIG, and the save that made
    // it fails as any other does, keeping the old file.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
#endif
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
