// gzbtool: converts sprite files to sprite-sheet pictures for pixel editors
// and back, and reports what a sprite file holds. Outputs are written
// atomically, so a refused or failed conversion leaves no partial file.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Sprite files are found as the programs find them: a plain name in a
// directory, without regard to case. Pictures are taken as spelt.
struct Place {
    gz::Files files;
    std::string name;
};
Place placeOf(const std::string& path) {
    const fs::path p(path);
    const std::string dir = p.parent_path().string();
    return {gz::Files(dir.empty() ? "." : dir), p.filename().string()};
}

std::string missingOrUnreadable(const std::string& path) {
    std::error_code ec;
    return path + (fs::exists(path, ec) ? ": cannot be read" : ": no such file");
}

std::optional<gz::Bytes> readSpriteFile(const std::string& path, std::string& error) {
    Place place = placeOf(path);
    std::optional<gz::Bytes> bytes;
    if (gz::Files::isPlainName(place.name)) {
        bytes = place.files.read(place.name, gz::kSpriteFileSize);
    }
    if (!bytes) {
        error = missingOrUnreadable(path);
    }
    return bytes;
}

// The whole picture file, or nothing with the reason in `error` when it
// cannot be read or is longer than `maxBytes`.
std::optional<gz::Bytes> readPicture(const std::string& path, std::size_t maxBytes, std::string& error) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < 0) {
        error = missingOrUnreadable(path);
        return std::nullopt;
    }
    if (static_cast<std::uintmax_t>(size) > maxBytes) {
        error = path + ": too large for a sheet";
        return std::nullopt;
    }
    gz::Bytes bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        error = missingOrUnreadable(path);
        return std::nullopt;
    }
    return bytes;
}

int exportSheet(const std::string& setPath, const std::string& sheetPath, int scale) {
    std::string error;
    const std::optional<gz::Bytes> file = readSpriteFile(setPath, error);
    if (!file) {
        return fail(error);
    }
    if (const std::string problem = gz::spriteFileProblem(*file); !problem.empty()) {
        return fail(setPath + ": " + problem);
    }
    const std::optional<gz::Bytes> png = gz::encodePalettePng(
        gz::kSpriteSheetWidth * scale, gz::kSpriteSheetHeight * scale, gz::sheetIndices(*file, scale));
    if (!png) {
        return fail(sheetPath + ": cannot be made (out of memory)");
    }
    if (const gz::WriteOutcome written = gz::writeFileAtomic(sheetPath, *png); !written) {
        return fail(sheetPath + ": cannot be written (" + written.reason() + ")");
    }
    return 0;
}

int importSheet(const std::string& sheetPath, const std::string& setPath) {
    std::string error;
    const std::optional<gz::Bytes> pngBytes = readPicture(sheetPath, kMaxPngBytes, error);
    if (!pngBytes) {
        return fail(error);
    }
    const std::optional<gz::RgbaPicture> picture = gz::decodePng(*pngBytes, kMaxSheetPixels, error);
    if (!picture) {
        return fail(sheetPath + ": " + error);
    }
    Place place = placeOf(setPath);
    if (!gz::Files::isPlainName(place.name)) {
        return fail(setPath + ": not a file name");
    }
    // An existing file is replaced only when it is a sprite file; like the
    // designer's save, whatever it holds past the set is kept. Its set is
    // what the sheet is drawn over.
    gz::SpriteSheet base = gz::freshSpriteSheet();
    if (place.files.resolve(place.name)) {
        const std::optional<gz::Bytes> head = readSpriteFile(setPath, error);
        if (!head) {
            return fail(error);
        }
        if (!gz::hasSignature(*head)) {
            return fail(setPath + ": exists and is not a sprite file; not replaced");
        }
        gz::readSpriteSheet(*head, base);
    }
    const std::optional<gz::SpriteSheet> sheet = gz::sheetFromPicture(*picture, base, error);
    if (!sheet) {
        return fail(sheetPath + ": " + error);
    }
    const gz::WriteOutcome written =
        place.files.writeAtomic(place.name, gz::spriteFileBytes(*sheet), gz::kSpriteFileSize);
    if (!written) {
        return fail(setPath + ": cannot be written (" + written.reason() + ")");
    }
    return 0;
}

int info(const std::string& setPath) {
    std::string error;
    const std::optional<gz::Bytes> file = readSpriteFile(setPath, error);
    if (!file) {
        return fail(error);
    }
    // The entry read, whose name may differ from the one given in case.
    const Place place = placeOf(setPath);
    std::error_code ec;
    const std::uintmax_t size =
        fs::file_size(fs::path(place.files.directoryPath()) / place.files.resolve(place.name).value_or(place.name), ec);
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
