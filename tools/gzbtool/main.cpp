// gzbtool: converts sprite files to sprite-sheet pictures for pixel editors
// and back, and reports what a sprite file holds. Outputs are written
// atomically, so a refused or failed conversion leaves no partial file.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "sheet.h"

namespace {

namespace fs = std::filesystem;

// Larger sheets than the largest scale cannot be sheets; the limit keeps a
// huge picture from being decoded at all.
constexpr std::size_t kMaxSheetPixels =
    static_cast<std::size_t>(gz::kSpriteSheetWidth) * gz::kMaxSheetScale * gz::kSpriteSheetHeight * gz::kMaxSheetScale;
constexpr std::size_t kMaxPngBytes = 64u << 20;

constexpr const char* kUsage =
    "usage: gzbtool export SET.GZB SHEET.png [--scale N]\n"
    "       gzbtool import SHEET.png SET.GZB\n"
    "       gzbtool info SET.GZB\n"
    "\n"
    "export  writes the ten 20x17 sprites side by side as a PNG in the 16\n"
    "        palette colours, transparent pixels as alpha 0; --scale N (1 to 32)\n"
    "        draws every pixel as an N x N block\n"
    "import  makes a sprite file from such a sheet (any scale); a pixel of any\n"
    "        other colour is refused with its position\n"
    "info    shows the size, the signature, each sprite's colours and whether\n"
    "        the file is a valid sprite file\n"
    "  --help     this text\n"
    "  --version  the version\n";

int fail(const std::string& message) {
    std::fprintf(stderr, "gzbtool: %s\n", message.c_str());
    return 1;
}

// Files works in one directory on plain names; a path is split into both.
struct Place {
    gz::Files files;
    std::string name;
};
Place placeOf(const std::string& path) {
    const fs::path p(path);
    const std::string dir = p.parent_path().string();
    return {gz::Files(dir.empty() ? "." : dir), p.filename().string()};
}

std::optional<gz::Bytes> readInput(const std::string& path, std::size_t maxBytes, std::string& error) {
    Place place = placeOf(path);
    std::optional<gz::Bytes> bytes;
    if (gz::Files::isPlainName(place.name)) {
        bytes = place.files.read(place.name, maxBytes);
    }
    if (!bytes) {
        std::error_code ec;
        error = path + (fs::exists(path, ec) ? ": cannot be read" : ": no such file");
    }
    return bytes;
}

bool writeOutput(const std::string& path, const gz::Bytes& content) {
    Place place = placeOf(path);
    return gz::Files::isPlainName(place.name) && place.files.writeAtomic(place.name, content);
}

int exportSheet(const std::string& setPath, const std::string& sheetPath, int scale) {
    std::string error;
    const std::optional<gz::Bytes> file = readInput(setPath, gz::kSpriteFileSize, error);
    if (!file) {
        return fail(error);
    }
    if (const std::string problem = gz::spriteFileProblem(*file); !problem.empty()) {
        return fail(setPath + ": " + problem);
    }
    const std::optional<gz::Bytes> png = gz::encodePalettePng(
        gz::kSpriteSheetWidth * scale, gz::kSpriteSheetHeight * scale, gz::sheetIndices(*file, scale));
    if (!png || !writeOutput(sheetPath, *png)) {
        return fail(sheetPath + ": cannot be written");
    }
    return 0;
}

int importSheet(const std::string& sheetPath, const std::string& setPath) {
    std::string error;
    const std::optional<gz::Bytes> pngBytes = readInput(sheetPath, kMaxPngBytes + 1, error);
    if (!pngBytes) {
        return fail(error);
    }
    if (pngBytes->size() > kMaxPngBytes) {
        return fail(sheetPath + ": too large for a sheet");
    }
    const std::optional<gz::RgbaPicture> picture = gz::decodePng(*pngBytes, kMaxSheetPixels, error);
    if (!picture) {
        return fail(sheetPath + ": " + error);
    }
    const std::optional<gz::SpriteSheet> sheet = gz::sheetFromPicture(*picture, error);
    if (!sheet) {
        return fail(sheetPath + ": " + error);
    }
    // Like the designer's save: whatever an existing sprite file holds past
    // the set is carried over. Any other file is not ours to replace.
    gz::Bytes existing;
    // Names match without regard to case, as in the programs: the file an
    // import replaces is the one resolve finds.
    Place place = placeOf(setPath);
    if (gz::Files::isPlainName(place.name) && place.files.resolve(place.name)) {
        const std::optional<gz::Bytes> old = readInput(setPath, std::numeric_limits<std::size_t>::max(), error);
        if (!old) {
            return fail(error);
        }
        if (!gz::hasSignature(*old)) {
            return fail(setPath + ": exists and is not a sprite file; not replaced");
        }
        existing = *old;
    }
    if (!writeOutput(setPath, gz::spriteFileBytes(*sheet, existing))) {
        return fail(setPath + ": cannot be written");
    }
    return 0;
}

int info(const std::string& setPath) {
    std::string error;
    const std::optional<gz::Bytes> file = readInput(setPath, gz::kSpriteFileSize, error);
    if (!file) {
        return fail(error);
    }
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(setPath, ec);
    std::fputs(gz::describeSpriteFile(*file, ec ? file->size() : size).c_str(), stdout);
    return gz::spriteFileProblem(*file).empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    static const option kOptions[] = {
        {"scale", required_argument, nullptr, 's'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    int scale = 0;
    for (int c; (c = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1;) {
        switch (c) {
            case 's': {
                char* end = nullptr;
                const long n = std::strtol(optarg, &end, 10);
                if (*optarg == '\0' || *end != '\0' || n < 1 || n > gz::kMaxSheetScale) {
                    std::fprintf(stderr, "gzbtool: --scale takes a whole number from 1 to %d\n", gz::kMaxSheetScale);
                    return 2;
                }
                scale = static_cast<int>(n);
                break;
            }
            case 'h': std::fputs(kUsage, stdout); return 0;
            case 'V': std::printf("gzbtool %s\n", GZORB_VERSION); return 0;
            default: std::fputs(kUsage, stderr); return 2;
        }
    }
    const std::string command = optind < argc ? argv[optind] : "";
    const int operands = argc - optind - 1;
    if (command == "export" && operands == 2) {
        return exportSheet(argv[optind + 1], argv[optind + 2], scale == 0 ? 1 : scale);
    }
    if (scale == 0 && command == "import" && operands == 2) {
        return importSheet(argv[optind + 1], argv[optind + 2]);
    }
    if (scale == 0 && command == "info" && operands == 1) {
        return info(argv[optind + 1]);
    }
    std::fputs(kUsage, stderr);
    return 2;
}
