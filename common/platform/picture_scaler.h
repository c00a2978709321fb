// The page scaled to a window's picture by the processor, for windows that
// have no graphics card to do it: only the rows that changed since the last
// picture are scaled again, so a screen that moves a few lines costs a few
// lines.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/screen.h"

namespace gz {

// The palette as opaque ARGB8888 pixels.
std::array<std::uint32_t, 16> argbPalette();

// Where one picture pixel takes its colour along one axis: from page pixel
// `first`, blended towards page pixel `second` by `weight` 256ths.
struct ScaleTap {
    int first = 0;
    int second = 0;
    int weight = 0;  // 0 to 255; 0 means `first` alone
};

// The taps of a picture `length` pixels long showing `pageLength` page
// pixels. Sharp: each page pixel covers length/pageLength picture pixels and
// a picture pixel on an edge takes the share it covers, so no edge is softer
// than one pixel. Nearest: the page pixel under each picture pixel's centre.
// Linear: the two page pixels either side of the centre.
std::vector<ScaleTap> scaleTaps(int length, int pageLength, ScaleFilter filter);

// Picture rows from `first` up to `end`, not included.
struct RowRun {
    int first;
    int end;
};

// Picture columns from `left` up to `right`, not included.
struct ColumnSpan {
    int left;
    int right;
};

class PictureScaler {
public:
    // A picture of this size, ARGB8888 (alpha opaque), or in the byte order
    // of `colours`: the scaler blends each byte of a pixel on its own, so any
    // order of the four works.
    PictureScaler(int width, int height, ScaleFilter filter,
                  const std::array<std::uint32_t, 16>& colours = argbPalette());

    // Writes the picture rows that differ from the last page drawn (all of
    // them the first time) into `pixels`, rows `pitch` bytes apart, and
    // returns those rows as runs, top to bottom.
    std::vector<RowRun> draw(const Page& page, std::uint32_t* pixels, int pitch);
    // The columns the last draw wrote in each run it returned, in the same
    // order: nothing outside them changed (empty when only columns no
    // picture pixel reads changed).
    const std::vector<ColumnSpan>& columns() const { return columns_; }
    // The next draw writes every row.
    void forget() { drawnBefore_ = false; }
    // The page the picture shows, or null before the first draw.
    const std::uint8_t* drawn() const { return drawnBefore_ ? drawn_.data() : nullptr; }

private:
    // Picture pixels side by side that take the same tap, and so the same
    // colour: each is worked out once (a whole-multiple width makes every
    // page pixel one span).
    struct Span {
        int first;
        int length;
    };

    // Writes picture columns `left` up to `right` (and the rest of the spans
    // they fall in) of a page row scaled across.
    void scaleRow(const std::uint8_t* pageRow, int left, int right, std::uint32_t* out) const;
    // Writes picture columns `left` up to `right` of a row blended from two
    // scaled rows.
    static void blendRow(const std::uint32_t* upper, const std::uint32_t* lower, int weight, int left, int right,
                         std::uint32_t* out);
    std::uint32_t* slotRow(int slot) { return scaledRows_.data() + static_cast<std::size_t>(slot) * width_; }
    // Points each changed page row at a scaled row: one that already shows
    // its content where the page only moved (a scroll by a pixel row or a
    // text line), else its own scaled row with only the columns that
    // changed (page columns `changedFrom` to `changedTo`) scaled again
    // when no other row shares it, else a free one scaled anew.
    void rescale(const Page& page, const bool* changed, const int* changedFrom, const int* changedTo);

    int width_;
    int height_;
    std::array<std::uint32_t, 16> colours_;
    std::vector<ScaleTap> across_;
    std::vector<Span> spans_;
    std::vector<int> spanAt_;  // the span of each picture column
    // The picture columns a change to page columns `c0` to `c1` can reach:
    // from `reachLeft_[c0]` up to `reachRight_[c1]`. A screen that moves a
    // window rewrites only the window's columns.
    std::array<int, kScreenWidth> reachLeft_{};
    std::array<int, kScreenWidth> reachRight_{};
    std::vector<ScaleTap> down_;
    Page drawn_{};
    bool drawnBefore_ = false;
    // Page rows scaled across, kept so that only changed rows are scaled
    // again; `slot_[y]` is the one showing page row y. Rows of the same
    // content may share one.
    std::vector<std::uint32_t> scaledRows_;
    std::array<int, kScreenHeight> slot_{};
    // Whether the scaled rows show `drawn_` (not yet before the first draw;
    // still after forget()).
    bool rowsScaled_ = false;
    std::vector<ColumnSpan> columns_;
};

}  // namespace gz
