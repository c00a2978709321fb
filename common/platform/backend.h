// Which backend runs a program, and with what options: the window (SDL),
// the headless one for tests and recordings, or the browser page. Each is
// the one front (platform.h) over its own host.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/host.h"
#include "platform/platform.h"

namespace gz {

// How the page is scaled to the window.
enum class ScaleFilter {
    Sharp,    // whole multiples nearest-neighbour, then smoothed to the window
    Nearest,  // nearest-neighbour all the way
    Linear,   // smoothed all the way
};

// Options shared by both programs' command lines.
struct PlatformOptions {
    bool headless = false;
    std::string scriptPath;  // headless: steps to run (see headless.h)
    int scale = 0;           // 0: the largest window that fits
    bool aspect = true;      // show pixels 1.37 times taller than wide
    bool fullscreen = false;
    bool mute = false;
    ScaleFilter filter = ScaleFilter::Sharp;
    std::string title = "gzorb";
    // Every game is recorded and kept (replay/recorder.h): gzorb's window
    // and page; a headless run with --record.
    bool recordGames = false;
    // --replay: a replay plays instead of the program (and ends by itself).
    bool playsReplay = false;
    // What goes between the front and the backend's host (the recorder of
    // games, the player of a replay); empty for nothing.
    HostLayering layering;
};

// A headless script that cannot be run as written: a directory, unreadable,
// or a bad step. The text names the script, the line and what is wrong; the
// programs refuse it as they refuse a bad option (exit status 2).
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Builds the backend the options ask for. Throws ScriptError when the
// headless script cannot run, std::runtime_error with a readable message
// when the backend cannot start.
std::unique_ptr<Platform> makePlatform(const PlatformOptions& options);
// Reads what the options name (the headless script) without starting
// anything, so a run that cannot start is refused before it changes
// anything; throws ScriptError as makePlatform would.
void checkPlatformOptions(const PlatformOptions& options);

}  // namespace gz
