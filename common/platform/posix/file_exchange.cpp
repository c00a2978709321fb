// Replacing a file by exchange, where Linux can swap two names in one step
// (renameat2 with RENAME_EXCHANGE): the complete temporary takes the
// file's name and the file it displaces takes the temporary's, so the name
// always holds a whole file, and whatever was really in place, put there
// by whichever writer, is read back before it goes. A writer that finds
// there what it did not read merges it in and exchanges again (see
// Files::replaceMerging), so nothing another writer saved is lost, with or
// without a hold. Other systems and file systems that cannot exchange
// (NFS, older kernels) rename instead, after the still-current check.
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/posix_files.h"
#include "platform/posix/replacement_state.h"
#include "platform/posix/temporaries.h"

namespace gz {
using posix::beforeCall;
using posix::UniqueFd;

#if defined(__linux__) && defined(RENAME_EXCHANGE)

namespace {

// Exchanges tried when the name keeps coming and going under the write.
constexpr int kExchangeTries = 100;

// What says the exchange itself is refused: the file system has none, the
// kernel is older, a sandbox forbids the call. A rename that truly may not
// be made then fails on its own.
bool cannotExchange(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EXDEV || error == EPERM;
}

}  // namespace

// The displaced file is read through the swap name: the sweep of a
// concurrent write leaves it alone while the temporary it is named after
// (now the file in place) is locked by this write.
WriteOutcome FileReplacement::State::readDisplaced() {
    displaced.reset();
    beforeCall(faults);
    const UniqueFd fd(::openat(dirFd.get(), swapName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0) {
        return errno == EACCES ? fail(EACCES, FileProblem::FileNotReadable) : fail(EINVAL, FileProblem::NotRegularFile);
    }
    if (S_ISDIR(st.st_mode)) {
        return fail(EISDIR);
    }
    if (!S_ISREG(st.st_mode)) {
        return fail(EINVAL, FileProblem::NotRegularFile);
    }
    Bytes head(
        static_cast<std::size_t>(std::min<std::uint64_t>(*keepDisplaced, static_cast<std::uint64_t>(st.st_size))));
    std::size_t done = 0;
    while (done < head.size()) {
        beforeCall(faults);
        const ssize_t n = ::pread(fd.get(), head.data() + done, head.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return fail(errno);
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    head.resize(done);
    displaced = std::move(head);
    return {};
}

bool FileReplacement::State::exchangeInto(const std::string& name, WriteOutcome& outcome) {
    if (faults != nullptr && faults->noExchange) {
        return false;
    }
    if (!nameTemporary()) {
        outcome = fail(errno);
        return true;
    }
    if (!swapName.empty()) {
        ::unlinkat(dirFd.get(), swapName.c_str(), 0);  // left by a commit that failed
        swapName.clear();
    }
    const std::string swap = posix::swapNameOf(tempName);
    beforeCall(faults);
    if (::linkat(dirFd.get(), tempName.c_str(), dirFd.get(), swap.c_str(), 0) != 0) {
        return false;  // a file system without hard links
    }
    swapName = swap;
    auto unlinkSwap = [this] {
        beforeCall(faults);
        ::unlinkat(dirFd.get(), swapName.c_str(), 0);
        swapName.clear();
    };
    for (int attempt = 0; attempt < kExchangeTries; ++attempt) {
        beforeCall(faults);
        if (::renameat2(dirFd.get(), swapName.c_str(), dirFd.get(), name.c_str(), RENAME_EXCHANGE) == 0) {
            outcome = readDisplaced();
            if (!outcome) {
                // What took the name meanwhile is no file this save could
                // read (a folder, a pipe, another user's private file): it
                // goes back, as the file itself would have been refused.
                beforeCall(faults);
                ::renameat2(dirFd.get(), swapName.c_str(), dirFd.get(), name.c_str(), RENAME_EXCHANGE);
                return true;
            }
            exchanged = true;
            unlinkSwap();
            return true;
        }
        const int error = errno;
        if (error == ENOENT) {
            // No file has the name (any more): ours takes it only while
            // none does, and displaces nothing.
            beforeCall(faults);
            if (::linkat(dirFd.get(), swapName.c_str(), dirFd.get(), name.c_str(), 0) == 0) {
                exchanged = true;
                displaced.reset();
                unlinkSwap();
                outcome = {};
                return true;
            }
            if (errno == EEXIST) {
                continue;
            }
            outcome = fail(errno);
            return true;
        }
        unlinkSwap();
        if (cannotExchange(error)) {
            return false;
        }
        outcome = fail(error);
        return true;
    }
    outcome = fail(EEXIST);
    return true;
}

#else

WriteOutcome FileReplacement::State::readDisplaced() { return {}; }

bool FileReplacement::State::exchangeInto(const std::string&, WriteOutcome&) { return false; }

#endif

}  // namespace gz
