#include "platform/png.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace gz {

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

bool writeTo(FILE* file, const Page& page) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[16];
    for (int i = 0; i < 16; ++i) {
        colours[i].red = static_cast<png_byte>(kPalette[i] >> 16);
        colours[i].green = static_cast<png_byte>(kPalette[i] >> 8);
        colours[i].blue = static_cast<png_byte>(kPalette[i]);
    }
    png_set_PLTE(png, info, colours, 16);
    png_write_info(png, info);
    std::vector<png_byte> row(kScreenWidth / 2);
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; x += 2) {
            row[x / 2] = static_cast<png_byte>((page[y * kScreenWidth + x] << 4) | page[y * kScreenWidth + x + 1]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePagePng(const std::string& path, const Page& page) {
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return false;
    }
    bool ok = writeTo(file.get(), page);
    return std::fclose(file.release()) == 0 && ok;
}

std::string writePagePngUnique(const std::string& stem, const Page& page) {
    for (int n = 1; n < 100000; ++n) {
        std::string name = stem + "-" + std::to_string(n) + ".png";
        // O_EXCL claims the name, so two screenshots never share one.
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return "";
        }
        FilePtr file(::fdopen(fd, "wb"));
        if (!file) {
            ::close(fd);
            return "";
        }
        bool ok = writeTo(file.get(), page);
        ok = std::fclose(file.release()) == 0 && ok;
        return ok ? name : "";
    }
    return "";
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
