// Pages as PNG pictures in the exact palette: screenshots, test records and
// reference images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// A picture in any colours: four bytes a pixel (red, green, blue, straight
// alpha), row by row.
struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    // A palette picture's first pixel, row by row, whose index lies past the
    // end of its palette: decoders show such a pixel black, so the picture
    // does not say what it holds there.
    struct IndexPastPalette {
        int x = 0;
        int y = 0;
        int index = 0;
        int paletteSize = 0;
    };
    std::optional<IndexPastPalette> indexPastPalette = std::nullopt;
};

// Index of the first fully transparent entry after the 16 palette colours
// in encodePalettePng.
constexpr std::uint8_t kPngSeeThroughIndex = 16;

// The bytes of a palette PNG of `indices` (width * height entries, row by
// row): 0..15 the palette's colours, opaque; 16..255 alpha 0, each with its
// index as its red and no green or blue, so that a transparent pixel can
// carry which of those values it was (decodePng gives the colour channels
// of transparent pixels as stored). Nothing when libpng fails.
std::optional<Bytes> encodePalettePng(int width, int height, const std::vector<std::uint8_t>& indices);

// The bytes of an RGBA PNG of `picture`. Nothing when libpng fails.
std::optional<Bytes> encodeRgbaPng(const RgbaPicture& picture);

// Decodes a PNG of any colour type into 8-bit sRGB with alpha, noting a
// palette index past the palette (indexPastPalette). Refuses, with a reason
// in `error`, bytes that are not a PNG, a damaged PNG and one of more than
// `maxPixels` pixels (checked before anything is allocated for the
// pixels).
std::optional<RgbaPicture> decodePng(const Bytes& file, std::size_t maxPixels, std::string& error);

}  // namespace gz
