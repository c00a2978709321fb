// gzorbd: interim start-up that shows the title block and waits for a key.
#include <cstdio>
#include <exception>

#include "effects.h"
#include "platform/platform.h"
#include "title_block.h"

int main(int argc, char** argv) {
    gz::ParsedCommandLine cl = gz::parseCommandLine(argc, argv, "gzorbd");
    if (cl.wantsHelp || !cl.error.empty()) {
        std::fprintf(cl.wantsHelp ? stdout : stderr, "%s%susage: gzorbd [options]\n%s",
                     cl.error.c_str(), cl.error.empty() ? "" : "\n", gz::platformUsage().c_str());
        return cl.wantsHelp ? 0 : 2;
    }
    try {
        auto platform = gz::makePlatform(cl.options);
        gz::Screen& screen = platform->screen();
        screen.setMode(gz::VideoMode::Graphics);
        screen.setTextColour(7);
        screen.printAt(25, 20, "P r o g r a m m e d   b y   Z i n t a r");
        gz::drawDesignerTitleBlock(*platform);
        gz::keyWait(*platform, 1);
        gz::keyWait(*platform, 2);
    } catch (const gz::ProgramEnd&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gzorbd: %s\n", e.what());
        return 1;
    }
    return 0;
}
