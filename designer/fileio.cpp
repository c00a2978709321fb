#include "fileio.h"

#include <cerrno>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "dialogs.h"
#include "editor_view.h"
#include "keys.h"
#include "platform/printable.h"

namespace gz {

namespace {

// Prints a progress bar's frame, ends the line, and puts the cursor back at
// column 1 of the bar's own line, even when ending the line scrolled.
void printBarFrame(Screen& screen, const std::string& frame, const std::string& opening) {
    const int row = screen.cursorRow();
    screen.print(frame, true);
    const int barRow = screen.cursorRow() == row ? row - 1 : row;
    screen.locate(barRow, 1);
    screen.print(opening);
}

// Not a sprite file: "Y" writes the set as it stands over the file.
DesignerNext rewriteOrGoBack(DesignerState& state, const std::string& text) {
    if (!askYesNoDialog(state, text)) {
        return DesignerNext::FilesScreen;
    }
    saveSpriteFile(state);
    return DesignerNext::Editor;
}

// One step of a save (opening, writing one sprite, or finishing), tried
// again for as long as the user answers "Y" to the failed-save dialog. Any
// failure of the host's file calls counts as a failed save, never as an
// unexpected error. False when the save was given up.
template <typename Step>
bool untilDoneOrGivenUp(DesignerState& state, Step step) {
    for (;;) {
        bool done = false;
        try {
            done = static_cast<bool>(step());
        } catch (const std::exception&) {
            done = false;
        }
        if (done) {
            return true;
        }
        if (!askYesNoDialog(state, kFailedSaveText)) {
            return false;
        }
    }
}

Bytes slice(const Bytes& bytes, std::size_t from, std::size_t length) {
    const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(from);
    return Bytes(begin, begin + static_cast<std::ptrdiff_t>(length));
}

// The existence test and the read, where a host failure counts as the file
// not being there or not being readable.
bool fileExists(const Files& files, const std::string& name) {
    try {
        return files.exists(name);
    } catch (const std::exception&) {
        return false;
    }
}

// Only the bytes the format uses are read, however long the file is.
std::optional<Bytes> readSetBytes(const Files& files, const std::string& name) {
    try {
        return files.read(name, kSpriteFileSize);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A name that is there but cannot be opened gets the missing-file dialog,
// whose words do not fit it: the reason goes to stderr.
void tellWhyUnreadable(DesignerState& state) {
    FileOutcome why;
    try {
        if (state.platform.files().read(state.fileName, 0, &why) || why.error == ENOENT) {
            return;
        }
    } catch (const std::exception&) {
        return;
    }
    state.platform.tell(printableForMessage(state.fileName) + " in " + state.platform.files().directoryPath() +
                        " cannot be read (" + why.reason() + ")");
}

}  // namespace

DesignerNext loadSpriteFile(DesignerState& state) {
    Platform& platform = state.platform;
    Screen& screen = platform.screen();
    Files& files = platform.files();
    if (!fileExists(files, state.fileName)) {
        tellWhyUnreadable(state);
        return rewriteOrGoBack(state, kMissingFileText);
    }
    const std::optional<Bytes> bytes = readSetBytes(files, state.fileName);
    if (!bytes || !hasSignature(*bytes)) {
        return rewriteOrGoBack(state, kNotSpriteFileText);
    }
    printBarFrame(screen, "Loading [          ]", "Loading [");
    // A short file leaves the pixels it lacks as the fresh set has them.
    readSpriteSheet(*bytes, state.sheet);
    // A transparent byte in the background sprite stays transparent in the
    // set (the editor shows it black), so saving writes it back as 16.
    for (int sprite = 1; sprite <= kSheetSprites; ++sprite) {
        for (int j = 0; j < kSheetSpritePixels; ++j) {
            dropTypedKeys(platform);
        }
        screen.print(".");
    }
    screen.print("]", true);
    return DesignerNext::Editor;
}

bool saveSpriteFile(DesignerState& state) {
    Platform& platform = state.platform;
    Screen& screen = platform.screen();
    Files& files = platform.files();
    screen.setTextColour(7);
    printMessage(screen, "Saving [          ]", true);
    printMessage(screen, "Saving [");
    const Bytes bytes = spriteFileBytes(state.sheet);
    // Bytes past the set in an old file are kept, as the format promises.
    FileReplacement file = files.beginReplace(state.fileName, kSpriteFileSize);
    if (!untilDoneOrGivenUp(state, [&] { return file.open(); })) {
        return false;
    }
    if (!untilDoneOrGivenUp(state, [&] { return file.write(slice(bytes, 0, kSpritePixelStart)); })) {
        return false;
    }
    for (int sprite = 1; sprite <= kSheetSprites; ++sprite) {
        const Bytes pixels = slice(bytes, spritePixelOffset(sprite, 0), kSheetSpritePixels);
        if (!untilDoneOrGivenUp(state, [&] { return file.write(pixels); })) {
            return false;
        }
        for (int j = 0; j < kSheetSpritePixels; ++j) {
            dropTypedKeys(platform);
        }
        screen.print(".");
    }
    if (!untilDoneOrGivenUp(state, [&] { return file.write(slice(bytes, kSpriteTrailingByte, 1)); })) {
        return false;
    }
    if (!untilDoneOrGivenUp(state, [&] { return file.commit(); })) {
        return false;
    }
    clearMessage(screen);
    state.editor.unsavedChanges = false;
    return true;
}

}  // namespace gz
