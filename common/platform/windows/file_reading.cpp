// Reading, testing and deleting files on Windows.
#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/files.h"
#include "platform/windows/windows_files.h"

namespace gz {
using windows::UniqueHandle;
using windows::widen;

namespace {

// Shared every way, so that reading never stands in another program's way.
UniqueHandle openForReading(const std::wstring& path) {
    return UniqueHandle(::CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

bool Files::exists(const std::string& name) const {
    auto entry = resolve(name);
    const auto path = entry ? widen(pathOf(*entry)) : std::nullopt;
    // Opening the file tests that it can be read now; the temporary handle closes again at once.
    return path && windows::isRegularFile(*path) && openForReading(*path);
}

// At most `maxBytes` are returned, and a longer file is cut without an error. `why` is written
// only on failure.
std::optional<Bytes> Files::read(const std::string& name, std::size_t maxBytes, FileOutcome* why) const {
    auto fail = [why](FileOutcome outcome) -> std::optional<Bytes> {
        if (why != nullptr) {
            *why = std::move(outcome);
        }
        return std::nullopt;
    };
    auto entry = resolve(name);
    const auto path = entry ? widen(pathOf(*entry)) : std::nullopt;
    if (!path) {
        // EINVAL stands for a name that is not plain, or an entry whose path cannot be widened;
        // ENOENT for a plain name that resolves to nothing.
        return fail(FileOutcome{entry || !isPlainName(name) ? EINVAL : ENOENT, {}});
    }
    if (!windows::isRegularFile(*path)) {
        const DWORD attributes = ::GetFileAttributesW(path->c_str());
        // INVALID_FILE_ATTRIBUTES has every bit set, so it must be ruled out before the directory
        // bit means anything.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return fail(FileOutcome{EISDIR, {}});
        }
        return fail(FileOutcome{EINVAL, {}, FileProblem::NotRegularFile});
    }
    const UniqueHandle file = openForReading(*path);
    if (!file) {
        return fail(FileOutcome{windows::lastErrno(), {}});
    }
    LARGE_INTEGER size{};
    // Asked of the open handle, because the path may have come to name something else since the
    // test above.
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
        return fail(FileOutcome{EINVAL, {}, FileProblem::NotRegularFile});
    }
    if (!::GetFileSizeEx(file.get(), &size)) {
        return fail(FileOutcome{windows::lastErrno(), {}});
    }
    // With `maxBytes` 100, a file of 250 bytes gets a buffer of 100 and one of 40 gets 40.
    Bytes content(
        static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, static_cast<std::uint64_t>(size.QuadPart))));
    std::size_t done = 0;
    while (done < content.size()) {
        // A read may bring less than asked, so each one continues at offset `done`.
        const auto n = windows::readAt(file.get(), content.data() + done, content.size() - done, done);
        if (!n) {
            return fail(FileOutcome{windows::lastErrno(), {}});
        }
        if (*n == 0) {
            break;  // shorter than it said
        }
        done += *n;
    }
    // Drops the unread end of the buffer if the file shrank after its size was taken.
    content.resize(done);
    return content;
}

// Unlike `exists`, this does not open the file, so one that cannot be read still counts.
bool Files::isListed(const std::string& entry) const {
    const auto path = widen(pathOf(entry));
    return path && windows::isRegularFile(*path);
}

bool Files::deleteRegularFile(const std::string& entry) {
    const auto path = widen(pathOf(entry));
    return path && windows::isRegularFile(*path) && ::DeleteFileW(path->c_str());
}

// A failed query counts as no room at all.
std::uint64_t Files::freeBytes() const {
    ULARGE_INTEGER available{};
    const auto dir = widen(directory_);
    if (!dir || !::GetDiskFreeSpaceExW(dir->c_str(), &available, nullptr, nullptr)) {
        return 0;
    }
    std::uint64_t free = available.QuadPart;
    if (faults_.diskLimit) {
        // The limit can only lower the figure: 500 free with a limit of 200 gives 200, with a
        // limit of 900 still 500.
        free = std::min(free, *faults_.diskLimit);
    }
    return free;
}

}  // namespace gz
