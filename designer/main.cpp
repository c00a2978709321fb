// gzorbd, the sprite designer: picks the backend and runs the designer.
#include "designer.h"
#include "platform/command_line.h"

int main(int argc, char** argv) {
    return gz::runFromCommandLine(argc, argv,
                                  {"gzorbd",
                                   false,
                                   [](gz::Platform& platform, const std::string&) {
                                       try {
                                           gz::runDesigner(platform);
                                       } catch (const gz::ProgramEnd&) {
                                           // The window was closed on the files screen: as its Escape.
                                       }
                                   },
                                   {}});
}
