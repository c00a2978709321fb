// What the state of a file replacement holds on every system: what was
// asked for, how far the write got, and how a change reaches lasting
// storage. Each system's FileReplacement::State (posix/, windows/) adds its
// handles and its steps; what replacing does the same way everywhere
// (file_replacement.cpp) uses only these and the steps every State has:
// open(), flushTemporary() (the temporary made complete: its mode, and its
// bytes on the disk), publishNew(name) (put in place where no file is) and
// dropTemporary().
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace gz {

// The system's words for an errno value, where no FileProblem says more
// (each system's file_replacement.cpp).
std::string systemErrorReason(int error);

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

    // Set by Files::replaceMerging. stillCurrent is asked just before the
    // old file is replaced by a rename; with keepDisplaced, the commit
    // exchanges instead where the system can, and keeps that many bytes of
    // the file it displaced.
    std::function<bool()> stillCurrent;
    std::optional<std::size_t> keepDisplaced;
    // What the last commit did: it exchanged, and the head of the file it
    // displaced (nothing: no file had the name, or not a regular one).
    bool exchanged = false;
    std::optional<Bytes> displaced;
    // Every name in the target's folder, where open() read them anyway (the
    // sweep for stale temporaries of a new file's write, on POSIX).
    std::optional<std::vector<std::string>> folderNames;

    static WriteOutcome fail(int error, FileProblem problem = FileProblem::None) {
        return WriteOutcome{error != 0 ? error : EIO, {}, problem};
    }
    // Where a test lets another writer in, in a replacement that merges.
    void beforeReplace() const {
        if ((stillCurrent || keepDisplaced) && faults != nullptr && faults->beforeReplace) {
            faults->beforeReplace();
        }
    }
    // False (with the outcome to give) when the caller's check says the old
    // file changed since it was read.
    bool checkStillCurrent(WriteOutcome& outcome) const {
        if (!stillCurrent) {
            return true;
        }
        if (stillCurrent()) {
            return true;
        }
        outcome = fail(EAGAIN, FileProblem::ChangedMeanwhile);
        return false;
    }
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
