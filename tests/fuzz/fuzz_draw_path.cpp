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
#include "stepped_line.h"

namespace {

constexpr long long kReach = 100'000'000;
constexpr long long kMostSteps = 200'000;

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
            gz::test::stepLine(x, y, toX, toY, [&](long long px, long long py) {
                if (px >= 0 && px < gz::kScreenWidth && py >= 0 && py < gz::kScreenHeight) {
                    screen.setPixel(static_cast<int>(px), static_cast<int>(py), colour);
                }
            });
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
