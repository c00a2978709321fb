// gzbtool: converts sprite files to sprite-sheet pictures for pixel editors
// and back, and reports what a sprite file holds. Outputs are written
// atomically, so a refused or failed conversion leaves no partial file.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "operands.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/data_folder.h"
#include "platform/host_path.h"
#include "sheet.h"
#include "standard_sprites.h"

namespace {

namespace fs = std::filesystem;
using namespace gz::tool;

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
    "  --data-dir DIR  sets named without a folder are in DIR (created when missing)\n"
    "  --user-data     sets named without a folder are in the user's data folder\n"
    "  --help          this text\n"
    "  --version       the version\n";

// Where sets named without a folder are, for --help: the rule the game and
// the designer follow.
std::string setFolderLine(const std::string& folder) {
    return std::string("\nA set named without a folder (SET.GZB) is in ") +
           (folder.empty() ? "the current directory, " : "") + gz::shownDataFolder(folder) +
           ",\nwhere the game and the designer look for it; --data-dir DIR uses DIR, --data-dir .\n"
           "the current directory. A set named with a folder (./SET.GZB) and every sheet\n"
           "are taken as given.\n";
}

// The set to export: `set`, or the standard set when it is nothing.
int exportSheet(const std::optional<SetOperand>& set, const std::string& sheetPath, int scale) {
    std::string error;
    const std::optional<gz::Bytes> file = set ? readSpriteFile(*set, error) : gz::standardSpriteFile();
    if (!file) {
        return fail(error);
    }
    if (const std::string problem = gz::spriteFileProblem(*file); !problem.empty()) {
        return fail(set->given + ": " + problem);
    }
    const std::optional<gz::Bytes> png = gz::encodePalettePng(
        gz::kSpriteSheetWidth * scale, gz::kSpriteSheetHeight * scale, gz::sheetIndices(*file, scale));
    if (!png) {
        return fail(sheetPath + ": cannot be made (out of memory)");
    }
    return writePicture(sheetPath, *png);
}

int importSheet(const std::string& sheetPath, const SetOperand& set) {
    std::string error;
    const std::optional<gz::Bytes> pngBytes = readPicture(sheetPath, kMaxPngBytes, error);
    if (!pngBytes) {
        return fail(error);
    }
    const std::optional<gz::RgbaPicture> picture = gz::decodePng(*pngBytes, kMaxSheetPixels, error);
    if (!picture) {
        return fail(sheetPath + ": " + error);
    }
    Place place = placeOf(set.path);
    if (!isUsableName(set.path)) {
        return fail(set.given + ": not a file name");
    }
    // An existing file is replaced only when it is a sprite file; its set
    // is what the sheet is drawn over.
    gz::Bytes base = gz::spriteFileBytes(gz::freshSpriteSheet());
    if (!isStream(set.path) && place.files.resolve(place.name)) {
        const std::optional<gz::Bytes> head = readSpriteFile(set, error);
        if (!head) {
            return fail(error);
        }
        if (!gz::hasSignature(*head)) {
            return fail(set.given + ": exists and is not a sprite file; not replaced");
        }
        base = *head;
    }
    const std::optional<gz::Bytes> file = gz::spriteFileFromPicture(*picture, base, error);
    if (!file) {
        return fail(sheetPath + ": " + error);
    }
    return writeSpriteFile(set, *file);
}

// A new set to draw from: never over a file that is there.
int writeStandard(const SetOperand& set) {
    const Place place = placeOf(set.path);
    if (!isUsableName(set.path)) {
        return fail(set.given + ": not a file name");
    }
    if (!isStream(set.path) && place.files.resolve(place.name)) {
        return fail(set.given + ": exists; not replaced");
    }
    return writeSpriteFile(set, gz::standardSpriteFile());
}

int info(const SetOperand& set) {
    std::string error;
    if (isStream(set.path)) {
        // Its length is all it holds, read to its end; only the set's bytes
        // are kept.
        const std::optional<StreamHead> head = readStream(set.path, gz::kSpriteFileSize, true);
        if (!head) {
            return fail(missingOrUnreadable(set));
        }
        std::fputs(gz::describeSpriteFile(head->bytes, head->length).c_str(), stdout);
        return gz::spriteFileProblem(head->bytes).empty() ? 0 : 1;
    }
    const std::optional<gz::Bytes> file = readSpriteFile(set, error);
    if (!file) {
        return fail(error);
    }
    // The entry read, whose name may differ from the one given in case.
    const Place place = placeOf(set.path);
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
        {"data-dir", required_argument, nullptr, 'D'},
        {"user-data", no_argument, nullptr, 'U'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    int scale = 0;
    bool standard = false;
    bool help = false;
    // The same rule as the programs': --data-dir's folder, else the user's
    // data folder for an installed copy, else the current directory.
    gz::ParsedCommandLine dataFolderChoice;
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
            case 'D':
                if (*optarg == '\0') {
                    std::fputs("gzbtool: --data-dir needs a folder\n", stderr);
                    return 2;
                }
                dataFolderChoice.dataDir = optarg;
                break;
            case 'U':
                dataFolderChoice.dataDir = gz::userDataDirectory();
                if (dataFolderChoice.dataDir.empty()) {
                    std::fprintf(stderr, "gzbtool: --user-data: %s\n", gz::kUserDataUnknown);
                    return 2;
                }
                break;
            case 'h': help = true; break;
            case 'V': std::printf("gzbtool %s\n", GZORB_VERSION); return 0;
            default: std::fputs(kUsage, stderr); return 2;
        }
    }
    const std::string folder = gz::dataFolderInUse(dataFolderChoice);
    if (help) {
        std::printf("%s%s", kUsage, setFolderLine(folder).c_str());
        return 0;
    }
    const std::string command = optind < argc ? argv[optind] : "";
    const int operands = argc - optind - 1;
    auto set = [&](int operand) { return setOperand(argv[optind + operand], folder); };
    if (command == "export" && operands == (standard ? 1 : 2)) {
        return exportSheet(standard ? std::nullopt : std::optional(set(1)), argv[argc - 1], scale == 0 ? 1 : scale);
    }
    if (!standard && scale == 0 && operands == 2 && command == "import") {
        return importSheet(argv[optind + 1], set(2));
    }
    if (!standard && scale == 0 && operands == 1 && command == "standard") {
        return writeStandard(set(1));
    }
    if (!standard && scale == 0 && operands == 1 && command == "info") {
        return info(set(1));
    }
    std::fputs(kUsage, stderr);
    return 2;
}
