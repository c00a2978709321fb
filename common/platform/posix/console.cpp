// A POSIX program's command line is bytes, UTF-8 where the locale is, and a
// terminal shows what any program prints.
#include "platform/console.h"

namespace gz {

void connectConsole() {}

std::vector<std::string> commandLineWords(int argc, const char* const* argv) {
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace gz
