// The platform contract, checked against the shared screen code and the
// headless backend.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/headless/headless.h"
#include "platform/png.h"
#include "run_program.h"
#include "screen_text.h"
#include "stepped_line.h"
#include "temp_dir.h"
#include "text.h"

namespace gz {
namespace {

// Counts one colour over the whole active page, so a test sees both that a shape was painted in
// full and that no stray pixel took its colour. That works because the shapes in a test are given
// different colours.
int count(const Screen& s, int colour) {
    int n = 0;
    for (std::uint8_t v : s.page(s.activePage())) {
        n += v == colour;
    }
    return n;
}

TEST(ScreenDrawing, LinesBoxesAndClipping) {
    Screen s;
    s.line(10, 10, 14, 10, 3);
    EXPECT_EQ(count(s, 3), 5) << "both end points are drawn";
    s.line(20, 20, 17, 23, 4);
    for (int i = 0; i <= 3; ++i) {
        EXPECT_EQ(s.pixel(20 - i, 20 + i), 4);
    }
    s.fillBox(630, 345, 600, 340, 5);  // corners in either order, clipped
    // Both corners belong to the box: x 600..630 is 31 columns and y 340..345 is 6 rows, 186
    // pixels.
    EXPECT_EQ(count(s, 5), 31 * 6);
    s.fillBox(-5, -5, 2, 1, 6);
    // Of x -5..2 and y -5..1 only columns 0..2 and rows 0..1 lie on the page.
    EXPECT_EQ(count(s, 6), 3 * 2);
    s.box(100, 100, 103, 102, 7);
    // The outline is 4 by 3 pixels: two rows of 4 and one pixel at either side between them, 10 in
    // all. The two pixels inside stay 0.
    EXPECT_EQ(count(s, 7), 10);
    EXPECT_EQ(s.pixel(101, 101), 0);
    s.setPixel(640, 0, 9);
    s.setPixel(-1, 10, 9);
    EXPECT_EQ(count(s, 9), 0);
    // Reading a pixel off the page gives 0 instead of reaching outside the page's array.
    EXPECT_EQ(s.pixel(700, 700), 0);
}

// The page after stepping the line one pixel at a time.
Page steppedLine(Page page, int x1, int y1, int x2, int y2, std::uint8_t colour) {
    test::stepLine(x1, y1, x2, y2, [&](long long x, long long y) {
        // The check must come before the index is worked out: x = 640 would otherwise land on the
        // first pixel of the next row, and a negative position outside the array.
        if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) {
            page[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)] = colour;
        }
    });
    return page;
}

TEST(ScreenDrawing, LinesPartlyOffThePageGiveTheSteppedPixels) {
    // End points inside, on and beyond every edge and corner, a page or so
    // away: every slope, direction and way of crossing the edges.
    const int xs[] = {-650, -3, 0, 5, 320, 634, 639, 642, 1290};
    const int ys[] = {-360, -2, 0, 7, 175, 343, 349, 351, 700};
    std::uint8_t colour = 0;
    // Nine by nine starting points, each joined to nine by nine end points, give 6561 lines. The
    // 81 lines from one start share a screen and are compared once, after the last of them, so a
    // wrong pixel can be hidden if a later line paints over it.
    for (int x1 : xs) {
        for (int y1 : ys) {
            Screen s;
            Page expected{};
            for (int x2 : xs) {
                for (int y2 : ys) {
                    // Runs through 1..15 and back to 1, leaving out 0, so a line always differs
                    // from the black page and from the line drawn just before it.
                    colour = static_cast<std::uint8_t>(colour % 15 + 1);
                    s.line(x1, y1, x2, y2, colour);
                    expected = steppedLine(expected, x1, y1, x2, y2, colour);
                }
            }
            ASSERT_EQ(s.page(0), expected) << "lines from (" << x1 << ", " << y1 << ")";
        }
    }
}

TEST(ScreenDrawing, LinesFromTheEndsOfTheIntRangeDrawOnlyTheirPagePart) {
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    Screen s;
    // The two ends lie 2^32 - 1 apart, more than an int can hold, so the line code has to take the
    // difference in a wider type. Stepping from one end would also take billions of steps, so the
    // part on the page must be worked out directly.
    s.line(kMin, 10, kMax, 10, 3);
    s.line(kMin, kMin, kMax, kMax, 4);  // the diagonal through (0, 0)
    s.line(kMax, kMin, kMax, kMax, 5);  // never on the page
    EXPECT_EQ(count(s, 3), kScreenWidth - 1) << "row 10 but (10, 10), which the diagonal crossed";
    // On the diagonal x equals y, so it crosses the page from (0, 0) to (349, 349), one pixel for
    // each of the 350 rows.
    EXPECT_EQ(count(s, 4), kScreenHeight);
    EXPECT_EQ(s.pixel(349, 349), 4);
    EXPECT_EQ(count(s, 5), 0);
}

TEST(ScreenDrawing, FloodFillIsFourWayAndBounded) {
    Screen s;
    // A diamond of diagonal steps: its corners touch only diagonally.
    for (int i = 0; i < 10; ++i) {
        // Four runs of ten pixels, from the corners (50, 40), (60, 30), (70, 40) and (60, 50).
        // Neighbours such as (50, 40) and (51, 39) share no side, so a fill that also spread
        // diagonally would escape between them.
        s.setPixel(50 + i, 40 - i, 15);
        s.setPixel(60 + i, 30 + i, 15);
        s.setPixel(70 - i, 40 + i, 15);
        s.setPixel(60 - i, 50 - i, 15);
    }
    s.floodFill(60, 40, 4, 15);
    EXPECT_EQ(s.pixel(60, 40), 4);
    EXPECT_EQ(s.pixel(0, 0), 0) << "the fill leaked through a diagonal gap";
    // This pixel lies just above the top corner (60, 30), outside the diamond.
    EXPECT_EQ(s.pixel(60, 29), 0);

    // Starting on the border colour does nothing.
    Screen t;
    t.box(10, 10, 20, 20, 15);
    t.floodFill(10, 10, 2, 15);
    EXPECT_EQ(count(t, 2), 0);
    // A fill with the colour already present still reaches everything.
    t.fillBox(12, 12, 18, 18, 2);
    // The block of colour 2 now has a hole of colour 0 in its middle. The fill from (11, 11) can
    // reach it only by passing through pixels that already have the fill colour, so it must not
    // take those for a border.
    t.setPixel(15, 15, 0);
    t.floodFill(11, 11, 2, 15);
    EXPECT_EQ(t.pixel(15, 15), 2);
    EXPECT_EQ(t.pixel(30, 30), 0);
    // The page edge stops it.
    t.floodFill(0, 0, 5, 15);
    EXPECT_EQ(t.pixel(639, 349), 5);
    // The outline in colour 15 is closed, so the outside fill goes round the box and leaves its
    // inside at 2.
    EXPECT_EQ(t.pixel(15, 15), 2);
}

TEST(ScreenDrawing, CapturePutAndXorRestores) {
    Screen s;
    s.fillBox(0, 0, 639, 349, 6);
    s.fillBox(5, 5, 9, 8, 12);
    // The corners are given in reverse order. The image still covers x 5..9 and y 5..8, 5 by 4
    // pixels.
    Image image = s.capture(9, 8, 5, 5);
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 4);
    const Page before = s.page(0);
    s.put(image, 300, 200, PutMode::Xor);
    EXPECT_EQ(s.pixel(300, 200), 12 ^ 6);
    // XOR with the same image twice cancels out: 6 ^ 12 is 10, and 10 ^ 12 is 6 again. The whole
    // page is compared, so a pixel changed outside the image would show as well.
    s.put(image, 300, 200, PutMode::Xor);
    EXPECT_EQ(s.page(0), before);
    s.put(image, 637, 348);  // clipped at the edge
    // From (637, 348) three columns and two rows of the image still fit, and the page's last pixel
    // takes the image's pixel (2, 1).
    EXPECT_EQ(s.pixel(639, 349), 12);
    Image edge = s.capture(630, 340, 700, 400);
    // A capture is cut to the page, so the image is smaller than asked: x 630..639 and y 340..349
    // remain of 71 by 61 pixels.
    EXPECT_EQ(edge.width, 10);
    EXPECT_EQ(edge.height, 10);
}

TEST(ScreenDrawing, PutClipsAtEveryEdgeAndKeepsThePixelsItCovers) {
    Image image;
    image.width = 7;
    image.height = 5;
    for (int i = 0; i < image.width * image.height; ++i) {
        // Values run 1..15 and repeat after 15 pixels, while a row has 7, so neighbouring rows
        // differ and a clip that starts at the wrong image column or row shows up.
        image.pixels.push_back(static_cast<std::uint8_t>(1 + i % 15));
    }
    // The first four corners cut the image at two edges at once: at (-3, -2) only its columns 3..6
    // and rows 2..4 show. At (-7, 0) and (2, 350) it lies just wholly off the page, where an error
    // of one would paint a stray column or row.
    const std::vector<std::pair<int, int>> corners = {{-3, -2}, {636, 347}, {-6, 346}, {635, -4}, {-7, 0}, {2, 350}};
    for (const PutMode mode : {PutMode::Replace, PutMode::Xor}) {
        for (const auto& [x, y] : corners) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            Screen s;
            s.fillBox(0, 0, 639, 349, 6);
            s.put(image, x, y, mode);
            for (int py = 0; py < kScreenHeight; ++py) {
                for (int px = 0; px < kScreenWidth; ++px) {
                    const int ix = px - x;
                    const int iy = py - y;
                    int want = 6;
                    if (ix >= 0 && ix < image.width && iy >= 0 && iy < image.height) {
                        const int v = image.pixels[iy * image.width + ix];
                        // The page holds colours 0..15, so an XOR result is kept to its low four
                        // bits.
                        want = mode == PutMode::Xor ? (6 ^ v) & 15 : v;
                    }
                    ASSERT_EQ(s.pixel(px, py), want) << px << "," << py;
                }
            }
        }
    }
}

TEST(ScreenPages, ActiveAndVisibleAreIndependent) {
    Screen s;
    s.setActivePage(1);
    s.fillBox(0, 0, 10, 10, 3);
    EXPECT_EQ(s.page(0)[0], 0);
    EXPECT_EQ(s.page(1)[0], 3);
    EXPECT_EQ(s.visiblePage(), 0);
    const auto shown = s.visibleVersion();
    s.setPixel(20, 20, 1);  // the hidden page changed: nothing to present
    EXPECT_EQ(s.visibleVersion(), shown);
    // Page 0 is the visible one, so copying onto it changes what is shown and must move the
    // version, though page 1 is the active page.
    s.copyPage(1, 0);
    EXPECT_EQ(s.page(0)[0], 3);
    EXPECT_NE(s.visibleVersion(), shown);
    s.setVisiblePage(1);
    EXPECT_EQ(s.visiblePage(), 1);
    s.locate(5, 5);
    // The clear empties the active page alone, page 1, and takes the cursor from row 5, column 5
    // back to the top left. Page 0 keeps its copied pixels.
    s.clear();
    EXPECT_EQ(s.page(1)[0], 0);
    EXPECT_EQ(s.page(0)[0], 3);
    EXPECT_EQ(s.cursorRow(), 1);
    EXPECT_EQ(s.cursorColumn(), 1);
}

// A backend presents when the visible version moves, so drawing that leaves
// every pixel as it was must not move it, and any real change must.
TEST(ScreenPages, VisibleVersionMovesExactlyWhenPixelsChange) {
    // These two are static so that the lambdas in the table can use them without capturing
    // anything.
    static const Image square{2, 2, {5, 5, 5, 5}};
    static const Image blank{2, 2, {0, 0, 0, 0}};
    struct Case {
        const char* what;
        std::function<void(Screen&)> draw;
        bool changes;
    };
    // The cases come in pairs where they can: a drawing that repeats what is there, and nearly the
    // same one with a real change. XOR with an image of zeros and a fill that starts on its own
    // border colour leave every pixel as it was, though a drawing call was made.
    const std::vector<Case> cases = {
        {"the same text again", [](Screen& s) { s.printAt(3, 4, "NAME"); }, false},
        {"other text", [](Screen& s) { s.printAt(3, 4, "NAMF"); }, true},
        {"the same text in another colour", [](Screen& s) { s.setTextColour(2); s.printAt(3, 4, "NAME"); }, true},
        {"a pixel of the colour it has", [](Screen& s) { s.setPixel(100, 100, 4); }, false},
        {"a pixel of another colour", [](Screen& s) { s.setPixel(100, 100, 6); }, true},
        {"a box filled as it is", [](Screen& s) { s.fillBox(200, 200, 210, 205, 9); }, false},
        {"a box one pixel of which differs", [](Screen& s) { s.fillBox(200, 200, 211, 205, 9); }, true},
        {"a line over the box", [](Screen& s) { s.line(200, 200, 210, 200, 9); }, false},
        {"an image put where it is", [](Screen& s) { s.put(square, 300, 300, PutMode::Replace); }, false},
        {"an image put by XOR with nothing", [](Screen& s) { s.put(blank, 300, 300, PutMode::Xor); }, false},
        {"an image put by XOR", [](Screen& s) { s.put(square, 300, 300, PutMode::Xor); }, true},
        {"a fill of a filled area", [](Screen& s) { s.floodFill(205, 202, 9, 9); }, false},
        {"a fill of an open area", [](Screen& s) { s.floodFill(500, 20, 1, 15); }, true},
        {"a clear", [](Screen& s) { s.clear(); }, true},
    };
    for (const Case& c : cases) {
        Screen s;
        s.printAt(3, 4, "NAME");
        s.setPixel(100, 100, 4);
        s.fillBox(200, 200, 210, 205, 9);
        s.put(square, 300, 300, PutMode::Replace);
        // Taken after the scene is drawn, so only the case's own drawing can move the version.
        // Each case has a fresh screen and does not depend on the one before.
        const auto before = s.visibleVersion();
        c.draw(s);
        EXPECT_EQ(s.visibleVersion() != before, c.changes) << c.what;
    }
}

TEST(ScreenText, PrintPaintsWholeCellsInTheTextColour) {
    Screen s;
    s.fillBox(0, 0, 639, 349, 7);
    s.setTextColour(14);
    s.printAt(3, 5, "HI");
    EXPECT_EQ(test::textAt(s.page(0), 3, 5, 2), "HI");
    EXPECT_EQ(test::textColourAt(s.page(0), 3, 5), 14);
    // Row 3, column 5 is the cell from x = 32 and y = 28, each cell being 8 by 14 pixels. Printing
    // replaces the background of 7 in the cell with 0, up to the cell's edge and no further.
    EXPECT_EQ(s.pixel(4 * 8, 2 * 14), 0) << "the cell around the glyph is colour 0";
    EXPECT_EQ(s.pixel(4 * 8 - 1, 2 * 14), 7) << "outside the cell stays";
    // Two letters from column 5 leave the cursor at column 7.
    EXPECT_EQ(s.cursorColumn(), 7);
    // Code page 437 bytes print as their glyphs, box lines included.
    s.printAt(4, 1, "\xda\xc4\xbf\x1b\x1a");
    EXPECT_EQ(test::textAt(s.page(0), 4, 1, 5), "\xda\xc4\xbf\x1b\x1a");
}

TEST(ScreenText, LineEndsWrapAndScroll) {
    Screen s;
    s.locate(1, 1);
    // After 80 characters the cursor must not have moved down yet: if the full row wrapped at
    // once, the line end would move it a second time and leave an empty row.
    s.print(std::string(80, ' '), true);
    EXPECT_EQ(s.cursorRow(), 2) << "a full row then a line end moves down once";
    EXPECT_EQ(s.cursorColumn(), 1);
    // A and B take columns 79 and 80, and C finds the row full and goes to the start of row 11.
    s.printAt(10, 79, "ABC");
    EXPECT_EQ(test::textAt(s.page(0), 10, 79, 2), "AB");
    EXPECT_EQ(test::textAt(s.page(0), 11, 1, 1), "C");

    s.printAt(2, 1, "TOP");
    s.printAt(25, 1, "LAST");
    EXPECT_EQ(s.cursorRow(), 25);
    s.print("", true);  // ending the line on row 25 scrolls
    EXPECT_EQ(s.cursorRow(), 25);
    // Everything moved up one row: LAST from 25 to 24 and TOP from 2 to 1. The row that came in at
    // the bottom is blank, and the cursor stays on it.
    EXPECT_EQ(test::textAt(s.page(0), 24, 1, 4), "LAST");
    EXPECT_EQ(test::textAt(s.page(0), 1, 1, 3), "TOP");
    EXPECT_EQ(test::textAt(s.page(0), 25, 1, 4), "    ");
}

TEST(ScreenText, TextModeHasOnePage) {
    Screen s;
    s.setMode(VideoMode::Text);
    // In text mode a choice of page 1 is ignored, so text printed afterwards still lands on the
    // page that is shown.
    s.setActivePage(1);
    s.setVisiblePage(1);
    EXPECT_EQ(s.activePage(), 0);
    EXPECT_EQ(s.visiblePage(), 0);
    s.printAt(1, 1, "ERROR");
    EXPECT_EQ(test::textAt(s.page(0), 1, 1, 5), "ERROR");
}

TEST(TextForms, CentringAndNumberForms) {
    // The pairs fit 41 less half the length, with halves rounded to the even number: 21 gives 30.5
    // and so 30, while 11 gives 35.5 and so 36. A length of 80 starts at column 1.
    for (auto [length, column] : std::vector<std::pair<int, int>>{
             {18, 32}, {21, 30}, {13, 34}, {11, 36}, {33, 24}, {80, 1}, {0, 41}, {1, 40}, {3, 40}}) {
        EXPECT_EQ(centreColumn(length), column) << length;
    }
    Screen s;
    centreText(s, 11.5, "HOW TO PLAY");  // row rounds half to even: 12
    EXPECT_EQ(test::textAt(s.page(0), 12, 36, 11), "HOW TO PLAY");
    EXPECT_EQ(s.cursorRow(), 13);
    EXPECT_EQ(s.cursorColumn(), 1);

    // The number is set to the right in the given width and rounded half to even, so 2.5 becomes
    // 2. One that is too long is printed whole and not cut: ten digits in a field of nine.
    EXPECT_EQ(hashField(1234, 9), "     1234");
    EXPECT_EQ(hashField(2.5, 3), "  2");
    EXPECT_EQ(hashField(1234567890, 9), "1234567890");
    // This form has a leading place for the sign, blank for zero and above, and a blank after the
    // number.
    EXPECT_EQ(standardNumber(0), " 0 ");
    EXPECT_EQ(standardNumber(42), " 42 ");
    EXPECT_EQ(standardNumber(-7), "-7 ");
    EXPECT_EQ(roundHalfEven(0.5), 0);
    EXPECT_EQ(roundHalfEven(1.5), 2);
    EXPECT_EQ(roundHalfEven(-2.5), -2);
}

TEST(Png, PageRoundTripsInTheExactPalette) {
    test::TempDir dir;
    Screen s;
    // Sixteen bars of 40 columns fill the 640 exactly, so each colour is on the page and a palette
    // entry written or read back wrongly would be found.
    for (int c = 0; c < 16; ++c) {
        s.fillBox(c * 40, 0, c * 40 + 39, 349, c);
    }
    const std::string path = dir.path() + "/page.png";
    ASSERT_TRUE(writePagePng(path, s.page(0)));
    auto back = readPagePng(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, s.page(0));
    Files files(dir.path());
    // The number is the next one free for that name: shot-1.png is on disk when the second picture
    // is written, so it becomes shot-2.png.
    EXPECT_EQ(writeScreenshot(files, "shot", s.page(0)).name, "shot-1.png");
    EXPECT_EQ(writeScreenshot(files, "shot", s.page(0)).name, "shot-2.png") << "never overwrites";
    EXPECT_EQ(readPagePng(dir.path() + "/shot-2.png"), s.page(0));
}

// ---- Keyboard, clock and chance on the headless backend ------------------

TEST(HeadlessKeyboard, BufferHoldsFifteenKeysFirstInFirstOut) {
    HeadlessPlatform p;
    // The buffer takes A to O. The sixteenth key, P, is refused: pushKey returns false and the key
    // is lost, without pushing out an older one.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(p.pushKey(std::string(1, static_cast<char>('A' + i))), i < 15) << i;
    }
    std::string read;
    for (std::string k; !(k = p.inkey()).empty();) {
        read += k;
    }
    EXPECT_EQ(read, "ABCDEFGHIJKLMNO");
}

TEST(HeadlessKeyboard, ScriptKeysGiveKeyTextsAndPortBytes) {
    struct Case {
        const char* name;
        std::string text;
        int make;
    };
    // Where the text starts with a zero byte, its second byte is the same number as the make code:
    // H is 72 and the semicolon 59. The other keys have a text of one byte that has nothing to do
    // with their code, so both must be looked up.
    const std::vector<Case> cases = {
        {"UP", std::string("\0H", 2), 72},
        {"DOWN", std::string("\0P", 2), 80},
        {"LEFT", std::string("\0K", 2), 75},
        {"RIGHT", std::string("\0M", 2), 77},
        {"F1", std::string("\0;", 2), 59},
        {"F10", std::string("\0D", 2), 68},
        {"HOME", std::string("\0G", 2), 71},
        {"DEL", std::string("\0S", 2), 83},
        {"ENTER", "\r", 28},
        {"ESC", "\x1b", 1},
        {"BACKSPACE", "\b", 14},
        {"TAB", "\t", 15},
    };
    for (const Case& c : cases) {
        std::string text;
        std::uint8_t make = 0;
        ASSERT_TRUE(keyByName(c.name, text, make)) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(make, c.make) << c.name;
    }

    HeadlessPlatform p;
    // The hold comes at 1 second; the release, the key a and the hiding at 2; the showing at 3.
    // The advances below stop at these times. Before the first of them the port reads 0.
    p.setScript(parseScript("wait 1\nhold LEFT\nwait 1\nrelease LEFT\nkey a\nhide\nwait 1\nshow\n"));
    EXPECT_EQ(p.keyboardPort(), 0);
    p.advance(1.0);
    EXPECT_EQ(p.keyboardPort(), 75) << "held: the make code";
    EXPECT_EQ(p.inkey(), std::string("\0K", 2)) << "the press enters the buffer once";
    EXPECT_EQ(p.inkey(), "");
    EXPECT_FALSE(p.hidden());
    p.advance(1.0);
    EXPECT_EQ(p.keyboardPort(), 75 + 128) << "released: make + 128";
    EXPECT_EQ(p.inkey(), "a");
    EXPECT_TRUE(p.hidden()) << "the window minimised";
    p.advance(1.0);
    EXPECT_FALSE(p.hidden()) << "and shown again";
}

TEST(HeadlessScript, EndsTheProgramAndRejectsBadSteps) {
    HeadlessPlatform p;
    p.setScript(parseScript("type AB\n"));
    EXPECT_EQ(p.inkey(), "A");
    // Typed keys come one after the other: A is there at once and B after 0.05 seconds.
    p.advance(0.05);
    EXPECT_EQ(p.inkey(), "B");
    // Without an explicit end the run ends a second after the last step.
    p.advance(0.5);
    EXPECT_EQ(p.inkey(), "");
    p.advance(1.0);
    EXPECT_THROW(p.inkey(), ProgramEnd);
    // Taking the request stops inkey from throwing, so a program can finish its work after the end
    // was asked for. The script still asks again later, lest a program that keeps polling run on
    // for ever.
    EXPECT_TRUE(p.takeQuitRequest());
    EXPECT_EQ(p.inkey(), "") << "a taken request is not renewed at once";
    p.advance(1.0);
    EXPECT_THROW(p.inkey(), ProgramEnd) << "a second after the script's end the request is renewed";
    EXPECT_TRUE(p.takeQuitRequest());
    EXPECT_THROW(p.inkey(), ProgramEnd) << "and from then on at every poll";

    HeadlessPlatform q;
    // Without a script a request comes just once, so a second take finds nothing and polls go on
    // as usual.
    q.requestQuit();
    EXPECT_TRUE(q.takeQuitRequest());
    EXPECT_FALSE(q.takeQuitRequest());
    EXPECT_EQ(q.inkey(), "") << "a taken request no longer throws";
    EXPECT_FALSE(q.deferQuitRequests(true));
    q.requestQuit();
    EXPECT_EQ(q.inkey(), "") << "a deferred request waits to be taken";
    EXPECT_TRUE(q.deferQuitRequests(false));
    EXPECT_THROW(q.inkey(), ProgramEnd) << "and throws once no longer deferred";

    // One line for each kind of mistake: a wait without a number, an unknown key, a letter that
    // cannot be held, an unknown step, and a png without its name. They fail while the script is
    // read, before any step is played.
    for (const char* bad : {"wait x\n", "key NOPE\n", "hold a\n", "jump 3\n", "png\n"}) {
        EXPECT_THROW(parseScript(bad), std::runtime_error) << bad;
    }
}

TEST(HeadlessScript, HidingRunsTheProgramsSaverAtItsTimeAndNeverInsideItself) {
    HeadlessPlatform p;
    std::vector<double> ranAt;
    // The saver notes when it ran and then asks for itself again, as a real one does if it polls.
    // Without a guard this would recurse without end, and with a weaker one the list would hold
    // more than two times.
    p.setSaverBeforeEnd([&] {
        ranAt.push_back(p.elapsed());
        p.warnOfEnd();  // a saver that polls does not run itself again
    });
    p.setScript(parseScript("wait 1\nhide\nwait 1\nshow\nhide\n"));
    p.inkey();
    EXPECT_TRUE(ranAt.empty());
    p.advance(1.0);
    p.inkey();
    // At 2 seconds the window is shown and hidden again in one go. The hiding still counts as a
    // new one and runs the saver a second time, though no poll saw the window shown.
    p.advance(1.0);
    p.inkey();
    ASSERT_EQ(ranAt.size(), 2u);
    EXPECT_NEAR(ranAt[0], 1.0, 0.001) << "at the first poll of its time";
    EXPECT_NEAR(ranAt[1], 2.0, 0.001);
    p.setSaverBeforeEnd({});
    p.warnOfEnd();
    EXPECT_EQ(ranAt.size(), 2u) << "a removed saver runs no more";
    EXPECT_THROW(parseScript("hide now\n"), std::runtime_error);
}

TEST(HeadlessScript, RefusesWaitsThatAreNotPlainSecondsUpToADay) {
    struct Case {
        std::string script;
        std::string message;  // empty: accepted
    };
    // The start that most refusals share; each case adds the quoted word.
    const std::string notPlain = "demo.script line 1: wait needs a plain decimal number of seconds, not ";
    const Case cases[] = {
        // Spaces around the number part it from the word and end the line.
        {"wait 1.5\nwait 86400\nwait  5  \nwait 0\nwait .5\nwait 2.\n", ""},
        {"key a\nwait inf\n", "demo.script line 2: wait needs a plain decimal number of seconds, not 'inf'"},
        {"wait nan\n", notPlain + "'nan'"},
        {"wait 5abc\n", notPlain + "'5abc'"},
        {"wait 0x10\n", notPlain + "'0x10'"},
        {"wait 1e3\n", notPlain + "'1e3'"},
        {"wait +5\n", notPlain + "'+5'"},
        {"wait -0\n", notPlain + "'-0'"},
        {"wait 1.2.3\n", notPlain + "'1.2.3'"},
        {"wait .\n", notPlain + "'.'"},
        {"wait\n", notPlain + "''"},
        {"wait 5\t\n", notPlain + "'5\\x09'"},
        // A refusal quotes only the start of a long line.
        {"wait " + std::string(5000, '9') + "x\n", notPlain + "'" + std::string(40, '9') + "...'"},
        {"# long\n\nwait 86400.5\n", "demo.script line 3: wait takes at most 86400 seconds (a day), not '86400.5'"},
    };
    // The message stays empty when the script is accepted, so one comparison serves both kinds of
    // case: an unwanted refusal fails as surely as a missing one.
    for (const Case& c : cases) {
        std::string message;
        try {
            parseScript(c.script, "demo.script");
        } catch (const ScriptError& e) {
            message = e.what();
        }
        // The failure note is cut at 60 characters because one of the scripts has a line of 5000
        // digits.
        EXPECT_EQ(message, c.message) << c.script.substr(0, 60);
    }
    // Other steps quote the same way, control bytes escaped.
    try {
        // The step holds an escape byte, which could clear or recolour a terminal if the message
        // repeated it raw. It has to come out as the four characters \x1B.
        parseScript("jump\x1b[2J\n", "demo.script");
        ADD_FAILURE() << "an unknown step was accepted";
    } catch (const ScriptError& e) {
        EXPECT_EQ(std::string(e.what()), "demo.script line 1: unknown step 'jump\\x1B[2J'");
    }
}

TEST(HeadlessScript, AFileThatIsNoScriptIsRefused) {
    test::TempDir dir;
    EXPECT_THROW(readScriptFile(dir.path()), ScriptError) << "a directory";
    EXPECT_THROW(readScriptFile(dir.path() + "/missing.script"), ScriptError);
    dir.write("ok.script", "wait 2\nkey a\n");
    const std::vector<ScriptStep> steps = readScriptFile(dir.path() + "/ok.script");
    ASSERT_EQ(steps.size(), 2u);
    // The wait has moved the time on, so the first step stands at 2 seconds.
    EXPECT_EQ(steps[0].atSeconds, 2.0);
    // The number is huge but written with an exponent, so it is refused for its form.
    dir.write("bad.script", "wait 1e308\n");
    try {
        readScriptFile(dir.path() + "/bad.script");
        ADD_FAILURE() << "a day-long wait was accepted";
    } catch (const ScriptError& e) {
        // rfind from position 0 can match only at the very start, so this checks that the message
        // opens with the file's path and line.
        EXPECT_EQ(std::string(e.what()).rfind(dir.path() + "/bad.script line 1: ", 0), 0u) << e.what();
    }
}

TEST(HeadlessScript, ProgramsRefuseABadScriptWithStatus2BeforeStarting) {
    test::TempDir dir;
    // The first step is good and the second is not. The program must read the script to its end
    // before it plays anything, or it would already have started on ENTER.
    dir.write("forever.script", "key ENTER\nwait inf\n");
    struct Case {
        std::string script;
        std::string message;
    };
    const Case cases[] = {
        {dir.path(), dir.path() + ": is a directory, not a script"},
        {dir.path() + "/forever.script",
         dir.path() + "/forever.script line 2: wait needs a plain decimal number of seconds, not 'inf'"},
    };
    for (const char* program : {"gzorb", "gzorbd"}) {
        for (const Case& c : cases) {
            // The temporary directory is the program's working directory, so a data file made
            // during a start would be found there by the last check.
            const test::ProgramRun run = test::runProgram(program, {"--headless", "--script", c.script}, dir.path());
            const std::string what = std::string(program) + " " + c.script;
            EXPECT_EQ(run.status, 2) << what;
            // The whole error output is compared: the program's name, the reason and nothing more.
            EXPECT_EQ(run.err, std::string(program) + ": " + c.message + "\n");
            EXPECT_FALSE(std::filesystem::exists(dir.path() + "/GZORB.DAT"));
        }
    }
}

TEST(HeadlessClock, AdvancesInWholeTicksAndWrapsAtMidnight) {
    HeadlessPlatform::Config config;
    config.startSecondsSinceMidnight = 86400 - 0.5;
    // Reading the clock is made free here, so time moves only through advance and the readings can
    // be foretold.
    config.pollCostSeconds = 0;
    HeadlessPlatform p(config);
    const double t0 = p.timer();
    // The remainder is the distance to the nearest whole tick, above or below. It is near 0
    // whichever side a rounding error falls on, where fmod could give almost a full tick.
    EXPECT_NEAR(std::remainder(t0, kTickSeconds), 0.0, 1e-6);
    EXPECT_GT(t0, 86399.0);
    p.advance(kTickSeconds / 2);
    // Half a tick may or may not cross a tick's edge, so the reading stands still or moves by one
    // tick, but by no more.
    EXPECT_LE(p.timer() - t0, kTickSeconds + 1e-9);
    p.advance(1.0);
    // The clock began half a second before midnight and has moved on by a second and half a tick,
    // so it stands a little past 0.5.
    EXPECT_LT(p.timer(), 1.0) << "wraps to 0 at midnight";

    // Tones cost exactly their duration.
    HeadlessPlatform q;
    const double mid = q.elapsed();
    q.sound(440, 18.2);
    // The length of a tone is given in ticks, not in seconds: 18.2 of them are about one second.
    EXPECT_NEAR(q.elapsed() - mid, 18.2 * kTickSeconds, 1e-12);
    ASSERT_EQ(q.tones().size(), 1u);
    EXPECT_EQ(q.tones()[0], (Tone{440, 18.2}));
}

// Only a poll that finds nothing new costs virtual time, one interval, as
// only those sleep in the window: so a pass of the speed test (key, port,
// clock) costs what a pass of a game (key, port) does, a loop waiting for
// the clock to move still moves it, and the loader's checks cost nothing.
TEST(HeadlessPacing, OnlyWaitingPollsCostAnInterval) {
    struct Case {
        const char* what;
        std::function<void(HeadlessPlatform&)> polls;
        int intervals;
    };
    // Builds the body of a loop with ten passes. In a pass the empty key read is the one poll that
    // costs an interval. The port and the clock are read for the first time since then and cost
    // nothing, so both kinds of pass come to 10.
    const auto pass = [](bool readClock) {
        return [readClock](HeadlessPlatform& p) {
            for (int i = 0; i < 10; ++i) {
                p.inkey();
                p.keyboardPort();
                if (readClock) {
                    p.timer();
                }
            }
        };
    };
    const std::vector<Case> cases = {
        {"speed-test passes", pass(true), 10},
        {"game passes", pass(false), 10},
        {"keys found",
         [](HeadlessPlatform& p) {
             // Three keys are waiting for three reads. Each read finds something new, so no time
             // passes.
             p.typeText("abc");
             for (int i = 0; i < 3; ++i) {
                 p.inkey();
             }
         },
         0},
        {"a wait for the clock",
         [](HeadlessPlatform& p) {
             // The first reading is new and free. The four after it find the clock unchanged and
             // cost an interval each.
             for (int i = 0; i < 5; ++i) {
                 p.timer();
             }
         },
         4},
        {"a wait for the port",
         [](HeadlessPlatform& p) {
             for (int i = 0; i < 5; ++i) {
                 p.keyboardPort();
             }
         },
         4},
        {"checks while working",
         [](HeadlessPlatform& p) {
             // While this object lives, polls count as checks during work and are free, even the
             // hundred that find no key. It ends with the lambda, so the key read after the case
             // costs an interval again.
             const WorkScope work(p);
             for (int i = 0; i < 100; ++i) {
                 p.inkey();
             }
         },
         0},
    };
    for (const Case& c : cases) {
        HeadlessPlatform::Config config;
        // At a millisecond for an interval, the elapsed time is simply the number of waiting polls
        // in thousandths of a second.
        config.pollCostSeconds = 1e-3;
        HeadlessPlatform p(config);
        c.polls(p);
        EXPECT_NEAR(p.elapsed(), c.intervals * 1e-3, 1e-12) << c.what;
        // Work ended, an empty key read waits again.
        const double before = p.elapsed();
        p.inkey();
        EXPECT_NEAR(p.elapsed() - before, 1e-3, 1e-12) << c.what;
    }
}

TEST(HeadlessChance, FractionsInUnitIntervalAndRepeatableSeeds) {
    HeadlessPlatform a;
    HeadlessPlatform b;
    a.randomize(1234.5);
    b.randomize(1234.5);
    for (int i = 0; i < 1000; ++i) {
        const double x = a.rnd();
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
        // Both platforms draw once in each round, so they stay at the same place in their series.
        // An extra draw from one of them would put the two out of step.
        EXPECT_EQ(x, b.rnd());
    }
}

// ---- Files ---------------------------------------------------------------

TEST(PlatformFiles, NamesMatchWithoutCaseAndStayInTheDirectory) {
    test::TempDir dir;
    dir.write("myset.gzb", "abc");
    Files files(dir.path());
    EXPECT_TRUE(files.exists("MYSET.GZB"));
    EXPECT_EQ(files.read("MySet.Gzb", 100), (Bytes{'a', 'b', 'c'}));
    // The limit is a number of bytes: 2 gives the first two of three, and a limit above the size
    // gives the whole file, not an error.
    EXPECT_EQ(files.read("MYSET.GZB", 2), (Bytes{'a', 'b'})) << "a bounded read stops early";
    EXPECT_EQ(files.read("MYSET.GZB", 4), (Bytes{'a', 'b', 'c'}));
    ASSERT_TRUE(files.writeAtomic("MYSET.GZB", Bytes{'x'}));
    // Writing under a new spelling would leave two files on a disk that tells case apart, and a
    // later lookup could find either. The listing below shows that there is still one.
    EXPECT_EQ(dir.read("myset.gzb"), "x") << "rewriting keeps the spelling on disk";
    std::vector<std::string> spellings;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        spellings.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(spellings, std::vector<std::string>{"myset.gzb"});
    ASSERT_TRUE(files.writeAtomic("NEW.GZB", Bytes{'n'}));
    EXPECT_EQ(dir.read("NEW.GZB"), "n") << "a new file takes the name as spelt";

    // A path out of the directory, one into a folder below it, the empty name and the two dot
    // names are all refused, for looking as well as for writing.
    for (const char* bad : {"../escape.gzb", "sub/x.gzb", "", ".", ".."}) {
        EXPECT_FALSE(files.exists(bad)) << bad;
        EXPECT_FALSE(files.writeAtomic(bad, Bytes{'z'})) << bad;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/../escape.gzb"));

    std::filesystem::create_directory(dir.path() + "/DIR.GZB");
    EXPECT_FALSE(files.exists("dir.gzb")) << "a directory is not a file";
    EXPECT_FALSE(files.read("DIR.GZB", 10).has_value());
    EXPECT_FALSE(files.writeAtomic("DIR.GZB", Bytes{'z'}));
    EXPECT_TRUE(files.remove("new.gzb"));
    EXPECT_FALSE(files.exists("NEW.GZB"));
    // Removing a file that is already gone reports false.
    EXPECT_FALSE(files.remove("NEW.GZB"));
    EXPECT_GT(files.freeBytes(), 0u);
    EXPECT_NE(Files(".").directoryPath().back(), '/');
}

TEST(PlatformFiles, ListingMatchesPatternsSortedByName) {
    test::TempDir dir;
    for (const char* name : {"b.gzb", "A.GZB", "c.txt", "Zed.Gzb", "ab.gzbx"}) {
        dir.write(name, "");
    }
    std::filesystem::create_directory(dir.path() + "/D.GZB");
    Files files(dir.path());
    // The order ignores case: by plain byte values Zed.Gzb would come before b.gzb. The pattern
    // has to match the whole name, which leaves out ab.gzbx, and the folder D.GZB is not listed
    // although its name fits.
    EXPECT_EQ(files.list("*.GZB"), (std::vector<std::string>{"A.GZB", "b.gzb", "Zed.Gzb"}));
    // A question mark stands for exactly one character, so Zed.Gzb drops out.
    EXPECT_EQ(files.list("?.gzb"), (std::vector<std::string>{"A.GZB", "b.gzb"}));
    EXPECT_TRUE(Files::matchesPattern("GZORB.DAT", "g*.d?t"));
    EXPECT_FALSE(Files::matchesPattern("GZORB.DA", "*.DAT"));
    // A folder that cannot be read gives no list at all, which a caller can tell from an empty
    // one.
    EXPECT_FALSE(Files(dir.path() + "/missing").list("*").has_value());
}

TEST(PlatformFiles, FailedWriteLeavesTheOldFileWhole) {
    test::TempDir dir;
    dir.write("GZORB.DAT", "old content");
    Files files(dir.path());
    // Four bytes of room against 768 to write: the write runs out of space part of the way.
    files.simulateDiskLimit(4);
    EXPECT_FALSE(files.writeAtomic("GZORB.DAT", Bytes(768, 1)));
    EXPECT_EQ(dir.read("GZORB.DAT"), "old content");
    files.simulateDiskLimit(std::nullopt);

#ifndef _WIN32               // Windows has no folder that refuses writes by its mode
    if (::geteuid() != 0) {  // root ignores directory permissions
        ::chmod(dir.path().c_str(), 0555);
        // Mode 0555 forbids new files in the folder but not writing into one that exists. The
        // refusal shows that the new content goes to a file of its own first and not straight over
        // the old one.
        EXPECT_FALSE(files.writeAtomic("GZORB.DAT", Bytes(768, 1)));
        ::chmod(dir.path().c_str(), 0755);
        EXPECT_EQ(dir.read("GZORB.DAT"), "old content");
    }
#endif
    // No temporary file is left behind.
    EXPECT_EQ(files.list("*")->size(), 1u);
}

TEST(FilesCommitHook, RunsAfterEachChangeThatLandedAndItsFailureIsTheWritesFailure) {
    test::TempDir dir;
    Files files(dir.path());
    std::vector<std::string> seenAtCommit;
    bool lasting = true;
    files.setCommitHook([&] {
        // The change is already in the directory when the hook runs.
        seenAtCommit.push_back(dir.read("SET.GZB"));
        // What the hook returns becomes the result of the write or removal that called it.
        return lasting;
    });
    EXPECT_TRUE(files.writeAtomic("SET.GZB", Bytes{'a'}));
    lasting = false;
    // The hook ran and saw b, but its refusal makes the write fail for the caller.
    EXPECT_FALSE(files.writeAtomic("SET.GZB", Bytes{'b'}));
    // A write that fails before it lands has nothing to pass on.
    files.simulateDiskLimit(0);
    EXPECT_FALSE(files.writeAtomic("SET.GZB", Bytes{'c'}));
    files.simulateDiskLimit(std::nullopt);
    // The write of c is missing because it failed before the directory changed, so the hook was
    // not called.
    EXPECT_EQ(seenAtCommit, (std::vector<std::string>{"a", "b"}));
    lasting = true;
    EXPECT_TRUE(files.remove("SET.GZB"));
    EXPECT_FALSE(files.remove("SET.GZB"));
    // The third call came from the removal that worked. The second removal found no file, changed
    // nothing and did not call the hook.
    EXPECT_EQ(seenAtCommit.size(), 3u);
}

TEST(FilesCommitHook, ARefusedChangeIsTriedAgainByTheCommitAndTakenBackWhenGivenUp) {
    test::TempDir dir;
    Files files(dir.path());
    // Written before the hooks are set, so that it is not counted below and gives the stored copy
    // its first content.
    ASSERT_TRUE(files.writeAtomic("SET.GZB", Bytes{'a'}));
    // The lasting storage as the backend keeps it: what the hook stored.
    std::string stored = dir.read("SET.GZB");
    bool lasting = false;
    int persists = 0;
    int restores = 0;
    files.setCommitHook([&] {
        ++persists;
        // The stored copy changes only when the hook agrees, so after a refusal it still holds the
        // last content that was accepted.
        if (lasting) {
            stored = dir.read("SET.GZB");
        }
        return lasting;
    });
    // Taking back empties the directory and writes the stored file anew. This undoes a rewrite, a
    // removal and a newly made file in the same way.
    files.setRestoreHook([&] {
        ++restores;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            std::filesystem::remove(entry.path());
        }
        dir.write("SET.GZB", stored);
    });

    FileReplacement retried = files.beginReplace("SET.GZB");
    ASSERT_TRUE(retried.open());
    ASSERT_TRUE(retried.write(Bytes{'b'}));
    // A refused commit leaves the replacement open for another try and does not take anything back
    // yet. The caller chooses between a new commit and giving up.
    EXPECT_FALSE(retried.commit());
    EXPECT_FALSE(retried.commit()) << "still refused";
    lasting = true;
    EXPECT_TRUE(retried.commit()) << "only the passing on was tried again";
    EXPECT_EQ(stored, "b");
    // After a commit that went through, abandon has nothing to undo. If it restored here, it could
    // throw away a change the caller was told had been kept.
    retried.abandon();
    EXPECT_EQ(restores, 0) << "a stored change is not taken back";

    lasting = false;
    EXPECT_FALSE(files.writeAtomic("SET.GZB", Bytes{'c'}));
    // writeAtomic makes one try and gives up by itself, so the refused c is taken back before it
    // returns.
    EXPECT_EQ(restores, 1);
    EXPECT_FALSE(files.remove("SET.GZB"));
    // The refused removal and the refused new file are taken back too, which makes three restores
    // with the one above.
    EXPECT_FALSE(files.writeUnique("SHOT", ".PNG", Bytes{'d'}));
    EXPECT_EQ(restores, 3);
    // Three calls came from the commits of the first replacement, and one each from the write, the
    // removal and the new file after it.
    EXPECT_EQ(persists, 6);
    EXPECT_EQ(dir.read("SET.GZB"), "b") << "the old file is whole again";
    EXPECT_EQ(files.list("*")->size(), 1u) << "no temporary";
}

}  // namespace
}  // namespace gz
