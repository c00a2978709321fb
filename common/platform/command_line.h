// A program's command line and its run from main: the options both
// programs share, --help and --version, the data folder, starting the
// backend and ending as the system asked.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/backend.h"

namespace gz {

struct Replay;

// What a program's command line asks for. Words that are no option are
// left, in order, in `rest`; "--" ends the options, so a word after it that
// starts with "-" is left there too.
struct ParsedCommandLine {
    PlatformOptions options;
    std::string rest;  // the remaining words joined by single spaces
    bool wantsHelp = false;
    bool wantsVersion = false;
    // The folder to make the current directory before the program starts
    // (--data-dir, or --user-data's folder); empty: stay where started.
    std::string dataDir;
    // One line, without the program's name, when the command line cannot
    // be used; the program then starts nothing and exits with status 2.
    std::string error;
    // The word refused as an unknown option, as it was given.
    std::string unknownOption;
    // --replay FILE: a host path, as typed.
    std::string replayPath;
    // --record: a headless run keeps its games' replays as the window does.
    bool record = false;
    // The key map file --keys names (empty: GZKEYS.TXT in the data
    // folder), and whether --keys-setup asks for the keys and writes it
    // instead of running the program.
    std::string keysPath;
    bool keysSetup = false;
};
// Parses argv with getopt_long. `title` is the program's name; it becomes
// options.title. Never touches the file system.
ParsedCommandLine parseCommandLine(int argc, const char* const* argv, const std::string& title);
// The usage text of the options, one option per line.
std::string platformUsage();
// "<title> <version>".
std::string versionLine(const std::string& title);

// The folder a run works in: `dataDir` as given, else the user data folder
// for an installed program outside headless runs (a test or a recording
// must never touch the player's own files), else "" for the current
// directory.
std::string dataFolderInUse(const ParsedCommandLine& commandLine);

// What a program that records its games and plays them back gives.
struct ReplaySupport {
    // The replay --replay names, read and checked (a host path, as typed),
    // for `layering`; throws ReplayError, naming the file, for one it
    // cannot play. Called before anything starts.
    std::function<std::shared_ptr<const Replay>(const std::string& path)> read;
    // What goes between the front and the host for the options: the
    // player of `replay` when there is one, the recorder of the games when
    // options.recordGames.
    std::function<HostLayering(std::shared_ptr<const Replay> replay, const PlatformOptions& options)> layering;
};

// A program as its main hands it over.
struct ProgramEntry {
    std::string title;          // the program's name, in messages and the window
    bool takesOperand = false;  // a file name may follow the options
    // Runs the program on the started backend with the words left after
    // the options; returns when it ends. Its exceptions end the program with
    // status 1 and their message on stderr.
    std::function<void(Platform&, const std::string& rest)> run;
    // Set for a program that records its games and plays them back (gzorb);
    // without it, --replay and --record are refused.
    const ReplaySupport* replays = nullptr;
};

// All that main does: parses the command line; answers --help (which
// names the data folder in use) and --version on stdout (status 0);
// refuses a bad command line with one line on stderr and status 2, before
// anything is opened or written; refuses a headless script that cannot run,
// or a replay that cannot be played (--replay), the same way, before the
// data folder is made; enters the data folder
// (dataFolderInUse); starts the backend the options ask for and runs the
// program with its key map (key_map_store.h), or the key setup instead. A failure to start, or to enter the data
// folder, is one line on stderr and status 1, and so is a run that reported a failure. The backend is closed (its sound
// played out) before this returns. SIGTERM, SIGINT and SIGHUP end the program from any screen (ProgramTerminated); once
// it has left, the process ends by that signal.
int runFromCommandLine(int argc, const char* const* argv, const ProgramEntry& entry);

}  // namespace gz
