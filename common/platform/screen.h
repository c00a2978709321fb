// The video memory of the machine the programs run on: two 640x350 pages of
// 16-colour indices with a text grid laid over them, and every drawing
// operation the programs use. Pure code with no host dependency, so the real
// window and the headless test backend show exactly the same pixels.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gz {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 350;
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 14;
constexpr int kPageCount = 2;

// The standard EGA palette as 0xRRGGBB; screenshots and the window use
// exactly these values.
extern const std::array<std::uint32_t, 16> kPalette;

using Page = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;

// A captured rectangle of pixels. Its layout is private to this code.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // row-major colour indices
};

enum class PutMode { Replace, Xor };

// The one drawing pen of the path-command notation (common/path.h): a pixel
// position and a colour, kept from one command string to the next.
struct Pen {
    int x = kScreenWidth / 2;
    int y = kScreenHeight / 2;
    int colour = 15;
};

enum class VideoMode {
    Graphics,  // the 640x350 two-page mode with the text grid over it
    Text,      // the 80x25 text mode: one page, text only
};

class Screen {
public:
    Screen();

    // Selects a mode: both pages cleared to colour 0, page 0 active and
    // visible, cursor homed, text colour 7, the pen at the page centre
    // (320, 175) in colour 15.
    void setMode(VideoMode mode);
    VideoMode mode() const { return mode_; }

    // Page drawn on and page shown are chosen independently (0 or 1; other
    // values are ignored). Text mode has only page 0.
    void setActivePage(int page);
    void setVisiblePage(int page);
    int activePage() const { return active_; }
    int visiblePage() const { return visible_; }

    // Sets the active page to colour 0 and homes the text cursor.
    void clear();
    // Copies one whole page onto the other.
    void copyPage(int from, int to);
    // Puts `picture` on the active page as it is, as a change (a replay's
    // player shows the program's page under its own line this way).
    void putPage(const Page& picture);

    // Drawing on the active page; everything is clipped to the page.
    void setPixel(int x, int y, int colour);
    int pixel(int x, int y) const;  // colour 0 outside the page
    // Straight line, both end points drawn (Bresenham for slopes other than
    // horizontal, vertical and 45 degrees). Any int end points: the part off
    // the page costs nothing.
    void line(int x1, int y1, int x2, int y2, int colour);
    // Outline and filled box; corners may come in either order.
    void box(int x1, int y1, int x2, int y2, int colour);
    void fillBox(int x1, int y1, int x2, int y2, int colour);
    // Four-way flood fill from (x, y) with fillColour, bounded by
    // borderColour and the page edge. Nothing happens when the start pixel
    // has the border colour or lies outside the page; pixels touching only
    // at corners never connect.
    void floodFill(int x, int y, int fillColour, int borderColour);

    // Captures the rectangle with corners (x1, y1) and (x2, y2), inclusive,
    // clipped to the page.
    Image capture(int x1, int y1, int x2, int y2) const;
    // Places an image with its top-left corner at (x, y). Xor twice restores
    // the page.
    void put(const Image& image, int x, int y, PutMode mode = PutMode::Replace);

    // Text grid: rows 1..25, columns 1..80. Printing paints whole 8x14 cells:
    // glyph pixels in the text colour, the rest of the cell colour 0.
    void setTextColour(int colour) { textColour_ = colour & 15; }
    int textColour() const { return textColour_; }
    // Moves the cursor; values outside the grid are clamped.
    void locate(int row, int column);
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    // Prints code page 437 bytes at the cursor. Text past column 80 wraps to
    // the next row. When endLine is set the cursor ends at column 1 of the
    // next row. Moving below row 25 scrolls the active page up one text row.
    void print(std::string_view text, bool endLine = false);
    // Prints at (row, column) in the current text colour, no line end.
    void printAt(int row, int column, std::string_view text);

    // The text-mode contents are drawn into page 0 just like graphics text;
    // the backends need nothing else to show it.

    // The path-command pen. It is shared by both pages and is not moved by
    // any other drawing operation.
    Pen& pen() { return pen_; }
    const Pen& pen() const { return pen_; }

    const Page& page(int index) const { return pages_[index & 1]; }

    // Bumped when what the visible page shows changes, so a backend presents
    // only a changed picture. Drawing that leaves every pixel as it was (a
    // prompt that prints its line again on every pass of its loop) does not
    // bump it; a page copy, a clear or a scroll always does.
    std::uint64_t visibleVersion() const;

private:
    Page& activeRef() { return pages_[active_]; }
    void touch(int page) { ++versions_[page]; }
    void touchIf(bool changed) {
        if (changed) {
            touch(active_);
        }
    }
    // Each returns whether a pixel changed.
    bool paintCell(int row, int column, std::uint8_t code);
    void newLine();
    void scrollUp();

    std::array<Page, kPageCount> pages_{};
    std::array<std::uint64_t, kPageCount> versions_{};
    std::uint64_t visibleSwitches_ = 0;
    VideoMode mode_ = VideoMode::Graphics;
    int active_ = 0;
    int visible_ = 0;
    int textColour_ = 7;
    int row_ = 1;
    int column_ = 1;
    Pen pen_;
};

// Makes page 0 the page drawn on and shown again when it goes out of scope,
// however the scope is left: for screens drawn on page 1 over an unchanged
// page 0 that vanish when page 0 is shown again.
class BackToPageZero {
public:
    explicit BackToPageZero(Screen& screen) : screen_(screen) {}
    ~BackToPageZero() {
        screen_.setActivePage(0);
        screen_.setVisiblePage(0);
    }
    BackToPageZero(const BackToPageZero&) = delete;
    BackToPageZero& operator=(const BackToPageZero&) = delete;

private:
    Screen& screen_;
};

}  // namespace gz
