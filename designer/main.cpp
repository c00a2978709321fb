// gzorbd, the sprite designer: picks the backend and runs the designer.
#include <cstdio>
#include <exception>

#include "designer.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    gz::ParsedCommandLine cl = gz::parseCommandLine(argc, argv, "gzorbd");
    if (cl.wantsHelp || !cl.error.empty()) {
        std::fprintf(cl.wantsHelp ? stdout : stderr, "%s%susage: gzorbd [options]\n%s", cl.error.c_str(),
                     cl.error.empty() ? "" : "\n", gz::platformUsage().c_str());
        return cl.wantsHelp ? 0 : 2;
    }
    try {
        auto platform = gz::makePlatform(cl.options);
        try {
            gz::runDesigner(*platform);
        } catch (const gz::ProgramEnd&) {
            // The window was closed on the files screen: as its Escape.
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gzorbd: %s\n", e.what());
        return 1;
    }
    return 0;
}
