#include "path.h"
#include "platform/screen.h"

namespace gz {

namespace {

// One string per letter of GLOMBA, drawn in order. Each reaches its letter
// from where the previous one left the pen with blind relative moves only,
// draws the closed colour-15 outline (and an inner outline around each
// hole), steps one pixel into the body and fills it.
constexpr std::string_view kLetters[] = {
    "C15BL20BU30R40D50L40U50BF1P4,15",
};

}  // namespace

void drawTitleLogo(Screen& screen) {
    for (std::string_view letter : kLetters) {
        drawPath(screen, letter);
    }
}

void drawTitleScreen(Screen& screen) {
    screen.fillBox(0, 0, 639, 349, 7);
    screen.fillBox(20, 50, 619, 300, 0);
    drawPath(screen, "C8BM19,301U252R601BF1C15D252L601");
    drawPath(screen, "C8BM20,300U250R599BF1C15D250L599");
    drawPath(screen, "BM0,348C15U348R638C8BF1D348L639C15BM1,347U346R636C8BF1D346L637");
    screen.locate(6, 34);
    screen.print("Z   O   R   B", true);
    drawPath(screen, "BM210,60");
    drawTitleLogo(screen);
}

}  // namespace gz
