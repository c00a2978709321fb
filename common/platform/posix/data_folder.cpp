// The user's data folder and entering a data folder on a POSIX system.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/data_folder.h"
#include "platform/printable.h"

namespace gz {

const char* const kUserDataHelp = "work in $XDG_DATA_HOME/gzorb (~/.local/share/gzorb)";
const char* const kUserDataUnknown = "neither XDG_DATA_HOME nor a home folder is known";

std::string userDataDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return std::string(xdg) + "/gzorb";
    }
    std::string home;
    if (const char* env = std::getenv("HOME"); env != nullptr && env[0] == '/') {
        home = env;
    } else if (const passwd* entry = getpwuid(getuid());
               entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
        home = entry->pw_dir;
    }
    return home.empty() ? "" : home + "/.local/share/gzorb";
}

namespace {

[[noreturn]] void failToUse(const std::string& dir, int error) {
    throw std::runtime_error("cannot use the data folder " + printableForMessage(dir, kLongestShownPath) + ": " +
                             std::strerror(error));
}

}  // namespace

void makeDataDirectory(const std::string& dir) {
    // Folders are made one by one, as mkdir -p does; one made for the
    // player's own files is theirs alone.
    for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        const std::string part = dir.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            failToUse(dir, errno);
        }
        if (slash == std::string::npos) {
            break;
        }
    }
}

void enterDataDirectory(const std::string& dir) {
    makeDataDirectory(dir);
    if (chdir(dir.c_str()) != 0) {
        failToUse(dir, errno);
    }
}

}  // namespace gz
