#include "standard_sprites.h"

namespace gz {

namespace {

// Slots 0 to 4 share one face: big white eyes with black pupils, grey
// cheeks, thin black arms ending in white hands at the lower corners.
constexpr std::array<std::string_view, kStandardSpriteRows> kRows = {
    // Background tile (slot 9), Gus the square: dark grey, lit grey top and left, black bottom and right.
    "77777777777777777778",
    "78888888888888888880",
    "78888888888888888880",
    "78888888888888888880",
    "78888888888888888880",
    "78888888888888888880",
    "78888888888888888880",
    "78888888888888888880",
    "78888888888888888880",
    "78888888888888888880",
    "78888888888888888880",
    "78888888888888888880",
    "78888888888888888880",
    "78888888888888888880",
    "78888888888888888880",
    "78888888888888888880",
    "80000000000000000000",
    // Slot 0, Glomba: blue.
    "....................",
    ".......FF..FF.......",
    "......FFFFFFFF......",
    ".....FFFFFFFFFF.....",
    ".....FF00FF00FF.....",
    "....FFF00FF00FFF....",
    "....7FF00FF00FF7....",
    "....7FFFFFFFFFF7....",
    ".....7777007777.....",
    "......99900999......",
    ".....9999999999.....",
    "....999999999999....",
    "...01990999909910...",
    "..0.199900009991.0..",
    "F0...1999999991...0F",
    "FF...1111111111...FF",
    ".......111111.......",
    // Slot 1, Pottler: round and pink, with ears.
    "...55..........55...",
    "...5D5.FF..FF.5D5...",
    "....55FFFFFFFF55....",
    ".....FFFFFFFFFF.....",
    ".....FF00FF00FF.....",
    "....FFF00FF00FFF....",
    "...57FF00FF00FF75...",
    "..5D7FFFFFFFFFF7D5..",
    "..5DD7777557777DD5..",
    ".5DDDDDDDDDDDDDDDD5.",
    ".5DDDDDDDDDDDDDDDD5.",
    ".5DDDDDDDDDDDDDDDD5.",
    ".05DDDD0DDDD0DDDD50.",
    ".0.5DDDD0000DDDD5.0.",
    "F0..5DDDDDDDDDD5..0F",
    "FF...55DDDDDDDD55.FF",
    "......555....555....",
    // Slot 2, Bimblet: tall and green, with feelers.
    "....2..........2....",
    ".....2.FF..FF.2.....",
    "......FFFFFFFF......",
    ".....FFFFFFFFFF.....",
    ".....FF00FF00FF.....",
    "....FFF00FF00FFF....",
    "....7FF00FF00FF7....",
    "....7FFFFFFFFFF7....",
    ".....7777AA7777.....",
    "......2AAAAAA2......",
    ".....02AAAAAA20.....",
    "....0.2A0AA0A2.0....",
    "...0..2AA00AA2..0...",
    "..0...2AAAAAA2...0..",
    "F0....2AAAAAA2....0F",
    "FF....2AAAAAA2....FF",
    "......22....22......",
    // Slot 3, Redlok: red and frowning, with spiky black hair.
    "...0.0.0.0.0.0.0....",
    "...00000000000000...",
    "....0FFF0000FFF0....",
    ".....FFFFFFFFFF.....",
    ".....FF00FF00FF.....",
    "....FFF00FF00FFF....",
    "....7FF00FF00FF7....",
    "....7FFFFFFFFFF7....",
    "....47777CC77774....",
    "...4CCCCCCCCCCCC4...",
    "...4CCCCCCCCCCCC4...",
    "...4CCC000000CCC4...",
    "...0CC0CCCCCC0CC0...",
    "..0.4CCCCCCCCCC4.0..",
    "F0...4CCCCCCCCC4..0F",
    "FF...4444444444...FF",
    ".....444....444.....",
    // Slot 4, Yomble: yellow, laughing, with a tuft.
    "....................",
    ".......FFEEFF.......",
    "......FFFFFFFF......",
    ".....FFFFFFFFFF.....",
    ".....FF00FF00FF.....",
    "....FFF00FF00FFF....",
    "....7FF00FF00FF7....",
    "...E7FFFFFFFFFF7E...",
    "...EE7777EE7777EE...",
    "...EEEEEEEEEEEEEE...",
    "...EEE00000000EEE...",
    "...EEEE000000EEEE...",
    "...0EEEE0000EEEE0...",
    "..0.EEEEEEEEEEEE.0..",
    "F0...EEEEEEEEEE...0F",
    "FF...EEEEEEEEEE...FF",
    ".....EEE....EEE.....",
    // Slot 5, Zintar: grey robot, red light on the aerial, yellow light on the chest.
    ".........CC.........",
    ".........77.........",
    "....777777777777....",
    "....777777777778....",
    "....770007700078....",
    "....77F0077F0078....",
    "....777777777778....",
    "....778080808078....",
    "....788888888888....",
    "........7778........",
    ".777777777777777778.",
    ".78.777777777778.78.",
    ".78.7778EE877778.78.",
    ".78.7778EE877778.78.",
    ".78.777777777778.78.",
    "7.7.788888888888.7.7",
    "....0000....0000....",
    // Slot 6, Mudger: brown body, yellow head.
    "......EEEEEEEE......",
    ".....EEEEEEEEEE.....",
    "....EEEEEEEEEEEE....",
    "....EE00EEEE00EE....",
    "....EE00EEEE00EE....",
    "....EEEEEEEEEEEE....",
    "....EE0EEEEEE0EE....",
    ".....EE000000EE.....",
    "......EEEEEEEE......",
    ".....6666666666.....",
    "...66666666666666...",
    "..6666666EE6666666..",
    ".666.6666666666.666.",
    ".66..6666EE6666..66.",
    "EE...6666666666...EE",
    ".....6666666666.....",
    ".....666....666.....",
    // Slot 7, Tuff Nut: a cyan question mark over the hidden next piece.
    "......BBBBBBB.......",
    "....BBBBBBBBBBB.....",
    "...BBBB3...BBBBB....",
    "...BBB3.....BBBB3...",
    "....33......BBBB3...",
    "...........BBBB33...",
    "..........BBBB33....",
    ".........BBBB33.....",
    "........BBBB33......",
    "........BBB33.......",
    "........BBB3........",
    ".........33.........",
    "....................",
    "........BBB.........",
    "........BBB3........",
    "........BBB3........",
    ".........333........",
    // Slot 8: yellow and white four-pointed sparkle of a clearing row.
    "..........E.........",
    "..........E.........",
    ".........EEE........",
    ".........EFE........",
    "........EEFEE.......",
    ".......EEEFEEE......",
    "......EEEFFFEEE.....",
    "....EEEEFFFFFEEEE...",
    ".EEEFFFFFFFFFFFFFEEE",
    "....EEEEFFFFFEEEE...",
    "......EEEFFFEEE.....",
    ".......EEEFEEE......",
    "........EEFEE.......",
    ".........EFE........",
    ".........EEE........",
    "..........E.........",
    "..........E.........",
};

}  // namespace

const std::array<std::string_view, kStandardSpriteRows>& standardSpriteRows() { return kRows; }

int standardSpriteValue(std::size_t streamIndex) {
    const char c = kRows[streamIndex / 20][streamIndex % 20];
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

Bytes standardSpriteFile() {
    Bytes file(kSpriteSignature.begin(), kSpriteSignature.end());
    file.resize(kSpriteFileSize, 0);
    for (std::size_t i = 0; i < kSpriteStreamLength; ++i) {
        const int value = standardSpriteValue(i);
        file[kSpritePixelStart + i] = value < 0 ? kTransparentByte : static_cast<std::uint8_t>(value);
    }
    return file;
}

}  // namespace gz
