// The user's data folder (%APPDATA%\gzorb) and entering a data folder on
// Windows.
#include <filesystem>
#include <stdexcept>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shlobj.h>

#include "platform/data_folder.h"
#include "platform/printable.h"
#include "platform/host_path.h"
#include "platform/windows/windows_files.h"

namespace gz {

const char* const kUserDataHelp = "work in %APPDATA%\\gzorb";
const char* const kUserDataUnknown = "the folder for application data is not known";

namespace {

// Callers use the filesystem overloads that report through `ec`, so a failure turns into an
// exception here, with the folder named in a printable form. A clear `ec` passes through without
// effect.
void failToUseIf(const std::string& dir, const std::error_code& ec) {
    if (ec) {
        throw std::runtime_error("cannot use the data folder " + printableForMessage(dir, kLongestShownPath) + ": " +
                                 ec.message());
    }
}

bool isAbsolute(const std::wstring& path) {
    // "C:\x" and "\\server\share" pass. "C:x" and "\x" do not, since they still depend on the
    // current folder or drive. The size test comes first, so that index 2 exists.
    return (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) || path.starts_with(L"\\\\");
}

}  // namespace

// An APPDATA that is unset or relative is passed over for the system's own answer. The result is
// empty when neither gives a folder.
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

void makeDataDirectory(const std::string& dir) {
    // A folder under the user's profile is private to the user already: it
    // inherits the profile's access rules.
    std::error_code ec;
    // A folder that already exists is no error, so this can be repeated at each start.
    std::filesystem::create_directories(hostPath(dir), ec);
    failToUseIf(dir, ec);
}

void enterDataDirectory(const std::string& dir) {
    makeDataDirectory(dir);
    std::error_code ec;
    // The current folder belongs to the whole process: relative paths resolve inside `dir` from
    // here on, in every thread.
    std::filesystem::current_path(hostPath(dir), ec);
    failToUseIf(dir, ec);
}

}  // namespace gz
