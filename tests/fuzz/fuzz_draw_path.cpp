// The path-command interpreter on any string: it ends quickly (lines off
// the page cost nothing), keeps the pen within reach of the page and its
// colour within the palette, and paints the pixels that a plain reading of
// the notation paints: an unbounded pen whose lines are stepped one pixel
// at a time. The comparison runs whenever the stepping stays short enough
// to be quick.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_support.h"
#include "path.h"

namespace {

constexpr long long kReach = 100'000'000;
constexpr long long kMostSteps = 200'000;

// Lines stepped from end to end in 64 bits, painting what falls on the page.
void steppedLine(gz::Screen& screen, long long x1, long long y1, long long x2, long long y2, int colour) {
    const long long dx = std::llabs(x2 - x1);
    const long long dy = -std::llabs(y2 - y1);
    const long long sx = x1 < x2 ? 1 : -1;
    const long long sy = y1 < y2 ? 1 : -1;
    long long err = dx + dy;
    for (;;) {
        if (x1 >= 0 && x1 < gz::kScreenWidth && y1 >= 0 && y1 < gz::kScreenHeight) {
            screen.setPixel(static_cast<int>(x1), static_cast<int>(y1), colour);
        }
        if (x1 == x2 && y1 == y2) {
            return;
        }
        const long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

// The notation read plainly: a letter (any case), then its number(s);
// digits past seven are read but add nothing; anything else is skipped.
// False when the lines would take too many steps to compare.
bool plainReading(gz::Screen& screen, std::string_view text) {
    long long x = screen.pen().x;
    long long y = screen.pen().y;
    int colour = screen.pen().colour;
    bool blind = false;
    long long steps = 0;
    std::size_t at = 0;
    auto number = [&]() {
        long long value = 0;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0) {
            if (value < 1000000) {
                value = value * 10 + (text[at] - '0');
            }
            ++at;
        }
        return value;
    };
    auto second = [&]() {
        if (at < text.size() && text[at] == ',') {
            ++at;
            return number();
        }
        return 0LL;
    };
    while (at < text.size()) {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[at++])));
        long long toX = x;
        long long toY = y;
        const std::string_view relative = "UDLREFGH";
        const std::size_t which = relative.find(letter);
        if (which != std::string_view::npos) {
            const long long n = number();
            const int stepX[] = {0, 0, -1, 1, 1, 1, -1, -1};
            const int stepY[] = {-1, 1, 0, 0, -1, 1, 1, -1};
            toX += stepX[which] * n;
            toY += stepY[which] * n;
        } else if (letter == 'M') {
            toX = number();
            toY = second();
        } else if (letter == 'B') {
            blind = true;
            continue;
        } else if (letter == 'C') {
            colour = static_cast<int>(number() & 15);
            continue;
        } else if (letter == 'P') {
            const long long fill = number();
            const long long border = second();
            // A fill from off the page does nothing (and x may not fit an int).
            if (x >= 0 && x < gz::kScreenWidth && y >= 0 && y < gz::kScreenHeight) {
                screen.floodFill(static_cast<int>(x), static_cast<int>(y), static_cast<int>(fill),
                                 static_cast<int>(border));
            }
            continue;
        } else {
            continue;
        }
        if (!blind) {
            steps += std::max(std::llabs(toX - x), std::llabs(toY - y));
            if (steps > kMostSteps) {
                return false;
            }
            steppedLine(screen, x, y, toX, toY, colour);
        }
        blind = false;
        x = toX;
        y = toY;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    gz::Screen screen;
    gz::drawPath(screen, text);
    const gz::Pen& pen = screen.pen();
    GZ_FUZZ_CHECK(pen.x >= -kReach && pen.x <= kReach && pen.y >= -kReach && pen.y <= kReach);
    GZ_FUZZ_CHECK(pen.colour >= 0 && pen.colour <= 15);

    gz::Screen reference;
    if (plainReading(reference, text)) {
        GZ_FUZZ_CHECK(screen.page(0) == reference.page(0));
    }
    return 0;
}
