// Replacing a file on Windows: the temporary in the target's folder, held
// without sharing (that is its lock), the old file's tail, and the move that
// puts it in place (see files.h for the promises; the mode bits there are
// the read-only attribute here).
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/windows/replacement_state.h"
#include "platform/windows/windows_files.h"

namespace gz {
using windows::beforeCall;
using windows::lastErrno;
using windows::UniqueHandle;

namespace {

constexpr std::wstring_view kTempPrefix = L".gzorb-";
constexpr std::size_t kTempRandomChars = 6;
constexpr std::size_t kCopyChunk = 64 * 1024;
// A virus scanner, an indexer or an editor may hold the file for a moment.
constexpr int kBusyRetries = 20;
constexpr auto kBusyPause = std::chrono::milliseconds(50);

std::wstring randomTempName() {
    static constexpr wchar_t kChars[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::uint64_t counter = 0;
    std::uint64_t x = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                      (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^ (++counter * 0x9E3779B97F4A7C15ull);
    std::wstring name(kTempPrefix);
    for (std::size_t i = 0; i < kTempRandomChars; ++i) {
        x ^= x >> 29;
        x *= 0xBF58476D1CE4E5B9ull;
        name += kChars[x % (sizeof kChars / sizeof kChars[0] - 1)];
    }
    return name;
}

bool isTempName(const std::wstring& name) {
    if (name.size() != kTempPrefix.size() + kTempRandomChars || name.compare(0, kTempPrefix.size(), kTempPrefix) != 0) {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kTempPrefix.size()), name.end(),
                       [](wchar_t c) { return c < 128 && std::isalnum(static_cast<int>(c)) != 0; });
}

bool isBusy(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

// A temporary left by a killed write is one of ours that nobody holds open:
// a live write holds its temporary without sharing until it is moved.
void removeStaleTemporaries(const std::wstring& dir, FileFaults* faults) {
    WIN32_FIND_DATAW found{};
    beforeCall(faults);
    HANDLE search = ::FindFirstFileW((dir + L"\\.gzorb-*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    std::vector<std::wstring> stale;
    do {
        if (isTempName(found.cFileName) && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            stale.emplace_back(found.cFileName);
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    for (const std::wstring& name : stale) {
        beforeCall(faults);
        // Deleted as this handle closes, only if no one else has it open.
        UniqueHandle(::CreateFileW((dir + L"\\" + name).c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    }
}

}  // namespace

std::string systemErrorReason(int error) {
    switch (error) {
        case ENOSPC: return "no room on the disk";
        case EROFS: return "the disk is read-only";
        case EACCES:
        case EPERM: return "not allowed to write there";
        case EBUSY: return "another program has the file open";
        case EISDIR: return "a directory has that name";
        case ENAMETOOLONG: return "the name is too long";
        case EINVAL: return "no file can have that name";
        case EIO: return "the disk failed";
        default: return std::strerror(error);
    }
}

// ---- FileReplacement ------------------------------------------------------

WriteOutcome FileReplacement::State::findTarget() {
    const std::optional<std::wstring> wide = windows::widen(path);
    if (!wide || wide->empty()) {
        return fail(EINVAL);
    }
    target = *wide;
    std::replace(target.begin(), target.end(), L'/', L'\\');
    const std::size_t slash = target.find_last_of(L'\\');
    dir = slash == std::wstring::npos ? L"." : target.substr(0, slash == 0 ? 1 : slash);
    const DWORD dirAttributes = ::GetFileAttributesW(dir.c_str());
    if (dirAttributes == INVALID_FILE_ATTRIBUTES || (dirAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return fail(ENOENT);
    }
    if (newFileOnly) {
        return {};
    }
    beforeCall(faults);
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const int error = lastErrno();
        return error == ENOENT ? WriteOutcome{} : fail(error);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return fail(EISDIR);
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return fail(EACCES);
    }
    // Opening the old file is the test that the user may write it (and read
    // it, where its tail is kept); the system knows every rule that applies.
    const DWORD access = GENERIC_WRITE | (keepOldFrom ? GENERIC_READ : 0);
    for (int attempt = 0;; ++attempt) {
        beforeCall(faults);
        oldFile.reset(::CreateFileW(target.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (oldFile || !isBusy(::GetLastError()) || attempt == kBusyRetries) {
            break;
        }
        std::this_thread::sleep_for(kBusyPause);
    }
    if (!oldFile) {
        return fail(lastErrno());
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(oldFile.get(), &size)) {
        return fail(lastErrno());
    }
    oldSize = static_cast<std::uint64_t>(size.QuadPart);
    return {};
}

WriteOutcome FileReplacement::State::makeTemporary() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring candidate = dir + L"\\" + randomTempName();
        beforeCall(faults);
        // Not shared with anyone but a delete: no cleaner takes it for stale.
        UniqueHandle file(::CreateFileW(candidate.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            if (::GetLastError() == ERROR_FILE_EXISTS) {
                continue;
            }
            return fail(lastErrno());
        }
        tempFile = std::move(file);
        tempPath = candidate;
        return {};
    }
    return fail(EEXIST);
}

WriteOutcome FileReplacement::State::open() {
    if (opened) {
        return {};
    }
    if (path.empty()) {
        return fail(EINVAL);
    }
    WriteOutcome outcome = findTarget();
    if (outcome) {
        removeStaleTemporaries(dir, faults);
        outcome = makeTemporary();
    }
    if (!outcome) {
        dropTemporary();
        return outcome;
    }
    written = 0;
    opened = true;
    return {};
}

WriteOutcome FileReplacement::State::copyTail() {
    if (!oldFile || !keepOldFrom || oldSize <= *keepOldFrom) {
        return {};
    }
    std::vector<std::uint8_t> buffer(kCopyChunk);
    for (std::uint64_t at = *keepOldFrom; at < oldSize;) {
        beforeCall(faults);
        const auto got =
            windows::readAt(oldFile.get(), buffer.data(),
                            static_cast<std::size_t>(std::min<std::uint64_t>(kCopyChunk, oldSize - at)), at);
        if (!got) {
            return fail(lastErrno());
        }
        if (*got == 0) {
            return fail(EIO);  // the old file shrank under us
        }
        const std::uint64_t to = written + (at - *keepOldFrom);
        if (overLimit(to - written + *got)) {
            return fail(ENOSPC);
        }
        if (!windows::writeAllAt(tempFile.get(), buffer.data(), *got, to, faults)) {
            return fail(lastErrno());
        }
        at += *got;
    }
    return {};
}

WriteOutcome FileReplacement::State::flushTemporary() {
    beforeCall(faults);
    return ::FlushFileBuffers(tempFile.get()) ? WriteOutcome{} : fail(lastErrno());
}

WriteOutcome FileReplacement::State::publishNew(const std::string& name) {
    const std::optional<std::wstring> wide = windows::widen(name);
    return publish(dir + L"\\" + wide.value_or(L""), false);
}

// Puts the flushed temporary in place at `to`: over an old file when
// `replace`, else only where no file is. The temporary is closed first: a
// file cannot be moved while it is open without sharing.
WriteOutcome FileReplacement::State::publish(const std::wstring& to, bool replace) {
    tempFile.reset();
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    for (int attempt = 0;; ++attempt) {
        beforeCall(faults);
        if (::MoveFileExW(tempPath.c_str(), to.c_str(), flags)) {
            tempPath.clear();
            return {};
        }
        const DWORD error = ::GetLastError();
        // A target held open without shared delete refuses the move as
        // denied access on some systems, as a sharing violation on others.
        const bool busy = isBusy(error) || (replace && error == ERROR_ACCESS_DENIED);
        if (!busy || attempt == kBusyRetries) {
            return fail(busy && isBusy(error) ? EBUSY : windows::errnoOf(error));
        }
        std::this_thread::sleep_for(kBusyPause);
    }
}

WriteOutcome FileReplacement::write(const Bytes& bytes) {
    if (state_ == nullptr || !state_->opened || !state_->tempFile) {
        return WriteOutcome{EBADF, {}};
    }
    State& s = *state_;
    if (s.overLimit(bytes.size())) {
        return s.fail(ENOSPC);
    }
    if (!windows::writeAllAt(s.tempFile.get(), bytes.data(), bytes.size(), s.written, s.faults)) {
        return s.fail(lastErrno());
    }
    s.written += bytes.size();
    return {};
}

WriteOutcome FileReplacement::commit() {
    if (state_ != nullptr && state_->unpersisted) {
        return state_->passedOn(WriteOutcome{0, *state_->unpersisted});
    }
    if (state_ == nullptr || !state_->opened) {
        return WriteOutcome{EBADF, {}};
    }
    State& s = *state_;
    if (!s.tempFile) {
        // A move that failed closed the temporary; it is opened again to be
        // written afresh, so a repeated commit starts from a known state.
        s.tempFile.reset(::CreateFileW(s.tempPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!s.tempFile) {
            return s.fail(lastErrno());
        }
    }
    // A commit tried again starts its tail afresh.
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(s.written);
    beforeCall(s.faults);
    if (!::SetFilePointerEx(s.tempFile.get(), end, nullptr, FILE_BEGIN) || !::SetEndOfFile(s.tempFile.get())) {
        return s.fail(lastErrno());
    }
    WriteOutcome outcome = s.copyTail();
    if (!outcome) {
        return outcome;
    }
    outcome = s.flushTemporary();
    if (!outcome) {
        return outcome;
    }
    s.beforeReplace();
    if (!s.checkStillCurrent(outcome)) {
        return outcome;
    }
    // The old file is let go of before it is replaced.
    s.oldFile.reset();
    outcome = s.publish(s.target, true);
    if (!outcome) {
        return outcome;
    }
    const std::size_t slash = s.target.find_last_of(L'\\');
    outcome.name = windows::narrow(slash == std::wstring::npos ? s.target : s.target.substr(slash + 1));
    s.dropTemporary();
    return s.passedOn(outcome);
}

}  // namespace gz
