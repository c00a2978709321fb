// What replacing a file does the same way on every system: a replacement's
// life, giving it up, starting one, replacing by merging, and writing a
// file under a new name.
// Each system's steps (open, write, flush, publish, commit) are in its own
// folder.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/replacement_state.h"
#ifdef _WIN32
#include "platform/windows/replacement_state.h"
#else
#include "platform/posix/replacement_state.h"
#endif

namespace gz {

// Carries the replacement of a file from its start to its commit or its undoing. A FileReplacement
// owns one State through a raw pointer, and its steps go open, write, commit, stopping at the
// first failure. Files builds the State and lends it its own faults and hooks. writeUnique and
// replaceMerging also reach into that State directly, one to publish under a numbered name, the
// other to see what an exchange displaced.
FileReplacement::FileReplacement(State* state) : state_(state) {}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
    // The replacement held until now is given up before its state is freed, because dropping the
    // temporary needs that state. A move onto itself must skip this or it would destroy what it
    // keeps.
    if (this != &other) {
        abandon();
        delete state_;
        state_ = std::exchange(other.state_, nullptr);
    }
    return *this;
}

FileReplacement::~FileReplacement() {
    // Runs after a successful commit too, so both calls in abandon() must have nothing left to do
    // by then.
    abandon();
    delete state_;
}

std::string FileOutcome::reason() const {
    // A named problem outranks the errno: EACCES with FolderNotReadable reads "you may not read
    // the folder". Only None falls through to the system's own reason.
    switch (problem) {
        case FileProblem::None: break;
        case FileProblem::NotRegularFile: return "it is not a regular file";
        case FileProblem::PlantedLink: return "a link another user made there, not followed";
        case FileProblem::FileNotWritable: return "you may not write the file";
        case FileProblem::FileNotReadable: return "you may not read the file";
        case FileProblem::FolderNotReadable: return "you may not read the folder";
        case FileProblem::FolderNotWritable: return "you may not write in the folder";
        case FileProblem::ChangedMeanwhile: return "the file kept changing while it was written";
    }
    return error == 0 ? "written" : systemErrorReason(error);
}

WriteOutcome FileReplacement::open() { return state_ != nullptr ? state_->open() : WriteOutcome{EBADF, {}}; }

WriteOutcome FileReplacement::replaceWith(const Bytes& content) {
    WriteOutcome outcome = open();
    if (outcome) {
        outcome = write(content);
    }
    if (outcome) {
        outcome = commit();
    }
    return outcome;
}

void FileReplacement::abandon() {
    if (state_ != nullptr) {
        state_->dropTemporary();
        state_->restoreIfUnpersisted();
    }
}

FileReplacement Files::replacementIn(std::string path, std::optional<std::uint64_t> keepOldFrom, bool newFileOnly) {
    // The state gets the addresses of this object's members, not copies, so the Files must outlive
    // the replacement and must not move while it lasts.
    auto state = std::make_unique<FileReplacement::State>();
    state->faults = &faults_;
    state->commitHook = &commitHook_;
    state->restoreHook = &restoreHook_;
    state->keepOldFrom = keepOldFrom;
    state->newFileOnly = newFileOnly;
    state->path = std::move(path);
    return FileReplacement(state.release());
}

FileReplacement Files::beginReplace(const std::string& name, std::optional<std::uint64_t> keepOldFrom) {
    return replacementIn(isPlainName(name) ? pathOf(resolve(name).value_or(name)) : std::string(), keepOldFrom, false);
}

WriteOutcome Files::writeUnique(const std::string& stem, const std::string& extension, const Bytes& content) {
    if (!isPlainName(stem + extension)) {
        return WriteOutcome{EINVAL, {}};
    }
    FileReplacement replacement = replacementIn(pathOf(stem + extension), std::nullopt, true);
    WriteOutcome outcome = replacement.open();
    if (outcome) {
        outcome = replacement.write(content);
    }
    FileReplacement::State& s = *replacement.state_;
    // The content is complete and flushed before a number is chosen, so the names tried below are
    // offered the same finished temporary and no try writes the bytes again.
    if (outcome) {
        outcome = s.flushTemporary();
    }
    if (!outcome) {
        return outcome;
    }
    // One read of the folder's names (the one open() made, where it made
    // one), however many look-alikes there are: a name taken since is
    // found by the write itself, which never replaces.
    std::optional<std::vector<std::string>> names = std::move(s.folderNames);
    if (!names) {
        names = entryNames();
    }
    if (!names) {
        return WriteOutcome{EACCES, {}, FileProblem::FolderNotReadable};
    }
    const std::vector<bool> taken = numbersTaken(*names, stem, extension);
    const std::size_t tries = taken.size() + 1000;
    for (std::size_t n = 1, tried = 0; tried < tries; ++n) {
        // Numbers known to be taken are skipped without counting as tries. Past the end of the
        // list nothing is known, so there publishNew alone tells whether a name is free.
        if (n < taken.size() && taken[n]) {
            continue;
        }
        ++tried;
        const std::string name = stem + "-" + std::to_string(n) + extension;
        outcome = s.publishNew(name);
        if (outcome) {
            outcome.name = name;
            s.dropTemporary();
            outcome = s.passedOn(outcome);
            s.restoreIfUnpersisted();
            return outcome;
        }
        if (outcome.error != EEXIST) {
            return outcome;
        }
    }
    return WriteOutcome{EEXIST, {}};
}

WriteOutcome Files::replaceMerging(const std::string& name, std::size_t headBytes,
                                   const std::function<Bytes(const std::optional<Bytes>&)>& workOut,
                                   const std::function<Bytes(const Bytes&)>& mergeIn) {
    WriteOutcome outcome{EAGAIN, {}, FileProblem::ChangedMeanwhile};
    std::optional<Bytes> expected;  // what the next replace should find in place
    Bytes content;
    bool readAgain = true;
    // Say the file holds A and workOut makes C1. If the exchange displaces B instead of A, C1
    // becomes the expected content, mergeIn(B) makes C2, and the next round puts C2 over C1. If
    // that displaces C1, nobody wrote in between and the loop is done.
    for (int round = 0; round < kMergeTries; ++round) {
        if (readAgain) {
            expected = read(name, headBytes);
            content = workOut(expected);
            readAgain = false;
        }
        FileReplacement replacement = beginReplace(name, headBytes);
        FileReplacement::State& s = *replacement.state_;
        s.keepDisplaced = headBytes;
        // Compares heads only, up to headBytes. The lambda refers to locals of this call, so it
        // must not be run after the call returns; the replacement holding it ends with each round.
        s.stillCurrent = [this, &name, headBytes, &expected] { return read(name, headBytes) == expected; };
        outcome = replacement.replaceWith(content);
        if (outcome.problem == FileProblem::ChangedMeanwhile) {
            readAgain = true;
            continue;
        }
        // Done when the write failed, when nothing was exchanged, or when the displaced head is
        // the expected one. The last round returns here too, so mergeIn never builds content that
        // no round would write.
        if (!outcome || !s.exchanged || !s.displaced || s.displaced == expected || round + 1 == kMergeTries) {
            return outcome;
        }
        // Another writer's file was in place, and now it is not: what it
        // held goes into the next content, which replaces this one.
        expected = std::move(content);
        content = mergeIn(*s.displaced);
    }
    return outcome;
}

WriteOutcome writeFileAtomic(const std::string& path, const Bytes& content) {
    // No Files takes part, so the state keeps its default faults and hooks, and no other spelling
    // of the name is looked for.
    auto state = std::make_unique<FileReplacement::State>();
    state->path = path;
    FileReplacement replacement(state.release());
    return replacement.replaceWith(content);
}

}  // namespace gz
