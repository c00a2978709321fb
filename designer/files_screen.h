// The designer's home: the title block, the listing of the sprite files of
// the current directory and the entry of the name to open or create.
#pragma once

#include <string>

#include "designer_state.h"

namespace gz {

// Rebuilds the screen and a fresh sprite set, lists "*.GZB", and runs the
// name entry. Returns End when the artist leaves (Escape, or Enter with no
// name), Editor once the named file was loaded or created, FilesScreen when
// a dialog about the file was answered "N" (the screen is to be rebuilt).
DesignerNext filesScreen(DesignerState& state);

// The listing from row 10, column 1 on: the directory line, the names
// several to a line (or "No files found."), the free bytes. The cursor ends
// at column 1 of the line after it.
void printSpriteListing(Platform& platform);

// True when the one-character key `key` (already upper case) may be part
// of a base name: codes 33..126 other than "." "," "\" "/".
bool isNameCharacter(const std::string& key);

}  // namespace gz
