// What replacing a file does the same way on every system: a replacement's
// life, giving it up, starting one, and writing a file under a new name.
// Each system's steps (open, write, flush, publish, commit) are in its own
// folder.
#include <memory>
#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/replacement_state.h"
#ifdef _WIN32
#include "platform/windows/replacement_state.h"
#else
#include "platform/posix/replacement_state.h"
#endif

namespace gz {

FileReplacement::FileReplacement(State* state) : state_(state) {}

// The source is left with a null state_, so its destructor and abandon() do nothing and its open()
// returns EBADF.
FileReplacement::FileReplacement(FileReplacement&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
    if (this != &other) {
        // state_ is the only pointer to the replacement held so far, so that one is given up
        // before it is overwritten.
        abandon();
        delete state_;
        state_ = std::exchange(other.state_, nullptr);
    }
    return *this;
}

FileReplacement::~FileReplacement() {
    abandon();
    delete state_;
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
    auto state = std::make_unique<FileReplacement::State>();
    // The state points into this Files object, which must therefore stay alive and in place as
    // long as the replacement does.
    state->faults = &faults_;
    state->commitHook = &commitHook_;
    state->restoreHook = &restoreHook_;
    state->keepOldFrom = keepOldFrom;
    state->newFileOnly = newFileOnly;
    state->path = std::move(path);
    return FileReplacement(state.release());
}

FileReplacement Files::beginReplace(const std::string& name, std::optional<std::uint64_t> keepOldFrom) {
    // An existing entry keeps its spelling on disk: "MYSET.GZB" rewrites "myset.gzb". A name that
    // is not plain becomes an empty path, which fails at open().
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
    if (outcome) {
        outcome = s.flushTemporary();
    }
    // The content is written and flushed once, before a name is chosen; only publishing is
    // repeated. With "a-1.txt" and "A-2.TXT" present, stem "a" and extension ".txt" give
    // "a-3.txt".
    for (int n = 1; outcome && n < 100000; ++n) {
        const std::string name = stem + "-" + std::to_string(n) + extension;
        if (resolve(name)) {
            continue;
        }
        outcome = s.publishNew(name);
        if (outcome) {
            outcome.name = name;
            s.dropTemporary();
            outcome = s.passedOn(outcome);
            // If the commit hook refused the new file, the working copy is taken back here, and
            // the caller gets the failure from passedOn().
            s.restoreIfUnpersisted();
            return outcome;
        }
        if (outcome.error == EEXIST) {
            // Clearing the error keeps the loop condition true; an error other than EEXIST ends
            // the loop and is returned.
            outcome = {};  // taken since the look: the next number
        }
    }
    // A successful outcome here means that all numbers up to 99999 were taken.
    return outcome ? WriteOutcome{EEXIST, {}} : outcome;
}

WriteOutcome writeFileAtomic(const std::string& path, const Bytes& content) {
    // No faults or hooks are set, and the path skips isPlainName() and resolve(), so it may
    // contain folders.
    auto state = std::make_unique<FileReplacement::State>();
    state->path = path;
    FileReplacement replacement(state.release());
    return replacement.replaceWith(content);
}

}  // namespace gz
