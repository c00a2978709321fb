#include "path.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace gz {

namespace {

// How far off the page the pen may go. Every move is at most 9999999 (the
// reader's clamp), so a pen held within this bound never overflows, and a
// move that the bound shortens starts at least 90 million pixels from the
// page and runs away from it: the pixels on the page are those of the move
// unshortened.
constexpr long long kPenReach = 100'000'000;

int withinReach(long long coordinate) { return static_cast<int>(std::clamp(coordinate, -kPenReach, kPenReach)); }

// Reads the letters of a command string one command at a time.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool done() const { return pos_ >= text_.size(); }
    char letter() { return static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_++]))); }

    int number() {
        long value = 0;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])) != 0) {
            // Clamp far beyond any page coordinate instead of overflowing.
            if (value < 1000000) {
                value = value * 10 + (text_[pos_] - '0');
            }
            ++pos_;
        }
        return static_cast<int>(value);
    }

    // "a,b": the second number is optional and reads as 0 when missing.
    void pair(int& a, int& b) {
        a = number();
        b = 0;
        if (pos_ < text_.size() && text_[pos_] == ',') {
            ++pos_;
            b = number();
        }
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The unit step of each relative movement letter, or false for other letters.
bool stepOf(char command, int& dx, int& dy) {
    switch (command) {
        case 'U':
            dx = 0;
            dy = -1;
            return true;
        case 'D':
            dx = 0;
            dy = 1;
            return true;
        case 'L':
            dx = -1;
            dy = 0;
            return true;
        case 'R':
            dx = 1;
            dy = 0;
            return true;
        case 'E':
            dx = 1;
            dy = -1;
            return true;
        case 'F':
            dx = 1;
            dy = 1;
            return true;
        case 'G':
            dx = -1;
            dy = 1;
            return true;
        case 'H':
            dx = -1;
            dy = -1;
            return true;
        default: return false;
    }
}

}  // namespace

void drawPath(Screen& screen, std::string_view commands) {
    Pen& pen = screen.pen();
    Reader reader(commands);
    bool blind = false;
    while (!reader.done()) {
        const char command = reader.letter();
        int dx = 0;
        int dy = 0;
        int toX = pen.x;
        int toY = pen.y;
        bool moves = false;
        if (stepOf(command, dx, dy)) {
            const long long n = reader.number();
            toX = withinReach(pen.x + dx * n);
            toY = withinReach(pen.y + dy * n);
            moves = true;
        } else if (command == 'M') {
            reader.pair(toX, toY);
            moves = true;
        } else if (command == 'B') {
            blind = true;
        } else if (command == 'C') {
            pen.colour = reader.number() & 15;
        } else if (command == 'P') {
            int fill = 0;
            int border = 0;
            reader.pair(fill, border);
            screen.floodFill(pen.x, pen.y, fill, border);
        }
        if (moves) {
            if (!blind) {
                screen.line(pen.x, pen.y, toX, toY, pen.colour);
            }
            blind = false;
            pen.x = toX;
            pen.y = toY;
        }
    }
}

}  // namespace gz
