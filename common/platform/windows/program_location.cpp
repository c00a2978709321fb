// Whether this copy of a program is installed or run from its build folder,
// told as on other systems by the program's own location: a build folder
// holds the build's CMakeCache.txt beside the programs, an installed or
// unzipped copy has no such neighbour.
#include <filesystem>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/data_folder.h"

namespace gz {

bool runsInstalled() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) {
            return false;
        }
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::error_code ec;
    return !std::filesystem::exists(std::filesystem::path(path).parent_path() / "CMakeCache.txt", ec) && !ec;
}

}  // namespace gz
