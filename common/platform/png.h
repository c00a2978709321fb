// Pages as PNG pictures in the exact palette: screenshots, test records and
// reference images.
#pragma once

#include <optional>
#include <string>

#include "platform/screen.h"

namespace gz {

// Writes the page as a 640x350 palette PNG. False when the file cannot be
// written.
bool writePagePng(const std::string& path, const Page& page);

// Reads a 640x350 PNG written by writePagePng (or any RGB picture of that
// size in the palette's colours) back into colour indices; nothing when the
// file is unreadable, the wrong size, or holds a colour outside the palette.
std::optional<Page> readPagePng(const std::string& path);

// Writes `path` unless it exists, else the first free "stem-N.png"; returns
// the name used, or "" on failure. For screenshots that never overwrite.
std::string writePagePngUnique(const std::string& stem, const Page& page);

}  // namespace gz
