#include <string_view>

#include "path.h"

namespace gz {

namespace {

// One string per letter of GLOMBA, drawn in order. Each reaches its letter
// from where the previous one left the pen with blind relative moves only,
// draws the closed colour-15 outline (and an inner outline around each
// hole), steps one pixel into the body and fills it. Each comment gives the
// letter's box and the first outline corner, relative to the anchor.
constexpr std::string_view kLetters[] = {
    "C15BH10BU20R20F10D6L11U5L18D28R18U7L7U7R18D15G10L20H10U30E10BD1P4,15",   // G: x -20..20, y -30..20, from (-10,-30)
    "C15BF3BR37R9D21R21D9L30U30BF1P6,15",                                     // L: x 30..60, y -26..4, from (30,-26)
    "C15BE1BR41R24F3D24G3L24H3U24E3BF6BD3R12D12L12U12BH1P14,15",              // O: x 70..100, y -26..4, from (73,-26)
    "C15BE8BR25R7F8E8R7D30L8U17G7H7D17L8U30BF1P2,15",                         // M: x 111..141, y -26..4, from (111,-26)
    "C15BE1BR38R22F5D5G4F7D4G5L25U30BF6BR3R10D5L10U5BD10R12D7L12U7BH1P1,15",  // B: x 151..181, y -26..4, from (151,-26)
    "C15BF30BR3U35E15R10F15D35L12U12L16D12L12BE12BU10U11E4R8F4D11L16BG1P5,15",  // A: x 192..232, y -31..19, from
                                                                                // (192,19)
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
    drawPath(screen, kScreenEdgeFrame);
    screen.locate(6, 34);
    screen.print("Z   O   R   B", true);
    drawPath(screen, "BM210,60");
    drawTitleLogo(screen);
}

}  // namespace gz
