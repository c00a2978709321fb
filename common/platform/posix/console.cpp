// A POSIX program's command line is bytes, UTF-8 where the locale is, and a
// terminal is never made for a program: it is the one it was started from.
#include "platform/console.h"

namespace gz {

std::vector<std::string> commandLineWords(int argc, const char* const* argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void useBinaryMode(std::FILE*) {}

void releaseOwnConsole() {}

}  // namespace gz
