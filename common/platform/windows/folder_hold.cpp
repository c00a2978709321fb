// A folder's hold on Windows: a named mutex whose name comes from the
// folder's full path, which every copy of the program in this session
// takes the same way, so no lock file is left in the player's folder.
// Windows lets it go when the process ends, however it ends.
#include <chrono>
#include <cstdint>
#include <cwctype>
#include <filesystem>

#include "platform/files.h"
#include "platform/host_path.h"
#include "platform/termination.h"
#include "platform/windows/windows_files.h"

namespace gz {

struct FolderHold::System {
    HANDLE mutex;
};

namespace {

// One name for every spelling of the folder: the full path without regard
// to case, hashed (FNV-1a), as a mutex name cannot hold a backslash.
std::wstring mutexName(const std::string& directory) {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::weakly_canonical(hostPath(directory), ec);
    if (ec) {
        path = std::filesystem::absolute(hostPath(directory), ec);
    }
    std::uint64_t hash = 14695981039346656037ull;
    for (wchar_t c : path.wstring()) {
        hash = (hash ^ static_cast<std::uint64_t>(std::towlower(c))) * 1099511628211ull;
    }
    wchar_t hex[17];
    for (int i = 15; i >= 0; --i, hash >>= 4) {
        hex[i] = L"0123456789abcdef"[hash & 15];
    }
    hex[16] = L'\0';
    return std::wstring(L"Local\\gzorb-folder-") + hex;
}

}  // namespace

FolderHold::System* FolderHold::takeSystem(const std::string& directory, int waitMs) {
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, mutexName(directory).c_str());
    if (mutex == nullptr) {
        return nullptr;
    }
    // A holder that ended without letting go leaves the mutex abandoned:
    // ours then, as a lock of a process that ended is. Waited for in short
    // steps, so a program asked to end goes on at once.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const DWORD answer = ::WaitForSingleObject(mutex, 5);
        if (answer == WAIT_OBJECT_0 || answer == WAIT_ABANDONED) {
            return new System{mutex};
        }
        if (answer != WAIT_TIMEOUT || terminationSignal() != 0 || std::chrono::steady_clock::now() >= giveUp) {
            ::CloseHandle(mutex);
            return nullptr;
        }
    }
}

void FolderHold::letGoSystem(System* system) {
    if (system != nullptr) {
        ::ReleaseMutex(system->mutex);
        ::CloseHandle(system->mutex);
        delete system;
    }
}

}  // namespace gz
