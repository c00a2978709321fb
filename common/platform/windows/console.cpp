// A Windows program's command line and console. The words come from the
// UTF-16 command line (main's are in the ANSI code page, which cannot hold
// every name). Every program is a console program, so that a shell waits
// for it, shows what it prints before the next prompt and gets its exit
// status; the manifest asks Windows 11 24H2 and later to make no console
// for one started from Explorer, and older systems' console is let go of
// as the window opens.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>

#include "platform/console.h"
#include "platform/windows/windows_files.h"

namespace gz {

std::vector<std::string> commandLineWords(int argc, const char* const* argv) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> words;
    if (wide == nullptr || count != argc) {
        // Not the command line main was given (a caller of its own): as is.
        words.assign(argv, argv + argc);
    } else {
        for (int i = 0; i < count; ++i) {
            words.push_back(windows::narrow(wide[i]));
        }
    }
    if (wide != nullptr) {
        ::LocalFree(wide);
    }
    for (std::size_t i = 1; i < words.size() && words[i] != "--"; ++i) {
        if (words[i] == "/?") {
            words[i] = "--help";
        }
    }
    return words;
}

void useBinaryMode(std::FILE* stream) { ::_setmode(::_fileno(stream), _O_BINARY); }

namespace {

bool isConsole(DWORD which) {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(which), &mode) != 0;
}

}  // namespace

void releaseOwnConsole() {
    DWORD processes[2];
    if (::GetConsoleWindow() == nullptr || ::GetConsoleProcessList(processes, 2) != 1) {
        return;
    }
    const bool outToConsole = isConsole(STD_OUTPUT_HANDLE);
    const bool errToConsole = isConsole(STD_ERROR_HANDLE);
    ::FreeConsole();
    if (outToConsole) {
        std::freopen("NUL", "w", stdout);
    }
    if (errToConsole) {
        std::freopen("NUL", "w", stderr);
    }
}

}  // namespace gz
