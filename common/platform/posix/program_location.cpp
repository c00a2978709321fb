// Whether this copy of a program is installed or run from its build folder,
// told by the program's own location: a build folder holds the build's
// CMakeCache.txt beside the programs, an installed copy (under any prefix,
// below a packager's DESTDIR, or moved) has no such neighbour. The same
// binary is both, so nothing fixed when it was built could tell them apart.
#include <unistd.h>
#ifdef __linux__
#include <sys/auxv.h>
#endif

#include <array>
#include <filesystem>
#include <optional>

#include "platform/data_folder.h"

namespace gz {

namespace fs = std::filesystem;

#ifndef __EMSCRIPTEN__
namespace {

// The running program's file, or nothing when it cannot be known.
std::optional<fs::path> programFile() {
    std::array<char, 4096> path{};
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n > 0) {
        return fs::path(std::string(path.data(), static_cast<std::size_t>(n)));
    }
#ifdef __linux__
    // Without /proc (a chroot, say), the name it was started by, which is
    // taken from where it was started: the folder has not changed yet.
    if (const auto* name = reinterpret_cast<const char*>(::getauxval(AT_EXECFN)); name != nullptr) {
        std::error_code ec;
        fs::path file = fs::canonical(name, ec);
        if (!ec) {
            return file;
        }
    }
#endif
    return std::nullopt;
}

}  // namespace
#endif

bool runsInstalled() {
#ifdef __EMSCRIPTEN__
    // The page keeps the player's files in its own store, in one folder.
    return false;
#else
    const std::optional<fs::path> program = programFile();
    std::error_code ec;
    return program && !fs::exists(program->parent_path() / "CMakeCache.txt", ec) && !ec;
#endif
}

}  // namespace gz
