// gzorb: the game program. Picks the backend from the options and runs the
// game until the player leaves.
#include <cstdio>
#include <exception>

#include "platform/platform.h"
#include "program.h"

int main(int argc, char** argv) {
    gz::ParsedCommandLine cl = gz::parseCommandLine(argc, argv, "gzorb");
    if (cl.wantsHelp || !cl.error.empty()) {
        std::fprintf(cl.wantsHelp ? stdout : stderr, "%s%susage: gzorb [options] [SPRITEFILE]\n%s", cl.error.c_str(),
                     cl.error.empty() ? "" : "\n", gz::platformUsage().c_str());
        return cl.wantsHelp ? 0 : 2;
    }
    try {
        auto platform = gz::makePlatform(cl.options);
        gz::runGzorb(*platform, cl.rest);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gzorb: %s\n", e.what());
        return 1;
    }
    return 0;
}
