// The system asking a program to end, on Windows: the console's Ctrl+C and
// Ctrl+Break, its window closed, the user logging off or the machine
// shutting down. Windows runs the handler on a thread of its own; it notes
// the request as the matching signal, which the backends' polls look at
// like a POSIX signal's note.
#include "platform/termination.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace gz {

namespace {

std::atomic<int> pendingSignal{0};
std::atomic<bool> cleanedUp{false};

BOOL WINAPI noteTermination(DWORD event) {
    const int signal = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
    int none = 0;
    // The first request decides how the process ends.
    pendingSignal.compare_exchange_strong(none, signal);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // Windows ends the process as soon as this returns: give the
        // program the few seconds the system allows to save and leave.
        for (int waited = 0; waited < 400 && !cleanedUp; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return TRUE;
}

}  // namespace

void catchTerminationSignals() { ::SetConsoleCtrlHandler(noteTermination, TRUE); }

int terminationSignal() { return pendingSignal; }

void endAsSignalled() {
    if (pendingSignal == 0) {
        return;
    }
    cleanedUp = true;
    // What a console program ended by Ctrl+C reports to its parent.
    ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace gz
