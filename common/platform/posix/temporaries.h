// The temporaries a write leaves in the target's folder on a POSIX system:
// their names, and how the next write tells and removes the ones a killed
// write left.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace gz::posix {

// A name no other file is likely to have: ".gzorb-" and six letters or
// digits. Creating it with O_EXCL settles it.
std::string randomTempName();

// The name a temporary gets for an exchange (see file_exchange.cpp): the
// file it displaces is found there. It stays ours while the temporary it
// is named after is locked.
std::string swapNameOf(const std::string& tempName);

// Removes the temporaries in the folder that no live write holds: ours by
// their name, with nobody holding their lock (every write locks its
// temporary until it ends, and a killed process loses its locks). Locks are
// only ever tried, never waited for. With `allNames`, every name the sweep
// read is kept there.
void removeStaleTemporaries(int dirFd, FileFaults* faults, std::optional<std::vector<std::string>>* allNames);

// Whether an unnamed temporary can be given a name (through /proc).
bool canNameUnnamedFiles(const FileFaults* faults);
std::string procPathOf(int fd);

}  // namespace gz::posix
