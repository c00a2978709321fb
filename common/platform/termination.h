// The system asking a program to end: SIGTERM (kill, a shutdown), SIGINT
// (Ctrl+C in the terminal) and SIGHUP (the terminal or the session went
// away). Such a request is not a closed window: nobody is there to answer
// a question, so the program ends from whatever screen it is on, saving
// what its own exit saves. The handler only notes the signal; the front's
// polls (platform.h) look at the note and unwind the program with
// ProgramTerminated.
#pragma once

namespace gz {

// Installs the handlers for the three signals, except for one that was
// ignored when the program started, which stays ignored (`nohup`), and
// makes a write past the file size limit fail rather than kill the program
// (POSIX). Called once by main's runner, before the backend starts, so no
// library puts its own in their place.
void catchTerminationSignals();

// The signal that asked the program to end, 0 while none did.
int terminationSignal();

// Ends the process as the signal would have, now that the program has
// cleaned up: the parent (a shell, a session manager) sees it killed by
// that signal. Does nothing when no signal came.
void endAsSignalled();

}  // namespace gz
