// Reading, testing, listing and deleting files on a POSIX system.
#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/posix/posix_files.h"

namespace gz {
using posix::isRegularFile;
using posix::UniqueFd;

namespace {

// Tries made when the file at the end of a checked chain of links turns out
// to be a link itself by the time it is opened: someone is swapping names.
constexpr int kOpenTries = 3;

// The regular file `path` open for reading, through links mayFollowLink
// allows only; otherwise nothing, with `why` set. Never waits: a FIFO is
// opened without blocking and then refused.
UniqueFd openForReading(const std::string& path, FileOutcome& why) {
    for (int attempt = 0; attempt < kOpenTries; ++attempt) {
        const std::optional<std::string> target = posix::followLinks(path, nullptr, why);
        if (!target) {
            return UniqueFd();
        }
        UniqueFd fd(::open(target->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd) {
            if (errno == ELOOP) {
                continue;
            }
            why = FileOutcome{errno, {}, errno == EACCES ? FileProblem::FileNotReadable : FileProblem::None};
            return UniqueFd();
        }
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0) {
            why = FileOutcome{errno, {}};
            return UniqueFd();
        }
        if (S_ISDIR(st.st_mode)) {
            why = FileOutcome{EISDIR, {}};
            return UniqueFd();
        }
        if (!S_ISREG(st.st_mode)) {
            why = FileOutcome{EINVAL, {}, FileProblem::NotRegularFile};
            return UniqueFd();
        }
        return fd;
    }
    why = FileOutcome{ELOOP, {}};
    return UniqueFd();
}

}  // namespace

bool Files::exists(const std::string& name) const {
    const std::optional<std::string> entry = resolve(name);
    FileOutcome why;
    return entry && openForReading(pathOf(*entry), why);
}

std::optional<Bytes> Files::read(const std::string& name, std::size_t maxBytes, FileOutcome* why) const {
    FileOutcome failure;
    auto fail = [&](FileOutcome outcome) -> std::optional<Bytes> {
        if (why != nullptr) {
            *why = std::move(outcome);
        }
        return std::nullopt;
    };
    const std::optional<std::string> entry = resolve(name);
    if (!entry) {
        return fail(FileOutcome{isPlainName(name) ? ENOENT : EINVAL, {}});
    }
    const UniqueFd fd = openForReading(pathOf(*entry), failure);
    struct stat st {};
    if (!fd) {
        return fail(failure);
    }
    if (::fstat(fd.get(), &st) != 0) {
        return fail(FileOutcome{errno, {}});
    }
    Bytes content(static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, static_cast<std::uint64_t>(st.st_size))));
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::read(fd.get(), content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(FileOutcome{errno, {}});
        }
        if (n == 0) {
            break;  // shorter than it said
        }
        done += static_cast<std::size_t>(n);
    }
    content.resize(done);
    return content;
}

bool Files::isListed(const std::string& entry) const {
    const std::string path = pathOf(entry);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return false;  // a name that cannot be looked at is no file to list
    }
    if (!S_ISLNK(st.st_mode)) {
        return S_ISREG(st.st_mode);
    }
    return !posix::mayFollowLink(path, st) || isRegularFile(path);
}

bool Files::deleteRegularFile(const std::string& entry) {
    return isRegularFile(pathOf(entry)) && ::unlink(pathOf(entry).c_str()) == 0;
}

std::uint64_t Files::freeBytes() const {
    struct statvfs st {};
    if (::statvfs(directory_.c_str(), &st) != 0) {
        return 0;
    }
    // f_bavail counts the blocks an ordinary user may take, in units of f_frsize: 1000 blocks of
    // 4096 give 4096000 bytes. The limit below can only lower that.
    std::uint64_t free = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    if (faults_.diskLimit) {
        free = std::min(free, *faults_.diskLimit);
    }
    return free;
}

}  // namespace gz
