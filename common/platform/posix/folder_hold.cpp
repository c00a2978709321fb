// A folder's hold on a POSIX system: an exclusive flock on a lock file named
// after the folder (its device and inode), in a folder of the user's own
// that no other user may enter: $XDG_CACHE_HOME/gzorb (~/.cache/gzorb), or
// where the home cannot take it, /tmp/gzorb-UID ($TMPDIR for /tmp). Every
// copy of the user's programs takes the same lock; another user cannot open
// it, so cannot stall a save, and nothing is left in the player's folder.
// The lock file goes when the hold ends; the kernel lets the lock go when
// the process ends, however it ends.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/posix/posix_files.h"
#include "platform/termination.h"

namespace gz {

struct FolderHold::System {
    posix::UniqueFd holds;  // the folder of lock files
    std::string name;
    posix::UniqueFd lock;
};

namespace {

// `path` as a folder that only this user may enter, made (with its parent)
// when missing; nothing when it is not one (another user made it first).
posix::UniqueFd privateFolder(const std::string& path) {
    const std::string parent = path.substr(0, path.find_last_of('/'));
    if (!parent.empty()) {
        ::mkdir(parent.c_str(), 0700);
    }
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return posix::UniqueFd();
    }
    posix::UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!folder || ::fstat(folder.get(), &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        return posix::UniqueFd();
    }
    return folder;
}

std::string absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? value : "";
}

// The same folder for every copy of the user's programs, whichever way each
// was started (a session's XDG_RUNTIME_DIR comes and goes, the home stays).
posix::UniqueFd holdsFolder() {
    std::string cache = absoluteFromEnvironment("XDG_CACHE_HOME");
    if (cache.empty()) {
        std::string home = absoluteFromEnvironment("HOME");
        if (home.empty()) {
            const passwd* entry = ::getpwuid(::geteuid());
            home = entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/' ? entry->pw_dir : "";
        }
        cache = home.empty() ? "" : home + "/.cache";
    }
    if (!cache.empty()) {
        if (posix::UniqueFd folder = privateFolder(cache + "/gzorb")) {
            return folder;
        }
    }
    const std::string tmp = absoluteFromEnvironment("TMPDIR");
    return privateFolder((tmp.empty() ? std::string("/tmp") : tmp) + "/gzorb-" + std::to_string(::geteuid()));
}

}  // namespace

FolderHold::System* FolderHold::takeSystem(const std::string& directory, int waitMs) {
    struct stat folder {};
    if (::stat(directory.c_str(), &folder) != 0) {
        return nullptr;
    }
    posix::UniqueFd holds = holdsFolder();
    if (!holds) {
        return nullptr;
    }
    char name[64];
    std::snprintf(name, sizeof name, "hold-%llx-%llx", static_cast<unsigned long long>(folder.st_dev),
                  static_cast<unsigned long long>(folder.st_ino));
    // Polled rather than blocking, so a holder that never lets go costs a
    // bounded wait, and a program asked to end goes on at once.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        posix::UniqueFd lock(::openat(holds.get(), name, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!lock) {
            return nullptr;
        }
        while (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || terminationSignal() != 0 ||
                std::chrono::steady_clock::now() >= giveUp) {
                return nullptr;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The holder before may have removed the file as it let go: the lock
        // of a file no longer there holds nothing off.
        struct stat held {};
        struct stat named {};
        if (::fstat(lock.get(), &held) == 0 && ::fstatat(holds.get(), name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            return new System{std::move(holds), name, std::move(lock)};
        }
        if (std::chrono::steady_clock::now() >= giveUp) {
            return nullptr;
        }
    }
}

void FolderHold::letGoSystem(System* system) {
    if (system != nullptr) {
        // Removed while still locked, so whoever opens the name next makes a
        // fresh file, and whoever waits on this one sees it gone.
        ::unlinkat(system->holds.get(), system->name.c_str(), 0);
        delete system;
    }
}

}  // namespace gz
