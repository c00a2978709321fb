#include "platform/png.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <vector>

namespace gz {

// libpng's simplified interface keeps its error jumps inside libpng: no
// C++ frame lies between its setjmp and longjmp, so none is skipped.
std::optional<Bytes> encodePagePng(const Page& page) {
    std::array<png_byte, 16 * 3> colours{};
    for (std::size_t i = 0; i < 16; ++i) {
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
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, page.data(), 0, colours.data())) {
        png_image_free(&image);
        return std::nullopt;
    }
    Bytes bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, page.data(), 0, colours.data())) {
        png_image_free(&image);
        return std::nullopt;
    }
    bytes.resize(size);
    return bytes;
}

WriteOutcome writePagePng(const std::string& path, const Page& page) {
    const std::optional<Bytes> png = encodePagePng(page);
    if (!png) {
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

std::optional<Page> readPagePng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return std::nullopt;
    }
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
        std::uint32_t colour = (rgb[i * 3] << 16) | (rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];
        int index = -1;
        for (int c = 0; c < 16; ++c) {
            if (kPalette[c] == colour) {
                index = c;
            }
        }
        if (index < 0) {
            return std::nullopt;
        }
        page[i] = static_cast<std::uint8_t>(index);
    }
    return page;
}

}  // namespace gz
