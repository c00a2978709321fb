// What the state of a file replacement holds on every system: what was
// asked for, how far the write got, and how a change reaches lasting
// storage. Each system's FileReplacement::State (posix/, windows/) adds its
// handles and its steps; what replacing does the same way everywhere
// (file_replacement.cpp) uses only these and the steps every State has:
// open(), flushTemporary(), publishNew(name) (put in place where no file
// is) and dropTemporary().
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/files.h"

namespace gz {

struct SharedReplacementState {
    FileFaults* faults = nullptr;
    const std::function<bool()>* commitHook = nullptr;  // the Files object's
    const std::function<void()>* restoreHook = nullptr;
    std::string path;  // as the caller named it
    std::optional<std::uint64_t> keepOldFrom;
    bool newFileOnly = false;  // writeUnique: there is no old file

    bool opened = false;
    std::uint64_t written = 0;
    // In the working copy, but refused by the lasting storage: its name.
    std::optional<std::string> unpersisted;

    static WriteOutcome fail(int error) { return WriteOutcome{error != 0 ? error : EIO, {}}; }
    bool overLimit(std::uint64_t more) const {
        return faults != nullptr && faults->diskLimit && written + more > *faults->diskLimit;
    }
    // A write that landed, once the commit hook has passed it on.
    WriteOutcome passedOn(WriteOutcome landed) {
        unpersisted.reset();
        if (commitHook != nullptr && *commitHook && !(*commitHook)()) {
            unpersisted = landed.name;
            return WriteOutcome{EIO, {}};
        }
        return landed;
    }
    // A refused change that will not be tried again leaves the working copy.
    void restoreIfUnpersisted() {
        if (unpersisted && restoreHook != nullptr && *restoreHook) {
            (*restoreHook)();
        }
        unpersisted.reset();
    }
};

}  // namespace gz
