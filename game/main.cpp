// gzorb: the game program. Picks the backend from the options and runs the
// game until the player leaves, or plays a replay back.
#include "platform/command_line.h"
#include "program.h"
#include "replays.h"

int main(int argc, char** argv) {
    return gz::runFromCommandLine(argc, argv, {"gzorb", true, gz::runGzorb, &gz::gameReplays()});
}
