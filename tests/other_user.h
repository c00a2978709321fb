// Another user of the machine (uid 65534, "nobody"), for tests of what such
// a user can do to a player's files, or of a player whom no super-user's
// privilege hides a refusal from: a child process that really is that user.
#pragma once

#ifndef _WIN32
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace gz::test {

constexpr uid_t kOtherUser = 65534;

// Runs `action` in a child that is kOtherUser (with that group alone) and
// gives what it returned (0..255), or -1 when the child could not become
// that user (the test process is not root).
inline int asOtherUser(const std::function<int()>& action) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) {
            ::_exit(255);
        }
        ::_exit(action() & 0xFF);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 255) {
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace gz::test
#endif
