// Runs one of the built programs as a player would, from a shell: in a
// given directory, with changes to the environment, its output captured.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "temp_dir.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace gz::test {

struct ProgramRun {
    int status = -1;  // exit status; -1 when killed or not started
    bool timedOut = false;
    std::string out;
    std::string err;
};

}  // namespace gz::test

#ifdef _WIN32
#include "windows/run_program_windows.h"
#else
namespace gz::test {

// `program` is a file name in the build directory (or an absolute path,
// for a tool of the system's). Each change of `env`
// sets a variable, or removes it when its value is empty. A program still
// running after `timeoutSeconds` is killed (timedOut).
inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                             const std::vector<std::pair<std::string, std::optional<std::string> > >& env = {},
                             double timeoutSeconds = 10) {
    const TempDir capture;
    const std::string outPath = capture.path() + "/out";
    const std::string errPath = capture.path() + "/err";
    const std::string path = program.front() == '/' ? program : std::string(GZORB_BINARY_DIR) + "/" + program;
    std::vector<std::string> words{path};
    words.insert(words.end(), args.begin(), args.end());

    const pid_t pid = fork();
    if (pid == 0) {
        for (const auto& [name, value] : env) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || chdir(cwd.c_str()) != 0) {
            _exit(127);
        }
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    ProgramRun run;
    if (pid < 0) {
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            run.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!run.timedOut && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    run.out = capture.read("out");
    run.err = capture.read("err");
    return run;
}

// A copy of the built program `program` in `root`/usr/games: away from the
// build's CMakeCache.txt, it runs as an installed copy does (see
// runsInstalled). Returns its path.
inline std::string installedCopy(const std::string& root, const std::string& program) {
    std::filesystem::create_directories(root + "/usr/games");
    const std::string installed = root + "/usr/games/" + program;
    std::filesystem::copy_file(std::string(GZORB_BINARY_DIR) + "/" + program, installed);
    return installed;
}

// `line` run by the shell in `cwd`, for pipes and redirections as a player
// types them.
inline ProgramRun runShell(const std::string& line, const std::string& cwd, double timeoutSeconds = 10) {
    return runProgram("/bin/sh", {"-c", line}, cwd, {}, timeoutSeconds);
}

// A word of a shell line naming the built program `program`.
inline std::string shellProgram(const std::string& program) {
    return "'" + std::string(GZORB_BINARY_DIR) + "/" + program + "'";
}

}  // namespace gz::test
#endif
