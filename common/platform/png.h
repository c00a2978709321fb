// Pages as PNG pictures in the exact palette: screenshots, test records and
// reference images.
#pragma once

#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/screen.h"

namespace gz {

// The page as a 640x350 palette PNG; nothing only when libpng fails (out of
// memory).
std::optional<Bytes> encodePagePng(const Page& page);

// Writes the page as a PNG to `path`, replacing any file there in one step
// (see Files): a failure leaves no partial picture.
WriteOutcome writePagePng(const std::string& path, const Page& page);

// Writes the page as a new "stem-N.png" in the directory of `files`, with the
// first N no file has, so that a screenshot never overwrites another. The
// outcome names the file, or says why none was written.
WriteOutcome writeScreenshot(Files& files, const std::string& stem, const Page& page);

// Reads a 640x350 PNG written by writePagePng (or any RGB picture of that
// size in the palette's colours) back into colour indices; nothing when the
// file is unreadable, the wrong size, or holds a colour outside the palette.
std::optional<Page> readPagePng(const std::string& path);

}  // namespace gz
