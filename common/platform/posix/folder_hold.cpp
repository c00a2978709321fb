// A folder's hold on a POSIX system: an exclusive flock on the folder
// itself, which every copy of the program takes the same way, so no lock
// file is left in the player's folder. The kernel lets it go when the
// process ends, however it ends.
#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>

#include "platform/files.h"
#include "platform/posix/posix_files.h"

namespace gz {

struct FolderHold::System {
    posix::UniqueFd folder;
};

FolderHold::System* FolderHold::takeSystem(const std::string& directory, int waitMs) {
    posix::UniqueFd folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
        return nullptr;
    }
    // Polled rather than blocking, so a holder that never lets go costs a
    // bounded wait.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (::flock(folder.get(), LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= giveUp) {
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return new System{std::move(folder)};
}

void FolderHold::letGoSystem(System* system) { delete system; }

}  // namespace gz
