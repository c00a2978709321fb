#include "sprite_loading.h"

#include <cerrno>
#include <cmath>

#include "platform/cp437.h"
#include "platform/host_path.h"
#include "platform/printable.h"
#include "spritefile.h"
#include "standard_sprites.h"
#include "text.h"

namespace gz {

SpriteStream SpriteStream::standard() { return SpriteStream(); }

SpriteStream SpriteStream::fromFile(Bytes fileBytes) {
    SpriteStream stream;
    stream.standard_ = false;
    stream.bytes_ = std::move(fileBytes);
    stream.position_ = kSpritePixelStart;
    return stream;
}

int SpriteStream::next() {
    if (standard_) {
        const int value = position_ < kSpriteStreamLength ? standardSpriteValue(position_) : -1;
        ++position_;
        return value;
    }
    const int value = position_ < bytes_.size() ? bytes_[position_] : kTransparentByte;
    ++position_;
    return value;
}

std::string withSpriteExtension(const std::string& name) {
    // A dot in the folder part ("../x") is no extension; a folder alone
    // ("sets/") names no file to add one to.
    const std::size_t folder = folderPartLength(name);
    if (folder == name.size() || name.find('.', folder) != std::string::npos) {
        return name;
    }
    return name + ".GZB";
}

std::string spriteSetNameOf(const std::string& fileName) {
    const std::string name = fileName.substr(folderPartLength(fileName));
    return cp437FromUtf8(upperCase(name.substr(0, name.find('.'))));
}

SpriteFilePlace::SpriteFilePlace(Platform& platform, const std::string& fileName)
    : inUse_(platform.files()), name_(fileName.substr(folderPartLength(fileName))) {
    const std::string folder = fileName.substr(0, folderPartLength(fileName));
    if (!folder.empty()) {
        const std::string& start = platform.startFolder();
        elsewhere_.emplace(start.empty() ? folder : utf8Of(hostPath(start) / hostPath(folder)));
    }
}

namespace {

constexpr int kSlotCount = 10;
constexpr int kBackgroundSlot = 9;

bool isColour(int value) { return value >= 0 && value <= 15; }

// One pending key per drawn pixel, so typing never piles up behind the box.
void checkKeyboard(Platform& platform) {
    if (platform.inkey() == kKeyEscape) {
        throw EndWithoutSaving();
    }
}

// Loading takes no time, so the box is held after it: long enough to be
// seen, and long enough to read a note that the named set was not loaded,
// the only word the player gets of it.
constexpr double kLoadedHoldSeconds = 0.25;
constexpr double kNoteHoldSeconds = 2.0;

// Waits at least `seconds` on the time-of-day clock, checking the keyboard
// as the loading does. Changes of the clock are counted rather than its
// readings compared, so midnight or a host clock set back cannot stretch
// the hold; the first change may come at once, hence one more.
void holdLoadingBox(Platform& platform, double seconds) {
    const ClockWatchScope watching(platform);
    const int ticks = static_cast<int>(std::ceil(seconds / kTickSeconds));
    double last = platform.timer();
    for (int changes = 0; changes <= ticks;) {
        checkKeyboard(platform);
        const double now = platform.timer();
        if (now != last) {
            ++changes;
            last = now;
        }
    }
}

// Row 17 inside the box's inner frame holds columns 28 to 52; a host file's
// name can be longer than a DOS name, and the note's own words are kept.
// A path too long for it keeps its end, where the file's own name is.
constexpr std::size_t kNoteColumns = 25;
std::string fittedNote(const std::string& before, const std::string& utf8Name, const std::string& after) {
    const std::string name = cp437FromUtf8(utf8Name);
    const std::size_t room = kNoteColumns - before.size() - after.size();
    if (name.size() <= room || folderPartLength(utf8Name) == 0) {
        return before + name.substr(0, room) + after;
    }
    return before + "..." + name.substr(name.size() - (room - 3)) + after;
}

void drawLoadingBox(Screen& screen, const std::string& fileName, const std::string& failedName) {
    screen.fillBox(207, 175, 422, 247, 0);
    screen.box(207, 175, 422, 247, 8);
    screen.box(210, 177, 419, 245, 7);
    screen.box(224, 202, 405, 220, 4);
    for (int i = 1; i <= 9; ++i) {
        screen.fillBox(20 * i + 214, 211, 20 * i + 215, 212, 8);
    }
    screen.setTextColour(15);
    if (fileName.empty()) {
        screen.printAt(14, 28, "LOADING STANDARD SPRITES");
        if (!failedName.empty()) {
            screen.setTextColour(13);
            centreText(screen, 17, fittedNote("", failedName, " NOT loaded"));
        }
    } else {
        screen.printAt(14, 33, "LOADING SPRITES");
        screen.setTextColour(7);
        centreText(screen, 17, fittedNote("(", fileName, ")"));
    }
}

// Builds each image pixel by pixel on page 1 and places it in the box.
void buildImages(Game& game, SpriteStream& stream) {
    Screen& screen = game.screen();
    // The per-pixel key checks are part of the work, not a wait for the
    // player: they must not slow the loading down.
    const WorkScope work(game.platform);

    screen.setActivePage(1);
    for (int y = 1; y <= kSheetSpriteHeight; ++y) {
        for (int x = 1; x <= kSheetSpriteWidth; ++x) {
            const int value = stream.next();
            // The background has nothing beneath it to show through.
            screen.setPixel(x, y, isColour(value) ? value : 0);
            checkKeyboard(game.platform);
        }
    }
    SpriteImageTable& table = game.sprites;
    table.slots[kBackgroundSlot] = screen.capture(1, 1, kSheetSpriteWidth, kSheetSpriteHeight);

    for (int slot = 0; slot < kSlotCount - 1; ++slot) {
        screen.put(table.slots[kBackgroundSlot], 1, 1);
        for (int y = 1; y <= kSheetSpriteHeight; ++y) {
            for (int x = 1; x <= kSheetSpriteWidth; ++x) {
                checkKeyboard(game.platform);
                const int value = stream.next();
                if (isColour(value)) {
                    screen.setPixel(x, y, value);
                }
            }
        }
        table.slots[slot] = screen.capture(1, 1, kSheetSpriteWidth, kSheetSpriteHeight);
        screen.setActivePage(0);
        screen.put(table.slots[slot], 225 + 20 * slot, 203);
        screen.setActivePage(1);
    }

    screen.setActivePage(0);
}

}  // namespace

SpriteImageTable spriteTableOf(SpriteStream stream) {
    const auto blank = [] { return Image{kSheetSpriteWidth, kSheetSpriteHeight, Bytes(kSheetSpritePixels, 0)}; };
    SpriteImageTable table;
    Image& background = table.slots[kBackgroundSlot] = blank();
    for (std::uint8_t& pixel : background.pixels) {
        const int value = stream.next();
        pixel = static_cast<std::uint8_t>(isColour(value) ? value : 0);
    }
    for (int slot = 0; slot < kSlotCount - 1; ++slot) {
        Image& image = table.slots[static_cast<std::size_t>(slot)] = background;
        for (std::uint8_t& pixel : image.pixels) {
            const int value = stream.next();
            if (isColour(value)) {
                pixel = static_cast<std::uint8_t>(value);
            }
        }
    }
    return table;
}

SpriteLoadStatus loadSprites(Game& game, const std::string& fileName, const std::string& failedName) {
    const std::string file = withSpriteExtension(fileName);
    const std::string failed = withSpriteExtension(failedName);
    const bool fromFile = !file.empty();

    // Reading the whole file opens and closes it within this one call.
    SpriteStream stream = SpriteStream::standard();
    if (fromFile) {
        // Only the signature and the pixels are looked at, however long the
        // file is.
        SpriteFilePlace place(game.platform, file);
        std::optional<Bytes> bytes = place.files().read(place.name(), kSpriteTrailingByte);
        if (!bytes || !hasSignature(*bytes)) {
            return SpriteLoadStatus::NotASpriteFile;
        }
        stream = SpriteStream::fromFile(std::move(*bytes));
    }

    Screen& screen = game.screen();
    drawLoadingBox(screen, file, failed);
    buildImages(game, stream);
    holdLoadingBox(game.platform, !fromFile && !failed.empty() ? kNoteHoldSeconds : kLoadedHoldSeconds);
    return fromFile ? SpriteLoadStatus::UserFileLoaded : SpriteLoadStatus::StandardSetLoaded;
}

namespace {

// Why the set was not loaded, for the player who named or chose it: the
// loading box's note tells only that it was not.
std::string whyNotLoaded(Platform& platform, const std::string& fileName) {
    SpriteFilePlace place(platform, fileName);
    if (!Files::isPlainName(place.name())) {
        return "not a file name";
    }
    FileOutcome why;
    if (place.files().read(place.name(), kSpritePixelStart, &why)) {
        return "not a sprite file (it does not start with \"Gzorb\")";
    }
    return why.error == ENOENT ? "no such file in " + place.files().directoryPath() : why.reason();
}

}  // namespace

void switchSpriteSet(Game& game, const std::string& name) {
    game.spriteLoadStatus = loadSprites(game, name, "");
    if (game.spriteLoadStatus == SpriteLoadStatus::NotASpriteFile) {
        const std::string fileName = withSpriteExtension(name);
        game.platform.tell("sprite set " + printableForMessage(fileName) +
                           " NOT loaded: " + whyNotLoaded(game.platform, fileName));
        game.spriteLoadStatus = loadSprites(game, "", name);
    }
    game.spriteSetName = game.spriteLoadStatus == SpriteLoadStatus::UserFileLoaded ? spriteSetNameOf(name) : "Default";
}

}  // namespace gz
