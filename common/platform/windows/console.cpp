// A Windows program's command line and console: the words come from the
// UTF-16 command line (main's are in the ANSI code page, which cannot hold
// every name), and a windowed program is given its parent's console.
#include <cstdio>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>

#include "platform/console.h"
#include "platform/windows/windows_files.h"

namespace gz {

// The game and the designer are windowed programs, which Windows starts
// without standard handles: their --help, --version and refusals would be
// lost. Started from a console, they write to that console instead; output
// sent to a file or a pipe is kept as it is.
void connectConsole() {
    const bool hasOut =
        ::GetStdHandle(STD_OUTPUT_HANDLE) != nullptr && ::GetStdHandle(STD_OUTPUT_HANDLE) != INVALID_HANDLE_VALUE;
    const bool hasErr =
        ::GetStdHandle(STD_ERROR_HANDLE) != nullptr && ::GetStdHandle(STD_ERROR_HANDLE) != INVALID_HANDLE_VALUE;
    if ((hasOut && hasErr) || !::AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    if (!hasOut) {
        std::freopen("CONOUT$", "w", stdout);
    }
    if (!hasErr) {
        std::freopen("CONOUT$", "w", stderr);
    }
}

std::vector<std::string> commandLineWords(int argc, const char* const* argv) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr || count != argc) {
        // Not the command line main was given (a caller of its own): as is.
        if (wide != nullptr) {
            ::LocalFree(wide);
        }
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> words;
    for (int i = 0; i < count; ++i) {
        words.push_back(windows::narrow(wide[i]));
    }
    ::LocalFree(wide);
    return words;
}

}  // namespace gz
