#include "platform/picture_scaler.h"

#include <algorithm>
#include <cstring>

namespace gz {

namespace {

// `numerator / denominator` of 256, rounded.
int in256ths(long long numerator, long long denominator) {
    return static_cast<int>((numerator * 256 + denominator / 2) / denominator);
}

// Makes a tap that blends nothing away from `first` or wholly into `second`
// take one pixel alone.
ScaleTap settled(ScaleTap tap) {
    if (tap.weight >= 256) {
        return {tap.second, tap.second, 0};
    }
    if (tap.weight <= 0 || tap.first == tap.second) {
        return {tap.first, tap.first, 0};
    }
    return tap;
}

std::uint32_t blend(std::uint32_t a, std::uint32_t b, int weight) {
    const std::uint32_t keep = 256 - static_cast<std::uint32_t>(weight);
    const auto w = static_cast<std::uint32_t>(weight);
    const std::uint32_t redBlue = (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    const std::uint32_t green = (((a & 0x00FF00u) * keep + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
    return 0xFF000000u | redBlue | green;
}

std::uint64_t eightAt(const std::uint8_t* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The first and the last column where two page rows that differ do, eight
// columns at a time where they agree.
int firstDifference(const std::uint8_t* now, const std::uint8_t* was) {
    int x = 0;
    while (x + 8 <= kScreenWidth && eightAt(now + x) == eightAt(was + x)) {
        x += 8;
    }
    while (now[x] == was[x]) {
        ++x;
    }
    return x;
}

int lastDifference(const std::uint8_t* now, const std::uint8_t* was) {
    int end = kScreenWidth;
    while (end >= 8 && eightAt(now + end - 8) == eightAt(was + end - 8)) {
        end -= 8;
    }
    while (now[end - 1] == was[end - 1]) {
        --end;
    }
    return end - 1;
}

}  // namespace

std::array<std::uint32_t, 16> argbPalette() {
    std::array<std::uint32_t, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i] = 0xFF000000u | kPalette[i];
    }
    return colours;
}

std::vector<ScaleTap> scaleTaps(int length, int pageLength, ScaleFilter filter) {
    std::vector<ScaleTap> taps(static_cast<std::size_t>(std::max(0, length)));
    const long long l = length;
    const long long p = pageLength;
    // Shrinking leaves no whole pixels to keep sharp: smooth it instead.
    if (filter == ScaleFilter::Sharp && length < pageLength) {
        filter = ScaleFilter::Linear;
    }
    for (long long o = 0; o < l; ++o) {
        ScaleTap tap;
        switch (filter) {
            case ScaleFilter::Sharp: {
                // Page pixel `first` starts at or before this picture pixel;
                // the next starts at (first + 1) * l / p.
                tap.first = static_cast<int>(o * p / l);
                tap.second = std::min(tap.first + 1, pageLength - 1);
                const long long covered = (o + 1) * p - (tap.first + 1) * l;  // in 1/p of a pixel
                tap.weight = covered > 0 ? in256ths(covered, p) : 0;
                break;
            }
            case ScaleFilter::Nearest: tap.first = tap.second = static_cast<int>((2 * o + 1) * p / (2 * l)); break;
            case ScaleFilter::Linear: {
                // The centre's place in page pixels, less half a pixel, in
                // 1/(2l) of a page pixel.
                const long long at = std::max(0LL, (2 * o + 1) * p - l);
                tap.first = static_cast<int>(std::min(at / (2 * l), p - 1));
                tap.second = std::min(tap.first + 1, pageLength - 1);
                tap.weight = in256ths(at - tap.first * 2 * l, 2 * l);
                break;
            }
        }
        taps[static_cast<std::size_t>(o)] = settled(tap);
    }
    return taps;
}

PictureScaler::PictureScaler(int width, int height, ScaleFilter filter, const std::array<std::uint32_t, 16>& colours)
    : width_(width),
      height_(height),
      colours_(colours),
      across_(scaleTaps(width, kScreenWidth, filter)),
      down_(scaleTaps(height, kScreenHeight, filter)),
      scaledRows_(static_cast<std::size_t>(std::max(0, width)) * kScreenHeight) {
    for (int x = 0; x < width_; ++x) {
        const ScaleTap& tap = across_[x];
        const ScaleTap* before = x > 0 ? &across_[x - 1] : nullptr;
        if (before != nullptr && before->first == tap.first && before->second == tap.second &&
            before->weight == tap.weight) {
            ++spans_.back().length;
        } else {
            spans_.push_back({x, 1});
        }
    }
    for (int y = 0; y < kScreenHeight; ++y) {
        slot_[y] = y;
    }
    for (std::size_t span = 0; span < spans_.size(); ++span) {
        spanAt_.insert(spanAt_.end(), static_cast<std::size_t>(spans_[span].length), static_cast<int>(span));
    }
    // The leftmost column reading page column c or one right of it, and
    // one past the rightmost reading c or one left of it.
    reachLeft_.fill(width_);
    reachRight_.fill(0);
    for (int x = 0; x < width_; ++x) {
        const ScaleTap& tap = across_[x];
        const int lowest = std::min(tap.first, tap.second);
        const int highest = tap.weight == 0 ? tap.first : std::max(tap.first, tap.second);
        reachLeft_[highest] = std::min(reachLeft_[highest], x);
        reachRight_[lowest] = std::max(reachRight_[lowest], x + 1);
    }
    for (int c = kScreenWidth - 2; c >= 0; --c) {
        reachLeft_[c] = std::min(reachLeft_[c], reachLeft_[c + 1]);
    }
    for (int c = 1; c < kScreenWidth; ++c) {
        reachRight_[c] = std::max(reachRight_[c], reachRight_[c - 1]);
    }
}

void PictureScaler::scaleRow(const std::uint8_t* pageRow, int left, int right, std::uint32_t* out) const {
    if (left >= right) {
        return;
    }
    const std::array<std::uint32_t, 16>& colours = colours_;
    const auto first = spans_.begin() + spanAt_[static_cast<std::size_t>(left)];
    const auto end = spans_.begin() + spanAt_[static_cast<std::size_t>(right - 1)] + 1;
    for (auto it = first; it != end; ++it) {
        const Span& span = *it;
        const ScaleTap& tap = across_[span.first];
        const std::uint32_t colour = colours[pageRow[tap.first] & 15];
        std::fill_n(out + span.first, span.length,
                    tap.weight == 0 ? colour : blend(colour, colours[pageRow[tap.second] & 15], tap.weight));
    }
}

void PictureScaler::blendRow(const std::uint32_t* upper, const std::uint32_t* lower, int weight, int left, int right,
                             std::uint32_t* out) {
    // Most of a picture is runs of one colour: blending a colour with itself
    // gives it back exactly. The rows are scaled across already, so this
    // goes pixel by pixel, as a copy would.
    for (int x = left; x < right; ++x) {
        const std::uint32_t a = upper[x];
        const std::uint32_t b = lower[x];
        out[x] = a == b ? a : blend(a, b, weight);
    }
}

void PictureScaler::rescale(const Page& page, const bool* changed, const int* changedFrom, const int* changedTo) {
    const std::array<int, kScreenHeight> before = slot_;
    bool needed[kScreenHeight] = {};
    for (int y = 0; y < kScreenHeight; ++y) {
        if (changed[y]) {
            const std::uint8_t* row = page.data() + static_cast<std::size_t>(y) * kScreenWidth;
            needed[y] = true;
            // `drawn_` is still the page the scaled rows show.
            for (const int moved : {y + 1, y - 1, y + kCellHeight, y - kCellHeight}) {
                if (rowsScaled_ && moved >= 0 && moved < kScreenHeight &&
                    std::memcmp(row, drawn_.data() + static_cast<std::size_t>(moved) * kScreenWidth, kScreenWidth) ==
                        0) {
                    slot_[y] = before[moved];
                    needed[y] = false;
                    break;
                }
            }
        }
    }
    // A changed row keeps its scaled row when nothing else shows it: only
    // the columns that changed are scaled again (a window moving beside
    // pictures that stay).
    int sharing[kScreenHeight] = {};
    for (int y = 0; y < kScreenHeight; ++y) {
        ++sharing[slot_[y]];
    }
    bool used[kScreenHeight] = {};
    for (int y = 0; y < kScreenHeight; ++y) {
        if (needed[y] && rowsScaled_ && sharing[slot_[y]] == 1) {
            needed[y] = false;
            scaleRow(page.data() + static_cast<std::size_t>(y) * kScreenWidth, reachLeft_[changedFrom[y]],
                     reachRight_[changedTo[y]], slotRow(slot_[y]));
        }
        if (!needed[y]) {
            used[slot_[y]] = true;
        }
    }
    // Rows kept or moved hold at most as many slots as rows, so a row that
    // needs one always finds one free.
    int free = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        if (needed[y]) {
            while (used[free]) {
                ++free;
            }
            slot_[y] = free;
            used[free] = true;
            scaleRow(page.data() + static_cast<std::size_t>(y) * kScreenWidth, 0, width_, slotRow(free));
        }
    }
    rowsScaled_ = true;
}

std::vector<RowRun> PictureScaler::draw(const Page& page, std::uint32_t* pixels, int pitch) {
    bool changed[kScreenHeight];
    // The page columns that changed in each changed row, first to last.
    int changedFrom[kScreenHeight];
    int changedTo[kScreenHeight];
    for (int y = 0; y < kScreenHeight; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * kScreenWidth;
        const std::uint8_t* now = page.data() + at;
        const std::uint8_t* was = drawn_.data() + at;
        changed[y] = !drawnBefore_ || std::memcmp(now, was, kScreenWidth) != 0;
        changedFrom[y] = 0;
        changedTo[y] = kScreenWidth - 1;
        if (changed[y] && drawnBefore_) {
            changedFrom[y] = firstDifference(now, was);
            changedTo[y] = lastDifference(now, was);
        }
    }
    rescale(page, changed, changedFrom, changedTo);
    for (int y = 0; y < kScreenHeight; ++y) {
        if (changed[y]) {
            const std::size_t at = static_cast<std::size_t>(y) * kScreenWidth;
            std::memcpy(drawn_.data() + at, page.data() + at, kScreenWidth);
        }
    }
    drawnBefore_ = true;

    std::vector<RowRun> runs;
    columns_.clear();
    for (int y = 0; y < height_; ++y) {
        const ScaleTap& tap = down_[y];
        const bool upperChanged = changed[tap.first];
        const bool lowerChanged = tap.weight != 0 && changed[tap.second];
        if (!upperChanged && !lowerChanged) {
            continue;
        }
        int from = kScreenWidth;
        int to = -1;
        for (const int row : {upperChanged ? tap.first : -1, lowerChanged ? tap.second : -1}) {
            if (row >= 0) {
                from = std::min(from, changedFrom[row]);
                to = std::max(to, changedTo[row]);
            }
        }
        const int left = reachLeft_[from];
        const int right = reachRight_[to];
        auto* out = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * pitch);
        const int upper = slot_[tap.first];
        const int lower = slot_[tap.second];
        if (left >= right) {
            // Only columns no picture pixel reads changed.
        } else if (tap.weight == 0 || upper == lower) {
            std::memcpy(out + left, slotRow(upper) + left,
                        static_cast<std::size_t>(right - left) * sizeof(std::uint32_t));
        } else {
            blendRow(slotRow(upper), slotRow(lower), tap.weight, left, right, out);
        }
        const ColumnSpan written = left < right ? ColumnSpan{left, right} : ColumnSpan{0, 0};
        if (!runs.empty() && runs.back().end == y) {
            runs.back().end = y + 1;
            ColumnSpan& span = columns_.back();
            if (written.left < written.right) {
                span = span.left < span.right ? ColumnSpan{std::min(span.left, left), std::max(span.right, right)}
                                              : written;
            }
        } else {
            runs.push_back({y, y + 1});
            columns_.push_back(written);
        }
    }
    return runs;
}

}  // namespace gz
