// Build-time tool: draws the programs' icon at every installed size into a
// hicolor icon tree, DIR/NxN/apps/NAME.png. Run by the build; its output is
// never committed.
//
// usage: icongen DIR NAME
#include <cstdio>
#include <filesystem>
#include <string>

#include "icon.h"
#include "platform/files.h"
#include "platform/png.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icongen DIR NAME\n");
        return 2;
    }
    for (int size : gz::kIconSizes) {
        const std::string square = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path dir = std::filesystem::path(argv[1]) / square / "apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        const auto png = gz::encodeRgbaPng({size, size, gz::drawIcon(size)});
        if (ec || !png || !gz::writeFileAtomic((dir / (std::string(argv[2]) + ".png")).string(), *png)) {
            std::fprintf(stderr, "icongen: cannot write the %s icon in %s\n", square.c_str(), dir.c_str());
            return 1;
        }
    }
    return 0;
}
