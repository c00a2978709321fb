// gzorb: interim start-up that shows the title screen and waits for a key.
#include <cstdio>
#include <exception>

#include "effects.h"
#include "platform/platform.h"
#include "title.h"

int main(int argc, char** argv) {
    gz::ParsedCommandLine cl = gz::parseCommandLine(argc, argv, "gzorb");
    if (cl.wantsHelp || !cl.error.empty()) {
        std::fprintf(cl.wantsHelp ? stdout : stderr, "%s%susage: gzorb [options] [SPRITEFILE]\n%s",
                     cl.error.c_str(), cl.error.empty() ? "" : "\n", gz::platformUsage().c_str());
        return cl.wantsHelp ? 0 : 2;
    }
    try {
        auto platform = gz::makePlatform(cl.options);
        gz::showStartupTitle(*platform);
        gz::keyWait(*platform, 1);
        gz::keyWait(*platform, 2);
    } catch (const gz::ProgramEnd&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gzorb: %s\n", e.what());
        return 1;
    }
    return 0;
}
