// Where a program keeps the player's files: the user's own data folder, or
// the current directory. Each system has its own answer (posix/, windows/).
#pragma once

#include <string>

namespace gz {

// What --user-data does, for the usage text, and the refusal when the
// folder is not known.
extern const char* const kUserDataHelp;
extern const char* const kUserDataUnknown;

// The folder --user-data names: on POSIX systems $XDG_DATA_HOME/gzorb when
// XDG_DATA_HOME is an absolute path, else ~/.local/share/gzorb; on Windows
// %APPDATA%\gzorb. Empty when it is not known.
std::string userDataDirectory();

// True for a copy of a program that is installed, false for one run from
// the folder it was built in (which holds the build's CMakeCache.txt) and
// where its own path is not known. An installed program keeps the player's
// files in userDataDirectory() whatever the current directory; a build run
// from the source tree keeps them in the current directory.
bool runsInstalled();

// Creates `dir` and any missing parent (mode 0700, less the umask) unless
// they are there. Throws std::runtime_error naming the folder and the
// reason when it cannot.
void makeDataDirectory(const std::string& dir);
// Makes `dir` the current directory, creating it first as
// makeDataDirectory does; throws as it does.
void enterDataDirectory(const std::string& dir);

// A data folder (dataFolderInUse's answer, see command_line.h) as a message
// names it: an absolute path, the current directory's for "".
std::string shownDataFolder(const std::string& folder);

}  // namespace gz
