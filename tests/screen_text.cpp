/*
 * Turns pixels back into characters by rebuilding each cell's bit pattern and looking it up in an
 * index made from the font. The cell's colour is found first, because it decides which pixels
 * count as lit; rows and columns count from 1.
 */
#include "screen_text.h"

#include <map>

#include "platform/font.h"

namespace gz::test {

namespace {

using Pattern = std::array<std::uint8_t, kCellHeight>;

// Printable ASCII wins over look-alike glyphs elsewhere in the table, and a
// glyph reads as the character it was made for.
const std::map<Pattern, char>& glyphIndex() {
    static const std::map<Pattern, char> index = [] {
        std::map<Pattern, char> m;
        // emplace keeps the first character stored for a pattern, so the order of the three loops
        // below decides which of several identical glyphs wins.
        auto add = [&](int code) { m.emplace(kFont[code], static_cast<char>(code)); };
        for (int c = 32; c < 127; ++c) {
            add(c);
        }
        for (int c = 1; c < 256; ++c) {
            if (kFontGlyphIsOwn[c]) {
                add(c);
            }
        }
        for (int c = 1; c < 256; ++c) {
            add(c);
        }
        return m;
    }();
    return index;
}

}  // namespace

int textColourAt(const Page& page, int row, int column) {
    int colour = 0;
    for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
            int v = page[((row - 1) * kCellHeight + y) * kScreenWidth + (column - 1) * kCellWidth + x];
            if (v != 0) {
                if (colour != 0 && v != colour) {
                    return -1;
                }
                colour = v;
            }
        }
    }
    return colour;
}

std::string textAt(const Page& page, int row, int column, int length) {
    std::string out;
    for (int c = column; c < column + length; ++c) {
        int colour = textColourAt(page, row, c);
        if (colour == 0) {
            out += ' ';
            continue;
        }
        Pattern pattern{};
        for (int y = 0; y < kCellHeight; ++y) {
            for (int x = 0; x < kCellWidth; ++x) {
                if (page[((row - 1) * kCellHeight + y) * kScreenWidth + (c - 1) * kCellWidth + x] == colour) {
                    // The leftmost pixel is the highest bit, as in the font's rows: x = 0 sets
                    // 0x80.
                    pattern[y] |= static_cast<std::uint8_t>(0x80 >> x);
                }
            }
        }
        auto it = glyphIndex().find(pattern);
        // The colour test is needed: in a cell of mixed colours no pixel equals -1, so its pattern
        // stays empty and would otherwise read as a blank glyph.
        out += (colour < 0 || it == glyphIndex().end()) ? '\0' : it->second;
    }
    return out;
}

}  // namespace gz::test
