// The temporaries of a write on a POSIX system: making one that is the
// user's alone, naming an unnamed one, and sweeping away what killed writes
// left.
#include "platform/posix/temporaries.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/posix_files.h"
#include "platform/posix/replacement_state.h"

namespace gz {
using posix::beforeCall;
using posix::UniqueFd;

namespace {

constexpr std::string_view kTempPrefix = ".gzorb-";
constexpr std::size_t kTempRandomChars = 6;
constexpr char kSwapSuffix = '~';

enum class TempKind { None, Temporary, Swap };

TempKind tempKindOf(const char* name) {
    std::size_t length = std::strlen(name);
    const bool swap = length > 0 && name[length - 1] == kSwapSuffix;
    length -= swap ? 1 : 0;
    if (length != kTempPrefix.size() + kTempRandomChars || std::string_view(name, kTempPrefix.size()) != kTempPrefix ||
        !std::all_of(name + kTempPrefix.size(), name + length,
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; })) {
        return TempKind::None;
    }
    return swap ? TempKind::Swap : TempKind::Temporary;
}

// True when `fd` is open and nobody else holds its lock: then it is ours
// (for as long as `fd` stays open).
bool lockedNow(const UniqueFd& fd) { return fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0; }

// A temporary is stale when nobody holds its lock; the name may have moved
// on since it was opened, so it is removed only while it names what was
// locked.
void removeIfStaleTemporary(int dirFd, const std::string& name, FileFaults* faults) {
    beforeCall(faults);
    UniqueFd fd(::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat held {};
    struct stat named {};
    if (!fd || ::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode) || !lockedNow(fd)) {
        return;
    }
    if (::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino) {
        beforeCall(faults);
        ::unlinkat(dirFd, name.c_str(), 0);
    }
}

// A swap name holds what an exchange displaced, for the write that made it
// to read: it is stale once the temporary it is named after is gone or
// nobody holds that one's lock. One that cannot be opened (another user's
// write, not yet complete) may be live and is left alone.
void removeIfStaleSwap(int dirFd, const std::string& name, FileFaults* faults) {
    const std::string temporary = name.substr(0, name.size() - 1);
    beforeCall(faults);
    const UniqueFd fd(::openat(dirFd, temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd ? !lockedNow(fd) : errno != ENOENT) {
        return;
    }
    beforeCall(faults);
    ::unlinkat(dirFd, name.c_str(), 0);
}

}  // namespace

namespace posix {

std::string randomTempName() {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::uint64_t counter = 0;
    std::uint64_t x = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                      (static_cast<std::uint64_t>(::getpid()) << 32) ^ (++counter * 0x9E3779B97F4A7C15ull);
    std::string name(kTempPrefix);
    for (std::size_t i = 0; i < kTempRandomChars; ++i) {
        x ^= x >> 29;
        x *= 0xBF58476D1CE4E5B9ull;
        name += kChars[x % (sizeof kChars - 1)];
    }
    return name;
}

std::string swapNameOf(const std::string& tempName) { return tempName + kSwapSuffix; }

void removeStaleTemporaries(int dirFd, FileFaults* faults, std::optional<std::vector<std::string>>* allNames) {
    beforeCall(faults);
    UniqueFd listFd(::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* dir = listFd ? ::fdopendir(listFd.get()) : nullptr;
    if (dir == nullptr) {
        return;
    }
    listFd.release();  // the DIR owns it now
    if (faults != nullptr) {
        ++faults->folderReads;
    }
    std::vector<std::pair<std::string, TempKind>> ours;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (const TempKind kind = tempKindOf(entry->d_name); kind != TempKind::None) {
            ours.emplace_back(entry->d_name, kind);
        }
        if (allNames != nullptr && std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    if (allNames != nullptr) {
        *allNames = std::move(names);
    }
    for (const auto& [name, kind] : ours) {
        if (kind == TempKind::Swap) {
            removeIfStaleSwap(dirFd, name, faults);
        } else {
            removeIfStaleTemporary(dirFd, name, faults);
        }
    }
}

bool canNameUnnamedFiles(const FileFaults* faults) {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can && (faults == nullptr || !faults->noUnnamedTemporaries);
}

std::string procPathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace posix

// The temporary is the user's alone until it is complete: unnamed, nobody
// else can reach it; named, it is made with mode 0600, and only the commit
// gives it the file's mode. Its lock is taken without waiting: nobody else
// can have opened a file that O_EXCL has just made for this user, and
// should one of the user's own programs have (taking it for stale), another
// name is tried.
WriteOutcome FileReplacement::State::makeTemporary() {
#ifdef O_TMPFILE
    if (posix::canNameUnnamedFiles(faults)) {
        beforeCall(faults);
        tempFd.reset(::openat(dirFd.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        if (tempFd) {
            beforeCall(faults);
            ::flock(tempFd.get(), LOCK_EX | LOCK_NB);
            return {};
        }
        // A file system without unnamed files says so in several ways; a
        // named temporary then tells the real trouble, if there is one.
    }
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = posix::randomTempName();
        beforeCall(faults);
        UniqueFd fd(::openat(dirFd.get(), name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd) {
            if (errno == EEXIST) {
                continue;
            }
            return fail(errno, errno == EACCES ? FileProblem::FolderNotWritable : FileProblem::None);
        }
        beforeCall(faults);
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            ::unlinkat(dirFd.get(), name.c_str(), 0);
            continue;
        }
        // Between creating and locking, a cleaner may have taken it for stale.
        struct stat held {};
        struct stat named {};
        if (::fstat(fd.get(), &held) != 0 || ::fstatat(dirFd.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
            continue;
        }
        tempFd = std::move(fd);
        tempName = name;
        return {};
    }
    return fail(EEXIST);
}

// Gives an unnamed temporary a name of ours, so it can be renamed.
bool FileReplacement::State::nameTemporary() {
    if (!tempName.empty()) {
        return true;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = posix::randomTempName();
        beforeCall(faults);
        if (::linkat(AT_FDCWD, posix::procPathOf(tempFd.get()).c_str(), dirFd.get(), name.c_str(), AT_SYMLINK_FOLLOW) ==
            0) {
            tempName = name;
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    errno = EEXIST;
    return false;
}

}  // namespace gz
