// A file replacement's state on Windows: the target's folder and full path,
// the old file held open while its tail is copied, and the temporary.
#pragma once

#include <cstdint>
#include <string>

#include "platform/replacement_state.h"
#include "platform/windows/windows_files.h"

namespace gz {

struct FileReplacement::State : SharedReplacementState {
    std::wstring dir;     // the target's folder
    std::wstring target;  // the full path replaced
    windows::UniqueHandle oldFile;
    std::uint64_t oldSize = 0;
    windows::UniqueHandle tempFile;
    std::wstring tempPath;

    void dropTemporary() {
        tempFile.reset();
        if (!tempPath.empty()) {
            ::DeleteFileW(tempPath.c_str());
        }
        tempPath.clear();
        oldFile.reset();
        opened = false;
    }

    WriteOutcome open();
    WriteOutcome findTarget();
    WriteOutcome makeTemporary();
    WriteOutcome copyTail();
    WriteOutcome flushTemporary();
    WriteOutcome publish(const std::wstring& to, bool replace);
    WriteOutcome publishNew(const std::string& name);
};

}  // namespace gz
