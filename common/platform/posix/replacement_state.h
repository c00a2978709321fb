// A file replacement's state on a POSIX system: the target's folder, the
// old file and the temporary, as descriptors, so that every step works on
// the entries it checked.
#pragma once

#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/posix_files.h"
#include "platform/replacement_state.h"

namespace gz {

struct FileReplacement::State : SharedReplacementState {
    std::string baseName;  // the entry replaced, in the target's directory
    posix::UniqueFd dirFd;
    posix::UniqueFd oldFd;
    struct stat oldStat {};
    posix::UniqueFd tempFd;
    std::string tempName;  // empty while the temporary is unnamed
    std::string swapName;  // set while an exchange has its second name

    void dropTemporary() {
        // The swap name first: it is ours only while the temporary is.
        if (!swapName.empty() && dirFd) {
            ::unlinkat(dirFd.get(), swapName.c_str(), 0);
        }
        swapName.clear();
        if (!tempName.empty() && dirFd) {
            ::unlinkat(dirFd.get(), tempName.c_str(), 0);
        }
        tempName.clear();
        tempFd.reset();
        oldFd.reset();
        dirFd.reset();
        opened = false;
    }

    WriteOutcome open();
    WriteOutcome findTarget();
    WriteOutcome makeTemporary();
    void keepOwnerAndMode();
    WriteOutcome copyTail();
    bool nameTemporary();
    WriteOutcome flushTemporary();
    WriteOutcome publish(const std::string& name, bool replace);
    WriteOutcome publishNew(const std::string& name);
    // Where the system can swap two names in one step: the temporary put in
    // place as `name` and the displaced file read (see file_exchange.cpp).
    // False (with nothing changed) where it cannot.
    bool exchangeInto(const std::string& name, WriteOutcome& outcome);
    WriteOutcome readDisplaced();
};

}  // namespace gz
