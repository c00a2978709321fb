// Whether this copy of a program is installed or run from its build folder,
// told by the program's own location: a build folder holds the build's
// CMakeCache.txt beside the programs, an installed copy (under any prefix,
// below a packager's DESTDIR, or moved) has no such neighbour. The same
// binary is both, so nothing fixed when it was built could tell them apart.
#include <unistd.h>

#include <array>
#include <filesystem>

#include "platform/platform.h"

namespace gz {

bool runsInstalled() {
#ifdef __EMSCRIPTEN__
    // The page keeps the player's files in its own store, in one folder.
    return false;
#else
    std::array<char, 4096> path{};
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) {
        return false;
    }
    const std::filesystem::path program(std::string(path.data(), static_cast<std::size_t>(n)));
    std::error_code ec;
    return !std::filesystem::exists(program.parent_path() / "CMakeCache.txt", ec) && !ec;
#endif
}

}  // namespace gz
