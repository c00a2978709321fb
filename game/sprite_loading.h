// Filling the SpriteImageTable from the standard set or a sprite file,
// behind the loading box.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "game.h"
#include "platform/files.h"

namespace gz {

// Thrown when the player presses Escape while a set loads: the program ends
// at once without writing GZORB.DAT, unlike the menu's exit. It is a
// ProgramEnd, so a handler that knows nothing of it still ends the program.
class EndWithoutSaving : public ProgramEnd {
public:
    const char* what() const noexcept override { return "program ended during sprite loading"; }
};

// The 3400 values of a sprite set in stream order (background tile, then
// slots 0..8), from the built-in table or from a sprite file's bytes.
class SpriteStream {
public:
    static SpriteStream standard();
    // Values start at offset 5. A file too short for all 3400 pixels reads
    // 16 (transparent) for every missing value.
    static SpriteStream fromFile(Bytes fileBytes);

    // The next value: 0..15 a colour, anything else transparent.
    int next();

private:
    SpriteStream() = default;
    bool standard_ = true;
    Bytes bytes_;
    std::size_t position_ = 0;
};

// The images loadSprites builds from `stream`, built off the screen.
SpriteImageTable spriteTableOf(SpriteStream stream);

// `name` with ".GZB" appended when its file name (the part after any
// folder part, see folderPartLength) holds no ".".
std::string withSpriteExtension(const std::string& name);
// The set name shown and kept for a loaded file: its file name in upper
// case, cut before the first ".", in the screen's characters.
std::string spriteSetNameOf(const std::string& fileName);

// Where a sprite file's name is read. A bare name ("MYSET.GZB") is a file
// in the folder in use. A name with a folder part ("../sets/X.GZB") is
// opened as given: the folder as typed, taken from where the program was
// started when it is relative (Platform::startFolder), and the file name in
// it matched without regard to case, as every name is.
class SpriteFilePlace {
public:
    SpriteFilePlace(Platform& platform, const std::string& fileName);
    SpriteFilePlace(const SpriteFilePlace&) = delete;
    SpriteFilePlace& operator=(const SpriteFilePlace&) = delete;
    Files& files() { return elsewhere_ ? *elsewhere_ : inUse_; }
    const std::string& name() const { return name_; }

private:
    Files& inUse_;
    std::optional<Files> elsewhere_;
    std::string name_;
};

// Loads a sprite set into game.sprites.
// - fileName: the sprite file (".GZB" appended when it holds no "."); empty
//   loads the standard set.
// - failedName: with an empty fileName, a file that could not be loaded; the
//   box names it (".GZB" appended likewise) followed by " NOT loaded".
// Returns NotASpriteFile, without drawing anything or touching the table,
// when the file is missing, unreadable, shorter than the signature or does
// not start with "Gzorb". Otherwise draws the loading box on page 0, builds
// each image pixel by pixel in the rectangle (1,1)-(20,17) of page 1 (which
// it overwrites), captures it and places it in the box's progress frame,
// and returns UserFileLoaded or StandardSetLoaded. Background-tile values
// outside 0..15 draw colour 0; in the other slots they show the background.
// Expects page 0 drawn on and shown, and leaves it so. The box then stays
// a little over 2 s when it says a file was NOT loaded, a little over
// 0.25 s otherwise, so it can be read. Every key typed while the pixels are
// drawn or the box is held is consumed; Escape throws EndWithoutSaving.
SpriteLoadStatus loadSprites(Game& game, const std::string& fileName, const std::string& failedName);

// What start-up and the chooser do with a set's name (empty: the standard
// set): try the file; when it is not a sprite file, load the standard set
// with the name shown as not loaded. Sets spriteLoadStatus, and
// spriteSetName to the file's set name when it loaded, else "Default".
void switchSpriteSet(Game& game, const std::string& name);

}  // namespace gz
