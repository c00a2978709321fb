// A folder's hold on a POSIX system: an exclusive flock on a lock file named
// after the folder (its device and inode), in a folder of the user's own
// that no other user may enter ($XDG_RUNTIME_DIR/gzorb, else
// $TMPDIR/gzorb-UID or /tmp/gzorb-UID). Every copy of the user's programs
// takes the same lock; another user cannot open it, so cannot stall a save,
// and nothing is left in the player's folder. The kernel lets it go when
// the process ends, however it ends.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/posix/posix_files.h"
#include "platform/termination.h"

namespace gz {

struct FolderHold::System {
    posix::UniqueFd lock;
};

namespace {

// `path` as a folder that only this user may reach, made when missing;
// nothing when it is not one (another user made it first, say).
posix::UniqueFd privateFolder(const std::string& path) {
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

posix::UniqueFd holdsFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        if (posix::UniqueFd folder = privateFolder(std::string(runtime) + "/gzorb")) {
            return folder;
        }
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    return privateFolder(base + "/gzorb-" + std::to_string(::geteuid()));
}

}  // namespace

FolderHold::System* FolderHold::takeSystem(const std::string& directory, int waitMs) {
    struct stat folder {};
    if (::stat(directory.c_str(), &folder) != 0) {
        return nullptr;
    }
    const posix::UniqueFd holds = holdsFolder();
    if (!holds) {
        return nullptr;
    }
    char name[64];
    std::snprintf(name, sizeof name, "hold-%llx-%llx", static_cast<unsigned long long>(folder.st_dev),
                  static_cast<unsigned long long>(folder.st_ino));
    posix::UniqueFd lock(::openat(holds.get(), name, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!lock) {
        return nullptr;
    }
    // Polled rather than blocking, so a holder that never lets go costs a
    // bounded wait, and a program asked to end goes on at once.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || terminationSignal() != 0 ||
            std::chrono::steady_clock::now() >= giveUp) {
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return new System{std::move(lock)};
}

void FolderHold::letGoSystem(System* system) { delete system; }

}  // namespace gz
