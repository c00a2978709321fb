// Build-time tool: draws the programs' icon at every installed size into a
// hicolor icon tree, DIR/NxN/apps/NAME.png. Run by the build; its output is
// never committed.
//
// usage: icongen DIR NAME
//        icongen --ico FILE   (a Windows icon file holding every size)
//        icongen --web DIR    (the site's icons: icon-N.png, icon-maskable-512.png)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "icon.h"
#include "platform/files.h"
#include "platform/png.h"

namespace {

void put16(gz::Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void put32(gz::Bytes& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// An icon file whose images are PNGs, as Windows reads them since Vista.
int writeIconFile(const std::string& path) {
    std::vector<gz::Bytes> images;
    std::vector<int> sizes;
    for (int size : gz::kIconSizes) {
        if (size > 256) {
            continue;
        }
        auto png = gz::encodeRgbaPng({size, size, gz::drawIcon(size)});
        if (!png) {
            std::fprintf(stderr, "icongen: cannot draw the %d pixel icon\n", size);
            return 1;
        }
        images.push_back(std::move(*png));
        sizes.push_back(size);
    }
    gz::Bytes out;
    put16(out, 0);
    put16(out, 1);  // an icon, not a cursor
    put16(out, static_cast<unsigned>(images.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        out.push_back(static_cast<std::uint8_t>(sizes[i] == 256 ? 0 : sizes[i]));  // 0 stands for 256
        out.push_back(static_cast<std::uint8_t>(sizes[i] == 256 ? 0 : sizes[i]));
        put16(out, 0);   // no palette
        put16(out, 1);   // planes
        put16(out, 32);  // bits per pixel
        put32(out, static_cast<std::uint32_t>(images[i].size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const gz::Bytes& image : images) {
        out.insert(out.end(), image.begin(), image.end());
    }
    if (!gz::writeFileAtomic(path, out)) {
        std::fprintf(stderr, "icongen: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

bool writePng(const std::string& path, int size, const std::vector<std::uint8_t>& rgba) {
    const auto png = gz::encodeRgbaPng({size, size, rgba});
    if (!png || !gz::writeFileAtomic(path, *png)) {
        std::fprintf(stderr, "icongen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// What a web app manifest names: the icon at the sizes browsers and
// launchers ask for, and one for launchers that cut it to their own shape.
int writeWebIcons(const std::filesystem::path& dir) {
    for (int size : {64, 128, 256, 512}) {
        const std::string path = (dir / ("icon-" + std::to_string(size) + ".png")).string();
        if (!writePng(path, size, gz::drawIcon(size))) {
            return 1;
        }
    }
    return writePng((dir / "icon-maskable-512.png").string(), 512, gz::drawMaskableIcon(512)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--ico") {
        return writeIconFile(argv[2]);
    }
    if (argc == 3 && std::string(argv[1]) == "--web") {
        return writeWebIcons(argv[2]);
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: icongen DIR NAME | icongen --ico FILE | icongen --web DIR\n");
        return 2;
    }
    for (int size : gz::kIconSizes) {
        const std::string square = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path dir = std::filesystem::path(argv[1]) / square / "apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            std::fprintf(stderr, "icongen: cannot make %s\n", dir.c_str());
            return 1;
        }
        if (!writePng((dir / (std::string(argv[2]) + ".png")).string(), size, gz::drawIcon(size))) {
            return 1;
        }
    }
    return 0;
}
