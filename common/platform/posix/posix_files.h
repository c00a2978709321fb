// What the POSIX file code shares: a file descriptor that closes itself, the
// regular-file test, the rule for links, and the test hook that counts the
// system calls a write makes.
#pragma once

#include <csignal>
#include <optional>
#include <string>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

namespace gz::posix {

// Counts a system call of a write for the kill hook.
inline void beforeCall(FileFaults* faults) {
    if (faults != nullptr && faults->killAtCall && ++faults->calls >= *faults->killAtCall) {
        ::raise(SIGKILL);
    }
}

// A regular file, where a link leads (stat, not lstat).
inline bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether the link `path` (lstat'ed as `link`) may be followed: see
// "Links" in files.h.
bool mayFollowLink(const std::string& path, const struct stat& link);

// Where `path` leads: the path itself, or where its chain of symbolic links
// ends (which need not exist yet). Nothing, with `failure` set, for a chain
// that passes a link mayFollowLink refuses, loops or cannot be read.
std::optional<std::string> followLinks(std::string path, FileFaults* faults, FileOutcome& failure);

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~UniqueFd() { reset(); }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    explicit operator bool() const { return fd_ >= 0; }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

}  // namespace gz::posix
