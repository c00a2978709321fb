// A whole file named on the command line (a script, a replay), read with a
// bound: a path that names a directory, a device, a pipe or a huge file is
// refused before it is read, and one that grows meanwhile is cut at the
// bound and refused too.
#pragma once

#include <cstdint>
#include <string>

namespace gz {

struct HostFileRead {
    std::string bytes;
    // Empty when the file was read; else the refusal, naming the file, for
    // the player ("<path>: is a directory, not a script").
    std::string refusal;
};

// `kind` names what the file should be ("script", "replay").
HostFileRead readHostFile(const std::string& path, std::uintmax_t mostBytes, const std::string& kind);

}  // namespace gz
