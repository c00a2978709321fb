/*
 * Turns numbers into screen columns and printed text. centreText and both number forms go through
 * roundHalfEven, so a value halfway between two whole numbers lands the same way in each.
 */
#include "text.h"

#include <cfenv>
#include <cmath>

namespace gz {

long long roundHalfEven(double value) {
    // nearbyint follows the current rounding mode, which is never changed
    // from the default round-to-nearest-even in these programs.
    return static_cast<long long>(std::nearbyint(value));
}

int centreColumn(std::size_t length) {
    // Length 3 gives 39.5 and so column 40; length 5 gives 38.5 and so column 38.
    return static_cast<int>(roundHalfEven(41.0 - static_cast<double>(length) / 2.0));
}

void centreText(Screen& screen, double row, std::string_view text) {
    screen.locate(static_cast<int>(roundHalfEven(row)), centreColumn(text.size()));
    screen.print(text, true);
}

std::string upperCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

std::string hashField(double value, std::size_t width) {
    std::string digits = std::to_string(roundHalfEven(value));
    // Returning here also keeps the unsigned subtraction below from wrapping.
    if (digits.size() >= width) {
        return digits;
    }
    return std::string(width - digits.size(), ' ') + digits;
}

std::string standardNumber(double value) {
    const long long rounded = roundHalfEven(value);
    // The sign is tested after rounding, so -0.4 prints as a plain 0.
    if (rounded < 0) {
        return "-" + std::to_string(-rounded) + " ";
    }
    return " " + std::to_string(rounded) + " ";
}

}  // namespace gz
