// gzbtool: converts sprite files to sprite-sheet pictures for pixel editors
// and back, and reports what a sprite file holds. Outputs are written
// atomically, so a refused or failed conversion leaves no partial file.
#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/console.h"
#include "platform/host_path.h"
#include "sheet.h"
#include "standard_sprites.h"

namespace {

namespace fs = std::filesystem;

// Larger sheets than the largest scale cannot be sheets; the limit keeps a
// huge picture from being decoded at all.
constexpr std::size_t kMaxSheetPixels =
    static_cast<std::size_t>(gz::kSpriteSheetWidth) * gz::kMaxSheetScale * gz::kSpriteSheetHeight * gz::kMaxSheetScale;
constexpr std::size_t kMaxPngBytes = 64u << 20;

constexpr const char* kUsage =
    "usage: gzbtool export SET.GZB SHEET.png [--scale N]\n"
    "       gzbtool export --standard SHEET.png [--scale N]\n"
    "       gzbtool import SHEET.png SET.GZB\n"
    "       gzbtool standard SET.GZB\n"
    "       gzbtool info SET.GZB\n"
    "\n"
    "export    writes the ten 20x17 sprites side by side as a PNG in the 16\n"
    "          palette colours, transparent pixels as alpha 0; --scale N (1 to\n"
    "          32) draws every pixel as an N x N block; --standard takes the\n"
    "          game's built-in standard set\n"
    "import    makes a sprite file from such a sheet (any scale); a pixel of\n"
    "          any other colour is refused with its position\n"
    "standard  writes the built-in standard set as a new sprite file, to start\n"
    "          a set from\n"
    "info      shows the size, the signature, each sprite's colours and whether\n"
    "          the file is a valid sprite file\n"
    "A file named - is standard input or output; pipes and devices are read\n"
    "and written as streams.\n"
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
    const fs::path p = gz::hostPath(path);
    const std::string dir = gz::utf8Of(p.parent_path());
    return {gz::Files(dir.empty() ? "." : dir), gz::utf8Of(p.filename())};
}

// A name the programs' saves refuse (on Windows: a device such as NUL, a
// stream of another file as in "A:B", a name ending in a dot or a space)
// names no file here either; "-" is standard input or output.
bool isUsableName(const std::string& path) { return path == "-" || gz::Files::isPlainName(placeOf(path).name); }

std::string missingOrUnreadable(const std::string& path) {
    std::error_code ec;
    return path + (fs::exists(gz::hostPath(path), ec) ? ": cannot be read" : ": no such file");
}

// "-", a pipe or a device: read or written in order, never replaced.
bool isStream(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(gz::hostPath(path), ec);
    return path == "-" || (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status));
}

// The first bytes of a stream, at most `maxBytes` of them, and its length.
struct StreamHead {
    gz::Bytes bytes;
    std::uintmax_t length = 0;
};

// Reads a stream's head. With `toEnd` the rest is read too, only to be
// counted; without, reading stops one byte past `maxBytes`, enough to know
// that it held more.
std::optional<StreamHead> readStream(const std::string& path, std::size_t maxBytes, bool toEnd) {
    FILE* in = path == "-" ? stdin : gz::openHostFile(path, "rb");
    if (in == nullptr) {
        return std::nullopt;
    }
    gz::useBinaryMode(in);
    StreamHead head;
    head.bytes.resize(maxBytes + 1);
    head.length = std::fread(head.bytes.data(), 1, head.bytes.size(), in);
    if (toEnd && head.length > maxBytes) {
        std::vector<std::uint8_t> rest(64 * 1024);
        for (std::size_t got; (got = std::fread(rest.data(), 1, rest.size(), in)) > 0;) {
            head.length += got;
        }
    }
    const bool failed = std::ferror(in) != 0;
    if (in != stdin) {
        std::fclose(in);
    }
    if (failed) {
        return std::nullopt;
    }
    head.bytes.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(head.length, maxBytes)));
    return head;
}

// Writes `bytes` to a stream; "" or the reason it failed.
std::string writeStream(const std::string& path, const gz::Bytes& bytes) {
    FILE* out = path == "-" ? stdout : gz::openHostFile(path, "wb");
    if (out != nullptr) {
        gz::useBinaryMode(out);
    }
    if (out == nullptr) {
        return std::strerror(errno);
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
    const std::string reason = written ? "" : std::strerror(errno);
    if (out != stdout && std::fclose(out) != 0 && written) {
        return std::strerror(errno);
    }
    return reason;
}

// A sprite file's head: only the set's bytes are read, however long it is.
std::optional<gz::Bytes> readSpriteFile(const std::string& path, std::string& error) {
    if (!isUsableName(path)) {
        error = path + ": not a file name";
        return std::nullopt;
    }
    std::optional<gz::Bytes> bytes;
    if (isStream(path)) {
        if (std::optional<StreamHead> head = readStream(path, gz::kSpriteFileSize, false)) {
            bytes = std::move(head->bytes);
        }
    } else {
        Place place = placeOf(path);
        // The file layer knows why (a link another user planted, say).
        gz::FileOutcome why;
        bytes = place.files.read(place.name, gz::kSpriteFileSize, &why);
        if (!bytes && (why.problem != gz::FileProblem::None || (why.error != ENOENT && why.error != EINVAL))) {
            error = path + ": " + why.reason();
            return bytes;
        }
    }
    if (!bytes) {
        error = path == "-" ? "standard input cannot be read" : missingOrUnreadable(path);
    }
    return bytes;
}

// The whole picture file, or nothing with the reason in `error` when it
// cannot be read or is longer than `maxBytes`.
std::optional<gz::Bytes> readPicture(const std::string& path, std::size_t maxBytes, std::string& error) {
    if (!isUsableName(path)) {
        error = path + ": not a file name";
        return std::nullopt;
    }
    if (isStream(path)) {
        std::optional<StreamHead> head = readStream(path, maxBytes, false);
        if (!head) {
            error = path == "-" ? "standard input cannot be read" : missingOrUnreadable(path);
            return std::nullopt;
        }
        if (head->length > maxBytes) {
            error = path + ": too large for a sheet";
            return std::nullopt;
        }
        return std::move(head->bytes);
    }
    std::ifstream in(gz::hostPath(path), std::ios::binary | std::ios::ate);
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

// Writes a picture: a stream as it comes, a file replaced in one step.
int writePicture(const std::string& path, const gz::Bytes& png) {
    if (!isUsableName(path)) {
        return fail(path + ": not a file name");
    }
    if (isStream(path)) {
        if (const std::string reason = writeStream(path, png); !reason.empty()) {
            return fail(path + ": cannot be written (" + reason + ")");
        }
        return 0;
    }
    if (const gz::WriteOutcome written = gz::writeFileAtomic(path, png); !written) {
        return fail(path + ": cannot be written (" + written.reason() + ")");
    }
    return 0;
}

// The set to export: the file at `setPath`, or the standard set when it is
// empty.
int exportSheet(const std::string& setPath, const std::string& sheetPath, int scale) {
    std::string error;
    const std::optional<gz::Bytes> file = setPath.empty() ? gz::standardSpriteFile() : readSpriteFile(setPath, error);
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
    return writePicture(sheetPath, *png);
}

// Writes a sprite file: a stream as it comes; a file as the designer saves
// it, only over a sprite file and keeping whatever it holds past the set.
int writeSpriteFile(const std::string& setPath, const gz::Bytes& file) {
    if (isStream(setPath)) {
        if (const std::string reason = writeStream(setPath, file); !reason.empty()) {
            return fail(setPath + ": cannot be written (" + reason + ")");
        }
        return 0;
    }
    Place place = placeOf(setPath);
    const gz::WriteOutcome written = place.files.writeAtomic(place.name, file, gz::kSpriteFileSize);
    if (!written) {
        return fail(setPath + ": cannot be written (" + written.reason() + ")");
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
    if (!isUsableName(setPath)) {
        return fail(setPath + ": not a file name");
    }
    // An existing file is replaced only when it is a sprite file; its set
    // is what the sheet is drawn over.
    gz::Bytes base = gz::spriteFileBytes(gz::freshSpriteSheet());
    if (!isStream(setPath) && place.files.resolve(place.name)) {
        const std::optional<gz::Bytes> head = readSpriteFile(setPath, error);
        if (!head) {
            return fail(error);
        }
        if (!gz::hasSignature(*head)) {
            return fail(setPath + ": exists and is not a sprite file; not replaced");
        }
        base = *head;
    }
    const std::optional<gz::Bytes> file = gz::spriteFileFromPicture(*picture, base, error);
    if (!file) {
        return fail(sheetPath + ": " + error);
    }
    return writeSpriteFile(setPath, *file);
}

// A new set to draw from: never over a file that is there.
int writeStandard(const std::string& setPath) {
    const Place place = placeOf(setPath);
    if (!isUsableName(setPath)) {
        return fail(setPath + ": not a file name");
    }
    if (!isStream(setPath) && place.files.resolve(place.name)) {
        return fail(setPath + ": exists; not replaced");
    }
    return writeSpriteFile(setPath, gz::standardSpriteFile());
}

int info(const std::string& setPath) {
    std::string error;
    if (isStream(setPath)) {
        // Its length is all it holds, read to its end; only the set's bytes
        // are kept.
        const std::optional<StreamHead> head = readStream(setPath, gz::kSpriteFileSize, true);
        if (!head) {
            return fail(setPath == "-" ? "standard input cannot be read" : missingOrUnreadable(setPath));
        }
        std::fputs(gz::describeSpriteFile(head->bytes, head->length).c_str(), stdout);
        return gz::spriteFileProblem(head->bytes).empty() ? 0 : 1;
    }
    const std::optional<gz::Bytes> file = readSpriteFile(setPath, error);
    if (!file) {
        return fail(error);
    }
    // The entry read, whose name may differ from the one given in case.
    const Place place = placeOf(setPath);
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(
        gz::hostPath(place.files.directoryPath()) / gz::hostPath(place.files.resolve(place.name).value_or(place.name)),
        ec);
    std::fputs(gz::describeSpriteFile(*file, ec ? file->size() : size).c_str(), stdout);
    return gz::spriteFileProblem(*file).empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The words as UTF-8, from the UTF-16 command line on Windows, in a
    // vector that getopt may reorder.
    std::vector<std::string> words = gz::commandLineWords(argc, argv);
    std::vector<char*> wordPointers;
    for (std::string& word : words) {
        wordPointers.push_back(word.data());
    }
    wordPointers.push_back(nullptr);
    argc = static_cast<int>(words.size());
    argv = wordPointers.data();
    static const option kOptions[] = {
        {"scale", required_argument, nullptr, 's'},
        {"standard", no_argument, nullptr, 'S'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    int scale = 0;
    bool standard = false;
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
            case 'S': standard = true; break;
            case 'h': std::fputs(kUsage, stdout); return 0;
            case 'V': std::printf("gzbtool %s\n", GZORB_VERSION); return 0;
            default: std::fputs(kUsage, stderr); return 2;
        }
    }
    const std::string command = optind < argc ? argv[optind] : "";
    const int operands = argc - optind - 1;
    if (command == "export" && operands == (standard ? 1 : 2)) {
        return exportSheet(standard ? "" : argv[optind + 1], argv[argc - 1], scale == 0 ? 1 : scale);
    }
    if (!standard && scale == 0 && operands == 2 && command == "import") {
        return importSheet(argv[optind + 1], argv[optind + 2]);
    }
    if (!standard && scale == 0 && operands == 1 && command == "standard") {
        return writeStandard(argv[optind + 1]);
    }
    if (!standard && scale == 0 && operands == 1 && command == "info") {
        return info(argv[optind + 1]);
    }
    std::fputs(kUsage, stderr);
    return 2;
}
