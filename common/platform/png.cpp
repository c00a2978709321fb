/*
 * Converts between the program's colour indices or RGBA pixels and PNG bytes, through libpng's
 * simplified API. The encoders fill in a png_image and share writeToMemory; the two page writers
 * then hand the finished bytes to the file layer, so a failed encoding touches no file. Decoding
 * from memory checks signature, header and pixel count before it reads pixels, and goes over a
 * palette picture a second time to look for bad indices. Reading a page back accepts exact palette
 * colours alone. Failures come back as an empty optional or an outcome with an error code, not as
 * libpng jumps.
 */
#include "platform/png.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

namespace gz {

namespace {

// Runs a simplified-API write twice: once for the size, once into the
// bytes. libpng's simplified interface keeps its error jumps inside libpng:
// no C++ frame lies between its setjmp and longjmp, so none is skipped.
std::optional<Bytes> writeToMemory(png_image& image, const void* buffer, const void* colourMap) {
    png_alloc_size_t size = 0;
    // With a null buffer libpng writes nothing and puts the bytes needed into size. The row stride
    // of 0 means tightly packed rows, top row first.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, buffer, 0, colourMap)) {
        png_image_free(&image);
        return std::nullopt;
    }
    Bytes bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, buffer, 0, colourMap)) {
        png_image_free(&image);
        return std::nullopt;
    }
    // The second call sets size to the bytes really written, so the vector is cut to that.
    bytes.resize(size);
    return bytes;
}

// The first pixel of a palette PNG whose index lies past its palette. Read
// as a colour map, a palette picture gives its indices as stored.
std::optional<RgbaPicture::IndexPastPalette> firstIndexPastPalette(const Bytes& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        png_image_free(&image);
        return std::nullopt;
    }
    // Taken before the read below, which may set colormap_entries itself; at this point it is the
    // length of the file's own palette.
    const png_uint_32 paletteSize = image.colormap_entries;
    image.format = PNG_FORMAT_RGBA_COLORMAP;
    std::vector<png_byte> indices(PNG_IMAGE_SIZE(image));
    std::vector<png_byte> colourMap(PNG_IMAGE_COLORMAP_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, indices.data(), 0, colourMap.data())) {
        png_image_free(&image);
        return std::nullopt;
    }
    // An index equal to the palette's size is already past it: with 16 entries, 15 is valid and 16
    // is not.
    const auto past = std::find_if(indices.begin(), indices.end(), [&](png_byte i) { return i >= paletteSize; });
    if (past == indices.end()) {
        // No png_image_free is needed here, since png_image_finish_read has already released
        // libpng's state.
        return std::nullopt;
    }
    // The offset counts pixels row by row: in a picture 640 wide, offset 1285 is x = 1285 % 640 =
    // 5, y = 1285 / 640 = 2.
    const auto at = static_cast<png_uint_32>(past - indices.begin());
    return RgbaPicture::IndexPastPalette{static_cast<int>(at % image.width), static_cast<int>(at / image.width), *past,
                                         static_cast<int>(paletteSize)};
}

}  // namespace

std::optional<Bytes> encodePagePng(const Page& page) {
    std::array<png_byte, 16 * 3> colours{};
    for (std::size_t i = 0; i < 16; ++i) {
        // Palette values are 0xRRGGBB and the cast keeps the low eight bits: 0xAA5500 gives AA, 55
        // and 00.
        colours[i * 3] = static_cast<png_byte>(kPalette[i] >> 16);
        colours[i * 3 + 1] = static_cast<png_byte>(kPalette[i] >> 8);
        colours[i * 3 + 2] = static_cast<png_byte>(kPalette[i]);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kScreenWidth;
    image.height = kScreenHeight;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 16;
    // The page's bytes serve directly as colour map indices, one byte a pixel, so they must lie in
    // 0..15.
    return writeToMemory(image, page.data(), colours.data());
}

WriteOutcome writePagePng(const std::string& path, const Page& page) {
    const std::optional<Bytes> png = encodePagePng(page);
    if (!png) {
        // The encoder passes on no error number, so any failure of it is reported as lack of
        // memory.
        return WriteOutcome{ENOMEM, {}};
    }
    return writeFileAtomic(path, *png);
}

WriteOutcome writeScreenshot(Files& files, const std::string& stem, const Page& page) {
    const std::optional<Bytes> png = encodePagePng(page);
    if (!png) {
        return WriteOutcome{ENOMEM, {}};
    }
    return files.writeUnique(stem, ".png", *png);
}

std::optional<Bytes> encodePalettePng(int width, int height, const std::vector<std::uint8_t>& indices) {
    // Besides keeping libpng from reading past the indices, this ensures they are not empty, which
    // dereferencing max_element below relies on. Width is widened first, so the product is not
    // computed in int.
    if (width <= 0 || height <= 0 || indices.size() != static_cast<std::size_t>(width) * height) {
        return std::nullopt;
    }
    // Only as many entries as the picture uses, the see-through one at least.
    const int entries = std::max<int>(kPngSeeThroughIndex, *std::max_element(indices.begin(), indices.end())) + 1;
    // Room for any byte value. A picture whose highest index is 5 still gets 17 entries, one whose
    // highest is 200 gets 201.
    png_byte colourMap[256 * 4] = {};
    for (int i = 0; i < entries; ++i) {
        const bool colour = i < 16;
        // kPalette is consulted just for i below 16. Entry 20 becomes red 20, green 0, blue 0,
        // alpha 0.
        colourMap[i * 4] = static_cast<png_byte>(colour ? kPalette[i] >> 16 : i);
        colourMap[i * 4 + 1] = static_cast<png_byte>(colour ? kPalette[i] >> 8 : 0);
        colourMap[i * 4 + 2] = static_cast<png_byte>(colour ? kPalette[i] : 0);
        colourMap[i * 4 + 3] = colour ? 255 : 0;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(entries);
    return writeToMemory(image, indices.data(), colourMap);
}

std::optional<Bytes> encodeRgbaPng(const RgbaPicture& picture) {
    // The buffer must hold exactly four bytes a pixel, because libpng is given no length and
    // trusts width and height.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4) {
        return std::nullopt;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    return writeToMemory(image, picture.rgba.data(), nullptr);
}

std::optional<RgbaPicture> decodePng(const Bytes& file, std::size_t maxPixels, std::string& error) {
    static constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length is tested first, so the comparison never reads past the end of a short file.
    if (file.size() < sizeof kPngSignature || !std::equal(kPngSignature, kPngSignature + 8, file.begin())) {
        error = "not a PNG file";
        return std::nullopt;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        error = std::string("damaged PNG file (") + image.message + ")";
        png_image_free(&image);
        return std::nullopt;
    }
    // Multiplied in 64 bits: 70000 x 70000 is 4900000000, which 32 bits would wrap to 605032704
    // and might let through. A picture of exactly maxPixels is accepted.
    if (static_cast<std::uint64_t>(image.width) * image.height > maxPixels) {
        error = "picture too large (" + std::to_string(image.width) + "x" + std::to_string(image.height) + ")";
        png_image_free(&image);
        return std::nullopt;
    }
    // Must be read before the next line replaces the file's own format with the one wanted for
    // output.
    const bool hasPalette = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    image.format = PNG_FORMAT_RGBA;
    RgbaPicture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    // PNG_IMAGE_SIZE depends on the format just set, so this is width * height * 4 bytes.
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
        error = std::string("damaged PNG file (") + image.message + ")";
        png_image_free(&image);
        return std::nullopt;
    }
    if (hasPalette) {
        // The RGBA pixels no longer carry indices, so the file is read again from its start. An
        // empty result here does not make the decoding fail.
        picture.indexPastPalette = firstIndexPastPalette(file);
    }
    return picture;
}

std::optional<Page> readPagePng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return std::nullopt;
    }
    // Beyond refusing other sizes, this ties the length of rgb to the page, so the loop below can
    // index three bytes for each page entry.
    if (image.width != kScreenWidth || image.height != kScreenHeight) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        return std::nullopt;
    }
    Page page{};
    for (std::size_t i = 0; i < page.size(); ++i) {
        // Packed as 0xRRGGBB, the layout of kPalette, so that whole colours can be compared. The
        // match is exact: a colour one step off in a single channel is not found.
        std::uint32_t colour = (rgb[i * 3] << 16) | (rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];
        int index = -1;
        for (int c = 0; c < 16; ++c) {
            if (kPalette[c] == colour) {
                index = c;
            }
        }
        // One pixel outside the palette rejects the whole picture, so a caller never gets a partly
        // converted page.
        if (index < 0) {
            return std::nullopt;
        }
        page[i] = static_cast<std::uint8_t>(index);
    }
    return page;
}

}  // namespace gz
