// Following symbolic links on a POSIX system, for reading and writing alike,
// only where no other user could have planted them (see files.h).
#include <array>
#include <cerrno>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/posix_files.h"

namespace gz::posix {

namespace {

// Symbolic links followed before a name counts as a loop, as the kernel does.
constexpr int kMaxLinks = 40;

}  // namespace

// The kernel's protected_symlinks rule looks only at sticky folders that
// everyone may write. A folder that others may write without the sticky bit
// lets them replace the player's own link with theirs, and a group folder
// lets every member plant one, so the rule is applied to both.
bool mayFollowLink(const std::string& path, const struct stat& link) {
    if (link.st_uid == ::geteuid()) {
        return true;
    }
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    struct stat dir {};
    if (::stat(parent.empty() ? "." : parent.c_str(), &dir) != 0) {
        return false;
    }
    const bool othersMayWrite = (dir.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return !othersMayWrite || dir.st_uid == link.st_uid;
}

std::optional<std::string> followLinks(std::string path, FileFaults* faults, FileOutcome& failure) {
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st {};
        beforeCall(faults);
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT) {
                return path;
            }
            failure = FileOutcome{errno, {}};
            return std::nullopt;
        }
        if (!S_ISLNK(st.st_mode)) {
            return path;
        }
        if (!mayFollowLink(path, st)) {
            failure = FileOutcome{EACCES, {}, FileProblem::PlantedLink};
            return std::nullopt;
        }
        std::array<char, 4096> target{};
        beforeCall(faults);
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size() - 1);
        if (n <= 0) {
            failure = FileOutcome{n == 0 ? ENOENT : errno, {}};
            return std::nullopt;
        }
        const std::string link(target.data(), static_cast<std::size_t>(n));
        path = link.front() == '/' ? link : (std::filesystem::path(path).parent_path() / link).string();
    }
    failure = FileOutcome{ELOOP, {}};
    return std::nullopt;
}

}  // namespace gz::posix
