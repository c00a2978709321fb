// Replacing a file on a POSIX system: finding the target, the old file's
// owner, mode and tail, and putting the complete temporary in place (see
// files.h for the promises; temporaries.cpp makes the temporary,
// file_exchange.cpp puts it in place by exchange where it can).
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/replacement_state.h"
#include "platform/posix/temporaries.h"

namespace gz {
namespace fs = std::filesystem;
using posix::beforeCall;
using posix::UniqueFd;

namespace {

constexpr std::size_t kCopyChunk = 64 * 1024;

// The mode a new file gets: what the umask leaves of 0666. The umask can
// only be read by setting it; it is set to 077 meanwhile, so a file that
// another thread makes in that moment comes out more private, never less.
mode_t newFileMode() {
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes all of `bytes` at `offset`; false with errno set on failure.
bool writeAllAt(int fd, const std::uint8_t* bytes, std::size_t size, std::uint64_t offset, FileFaults* faults) {
    std::size_t done = 0;
    while (done < size) {
        beforeCall(faults);
        const ssize_t n = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string systemErrorReason(int error) {
    switch (error) {
        case EFBIG: return "larger than the file size limit set for the program, ulimit -f";
        case ENOSPC:
        case EDQUOT: return "no room on the disk";
        case EROFS: return "the disk is read-only";
        case EACCES:
        case EPERM: return "not allowed to write there";
        case EISDIR: return "a directory has that name";
        case ELOOP: return "too many symbolic links";
        case ENAMETOOLONG: return "the name is too long";
        case EIO: return "the disk failed";
        default: return std::strerror(error);
    }
}

// ---- FileReplacement ------------------------------------------------------

WriteOutcome FileReplacement::State::findTarget() {
    WriteOutcome failure;
    const std::optional<std::string> target = posix::followLinks(path, faults, failure);
    if (!target) {
        return failure;
    }
    const fs::path targetPath(*target);
    baseName = targetPath.filename().string();
    const std::string dir = targetPath.has_parent_path() ? targetPath.parent_path().string() : ".";
    beforeCall(faults);
    dirFd.reset(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd) {
        // Only reading is refused where the folder can be entered: its
        // stale temporaries could not be found.
        const bool unreadable = errno == EACCES && ::access(dir.c_str(), X_OK) == 0;
        return fail(errno, unreadable ? FileProblem::FolderNotReadable : FileProblem::None);
    }
    if (newFileOnly) {
        return {};
    }
    struct stat st {};
    beforeCall(faults);
    if (::fstatat(dirFd.get(), baseName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? WriteOutcome{} : fail(errno);
    }
    if (S_ISDIR(st.st_mode)) {
        return fail(EISDIR);
    }
    if (!S_ISREG(st.st_mode)) {
        return fail(EINVAL, FileProblem::NotRegularFile);
    }
    // Opening the old file is the test that the user may write it (and read
    // it, where its tail is kept); the kernel knows every rule that applies.
    const int access = keepOldFrom ? O_RDWR : O_WRONLY;
    beforeCall(faults);
    oldFd.reset(::openat(dirFd.get(), baseName.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!oldFd) {
        if (errno != EACCES) {
            return fail(errno);
        }
        const bool writable = ::faccessat(dirFd.get(), baseName.c_str(), W_OK, AT_EACCESS) == 0;
        return fail(EACCES, writable ? FileProblem::FileNotReadable : FileProblem::FileNotWritable);
    }
    beforeCall(faults);
    if (::fstat(oldFd.get(), &oldStat) != 0) {
        return fail(errno);
    }
    // No permission check binds the super-user; a file without a single write
    // bit is still meant to stay as it is.
    if (::geteuid() == 0 && (oldStat.st_mode & 0222) == 0) {
        return fail(EACCES, FileProblem::FileNotWritable);
    }
    return {};
}

// Gives the complete temporary the old file's owner, group and mode, or a
// new file's mode.
void FileReplacement::State::keepOwnerAndMode() {
    if (!oldFd) {
        beforeCall(faults);
        ::fchmod(tempFd.get(), newFileMode());
        return;
    }
    mode_t mode = oldStat.st_mode & 07777;
    beforeCall(faults);
    if (::fchown(tempFd.get(), oldStat.st_uid, oldStat.st_gid) != 0) {
        beforeCall(faults);
        if (::fchown(tempFd.get(), static_cast<uid_t>(-1), oldStat.st_gid) != 0) {
            // Another group would gain the old group's rights: it gets only
            // what everyone gets.
            mode = (mode & ~static_cast<mode_t>(070)) | ((mode & 07) << 3);
        }
    }
    beforeCall(faults);
    ::fchmod(tempFd.get(), mode);
}

WriteOutcome FileReplacement::State::open() {
    if (opened) {
        return {};
    }
    if (path.empty()) {
        return fail(EINVAL);
    }
    WriteOutcome outcome = findTarget();
    if (outcome) {
        posix::removeStaleTemporaries(dirFd.get(), faults, newFileOnly ? &folderNames : nullptr);
        outcome = makeTemporary();
    }
    if (!outcome) {
        dropTemporary();
        return outcome;
    }
    written = 0;
    opened = true;
    return {};
}

// Streams the old file's bytes past keepOldFrom onto the end of the new
// content, a chunk at a time, skipping holes so a sparse file stays sparse.
WriteOutcome FileReplacement::State::copyTail() {
    const auto oldSize = static_cast<std::uint64_t>(oldStat.st_size);
    if (!oldFd || !keepOldFrom || oldSize <= *keepOldFrom) {
        return {};
    }
    const std::uint64_t start = *keepOldFrom;
    const std::uint64_t tailSize = oldSize - start;
    std::vector<std::uint8_t> buffer(kCopyChunk);
    std::uint64_t dataBytes = 0;
    std::uint64_t at = start;
    while (at < oldSize) {
        std::uint64_t dataStart = at;
        std::uint64_t dataEnd = oldSize;
#if defined(SEEK_DATA) && defined(SEEK_HOLE)
        beforeCall(faults);
        const off_t data = ::lseek(oldFd.get(), static_cast<off_t>(at), SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) {
                break;  // only a hole is left
            }
            if (errno != EINVAL) {
                return fail(errno);
            }
        } else {
            dataStart = static_cast<std::uint64_t>(data);
            beforeCall(faults);
            const off_t hole = ::lseek(oldFd.get(), data, SEEK_HOLE);
            dataEnd = hole < 0 ? oldSize : std::min(oldSize, static_cast<std::uint64_t>(hole));
        }
#endif
        for (at = dataStart; at < dataEnd;) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kCopyChunk, dataEnd - at));
            beforeCall(faults);
            const ssize_t n = ::pread(oldFd.get(), buffer.data(), want, static_cast<off_t>(at));
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return fail(errno);
            }
            if (n == 0) {
                return fail(EIO);  // the old file shrank under us
            }
            const auto got = static_cast<std::size_t>(n);
            if (overLimit(dataBytes + got)) {
                return fail(ENOSPC);
            }
            if (!writeAllAt(tempFd.get(), buffer.data(), got, written + (at - start), faults)) {
                return fail(errno);
            }
            dataBytes += got;
            at += got;
        }
    }
    beforeCall(faults);
    if (::ftruncate(tempFd.get(), static_cast<off_t>(written + tailSize)) != 0) {
        return fail(errno);
    }
    return {};
}

WriteOutcome FileReplacement::State::flushTemporary() {
    keepOwnerAndMode();
    beforeCall(faults);
    return ::fsync(tempFd.get()) == 0 ? WriteOutcome{} : fail(errno);
}

WriteOutcome FileReplacement::State::publishNew(const std::string& name) { return publish(name, false); }

// Puts the flushed temporary in place as `name`: over an old file when
// `replace`, else only where no file is.
WriteOutcome FileReplacement::State::publish(const std::string& name, bool replace) {
    if (replace) {
        if (!nameTemporary()) {
            return fail(errno);
        }
        beforeCall(faults);
        if (::renameat(dirFd.get(), tempName.c_str(), dirFd.get(), name.c_str()) != 0) {
            return fail(errno);
        }
        tempName.clear();
        return {};
    }
    // link() never replaces: the name is claimed and written in one step.
    beforeCall(faults);
    const int linked = tempName.empty() ? ::linkat(AT_FDCWD, posix::procPathOf(tempFd.get()).c_str(), dirFd.get(),
                                                   name.c_str(), AT_SYMLINK_FOLLOW)
                                        : ::linkat(dirFd.get(), tempName.c_str(), dirFd.get(), name.c_str(), 0);
#ifdef RENAME_NOREPLACE
    // A file system without hard links may still rename without replacing.
    if (linked != 0 && !tempName.empty() && (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK)) {
        beforeCall(faults);
        if (::renameat2(dirFd.get(), tempName.c_str(), dirFd.get(), name.c_str(), RENAME_NOREPLACE) == 0) {
            tempName.clear();
            return {};
        }
    }
#endif
#ifdef __EMSCRIPTEN__
    // The browser's file system has neither hard links nor a rename that
    // refuses to replace. Only this program works in it (the page's other
    // tabs have folders of their own), so no writer can take the name
    // between the look and the rename.
    if (linked != 0 && !tempName.empty() && errno == EMLINK) {
        struct stat st {};
        if (::fstatat(dirFd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            return fail(EEXIST);
        }
        if (errno == ENOENT && ::renameat(dirFd.get(), tempName.c_str(), dirFd.get(), name.c_str()) == 0) {
            tempName.clear();
            return {};
        }
    }
#endif
    if (linked != 0) {
        return fail(errno);
    }
    if (!tempName.empty()) {
        beforeCall(faults);
        ::unlinkat(dirFd.get(), tempName.c_str(), 0);
        tempName.clear();
    }
    return {};
}

WriteOutcome FileReplacement::write(const Bytes& bytes) {
    if (state_ == nullptr || !state_->opened) {
        return WriteOutcome{EBADF, {}};
    }
    State& s = *state_;
    if (s.overLimit(bytes.size())) {
        return s.fail(ENOSPC);
    }
    if (!writeAllAt(s.tempFd.get(), bytes.data(), bytes.size(), s.written, s.faults)) {
        return s.fail(errno);
    }
    s.written += bytes.size();
    return {};
}

WriteOutcome FileReplacement::commit() {
    if (state_ != nullptr && state_->unpersisted) {
        return state_->passedOn(WriteOutcome{0, *state_->unpersisted});
    }
    if (state_ == nullptr || !state_->opened) {
        return WriteOutcome{EBADF, {}};
    }
    State& s = *state_;
    // A commit tried again starts its tail afresh.
    beforeCall(s.faults);
    if (::ftruncate(s.tempFd.get(), static_cast<off_t>(s.written)) != 0) {
        return s.fail(errno);
    }
    WriteOutcome outcome = s.copyTail();
    if (!outcome) {
        return outcome;
    }
    outcome = s.flushTemporary();
    if (!outcome) {
        return outcome;
    }
    s.beforeReplace();
    s.exchanged = false;
    if (!s.keepDisplaced || !s.exchangeInto(s.baseName, outcome)) {
        if (!s.checkStillCurrent(outcome)) {
            return outcome;
        }
        outcome = s.publish(s.baseName, true);
    }
    if (!outcome) {
        return outcome;
    }
    // The rename itself reaches the disk with the directory.
    beforeCall(s.faults);
    ::fsync(s.dirFd.get());
    outcome.name = s.baseName;
    s.dropTemporary();
    return s.passedOn(outcome);
}

}  // namespace gz
