// Reading, testing and deleting files on a POSIX system.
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

// A folder, or a name that resolve finds no entry for, gives false even if it could be opened.
bool Files::exists(const std::string& name) const {
    auto entry = resolve(name);
    if (!entry || !isRegularFile(pathOf(*entry))) {
        return false;
    }
    return ::access(pathOf(*entry).c_str(), R_OK) == 0;
}

std::optional<Bytes> Files::read(const std::string& name, std::size_t maxBytes) const {
    auto entry = resolve(name);
    if (!entry) {
        return std::nullopt;
    }
    // Without O_NONBLOCK, opening a FIFO would wait for a writer. The type is tested on the open
    // descriptor, so the file checked is the file read.
    UniqueFd fd(::open(pathOf(*entry).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    // A longer file is cut, not refused: 10 bytes with a limit of 4 give the first 4. An empty
    // file gives empty content, not nothing.
    Bytes content(static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, static_cast<std::uint64_t>(st.st_size))));
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::read(fd.get(), content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (n == 0) {
            break;  // shorter than it said
        }
        done += static_cast<std::size_t>(n);
    }
    content.resize(done);
    return content;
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
