// Keeping a library's own chatter off the terminal.
#pragma once

namespace gz {

// While one exists, whatever anything in the process writes to stderr is
// thrown away; the old stderr comes back when it ends. The sound libraries
// print several lines of their own while they look for a device that is
// not there, before SDL says so in one.
class QuietStderr {
public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

}  // namespace gz
