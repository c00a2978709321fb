// The user's data folder (%APPDATA%\gzorb), entering a data folder, and the
// console of a windowed program on Windows.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <shlobj.h>
#include <windows.h>

#include "platform/data_folder.h"
#include "platform/host_path.h"
#include "platform/platform.h"
#include "platform/windows/windows_files.h"

namespace gz {

const char* const kUserDataHelp = "work in %APPDATA%\\gzorb";
const char* const kUserDataUnknown = "the folder for application data is not known";

namespace {

bool isAbsolute(const std::wstring& path) {
    return (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) || path.starts_with(L"\\\\");
}

}  // namespace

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

std::string userDataDirectory() {
    if (const wchar_t* env = ::_wgetenv(L"APPDATA"); env != nullptr && isAbsolute(env)) {
        return windows::narrow(env) + "\\gzorb";
    }
    PWSTR known = nullptr;
    std::string folder;
    if (::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known) == S_OK) {
        folder = windows::narrow(known) + "\\gzorb";
    }
    ::CoTaskMemFree(known);
    return folder;
}

void enterDataDirectory(const std::string& dir) {
    // A folder under the user's profile is private to the user already: it
    // inherits the profile's access rules.
    std::error_code ec;
    const std::filesystem::path path = hostPath(dir);
    std::filesystem::create_directories(path, ec);
    if (!ec) {
        std::filesystem::current_path(path, ec);
    }
    if (ec) {
        throw std::runtime_error("cannot use the data folder " + dir + ": " + ec.message());
    }
}

}  // namespace gz
