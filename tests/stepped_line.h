// The straight-line rule done the slow way, as a reference for the drawing
// code: every step from the first end point to the last, on the page or off
// it, one unit at a time along the longer axis (Bresenham).
#pragma once

#include <cstdlib>

namespace gz::test {

// Calls paint(x, y) for every point of the line, both ends included.
template <typename Paint>
void stepLine(long long x1, long long y1, long long x2, long long y2, Paint paint) {
    const long long dx = std::llabs(x2 - x1);
    const long long dy = -std::llabs(y2 - y1);
    const long long sx = x1 < x2 ? 1 : -1;
    const long long sy = y1 < y2 ? 1 : -1;
    long long err = dx + dy;
    for (;;) {
        paint(x1, y1);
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

}  // namespace gz::test
