// The main menu's CHANGE SPRITES screen: a scrolling list of the sprite
// files in the current directory, with the standard set at the top.
#pragma once

#include <string>
#include <vector>

#include "game.h"

namespace gz {

// The chooser's entries: "Default", then the names of the files matching
// *.GZB (any letter case) sorted by name. "Default" alone when the
// directory cannot be listed.
std::vector<std::string> spriteFileEntries(Files& files);

// Draws the chooser box on the active page, which must be the one shown,
// and lets the player pick an entry with the arrows and Enter or Space.
// Returns the entry's full text (a name longer than the 13-column list
// shows only its first 13 characters), or "" after Escape. Blanks the box
// before it returns.
std::string chooseSpriteFile(Game& game);

// Entered from the menu with page 0 drawn and shown. Shows the chooser over
// a copy of the menu on page 1, then loads the chosen set and sets
// spriteLoadStatus and spriteSetName. Returns MenuBody after Escape (the
// set unchanged) and MenuFull after a set was loaded.
NextScreen changeSprites(Game& game);

}  // namespace gz
