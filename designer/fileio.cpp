#include "fileio.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "dialogs.h"
#include "editor_view.h"
#include "keys.h"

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

// Whatever the old file holds past the set itself is carried over. A file
// that is there but cannot be read is not replaced: its tail would be lost
// and it was never loaded, so the save fails instead.
// Any failure of the host's file calls counts as a failed save, never as an
// unexpected error.
bool writeSheet(Files& files, const std::string& name, const SpriteSheet& sheet) {
    try {
        Bytes existing;
        if (files.resolve(name)) {
            std::optional<Bytes> old = files.read(name);
            if (!old) {
                return false;
            }
            existing = std::move(*old);
        }
        return files.writeAtomic(name, spriteFileBytes(sheet, existing));
    } catch (const std::exception&) {
        return false;
    }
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

std::optional<Bytes> readWholeFile(const Files& files, const std::string& name) {
    try {
        return files.read(name);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

DesignerNext loadSpriteFile(DesignerState& state) {
    Platform& platform = state.platform;
    Screen& screen = platform.screen();
    Files& files = platform.files();
    if (!fileExists(files, state.fileName)) {
        return rewriteOrGoBack(state, kMissingFileText);
    }
    const std::optional<Bytes> bytes = readWholeFile(files, state.fileName);
    if (!bytes || !hasSignature(*bytes)) {
        return rewriteOrGoBack(state, kNotSpriteFileText);
    }
    printBarFrame(screen, "Loading [          ]", "Loading [");
    // A short file leaves the pixels it lacks as the fresh set has them.
    readSpriteSheet(*bytes, state.sheet);
    for (int sprite = 1; sprite <= kSheetSprites; ++sprite) {
        for (int j = 0; j < kSheetSpritePixels; ++j) {
            // The background is opaque; a transparent byte there reads as black.
            if (sprite == 1 && state.sheet.at(1, j) < 0) {
                state.sheet.at(1, j) = 0;
            }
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
    for (int sprite = 1; sprite <= kSheetSprites; ++sprite) {
        for (int j = 0; j < kSheetSpritePixels; ++j) {
            dropTypedKeys(platform);
        }
        screen.print(".");
    }
    while (!writeSheet(files, state.fileName, state.sheet)) {
        if (!askYesNoDialog(state, kFailedSaveText)) {
            return false;
        }
    }
    clearMessage(screen);
    state.editor.unsavedChanges = false;
    return true;
}

}  // namespace gz
