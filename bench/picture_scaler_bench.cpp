// The processor's cost of scaling a changed page into a window's picture,
// apart from any window system: what a processor-drawn window pays for each
// frame of a screen that moves.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/picture_scaler.h"
#include "platform/screen.h"

namespace gz {
namespace {

// A text window 300 pixels wide and 216 rows high scrolling up one row a
// frame, a new row of text entering at its foot, the rest of the page still:
// the credits roll's frames. Arguments: the picture's size and the filter
// (0 sharp, 1 nearest, 2 linear).
void BM_ScrollingWindowFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto filter = static_cast<ScaleFilter>(state.range(2));
    constexpr int kLeft = 150, kRight = 449, kTop = 84, kBottom = 300;
    Screen screen;
    screen.setMode(VideoMode::Graphics);
    for (int row = 1; row <= 25; ++row) {
        screen.setTextColour(row % 15 + 1);
        screen.printAt(row, 1, std::string(80, static_cast<char>('A' + row % 26)));
    }
    screen.fillBox(kLeft, kTop, kRight, kBottom, 0);
    for (int row = 7; row <= 20; row += 2) {
        screen.setTextColour(15);
        screen.printAt(row, 22, "    SOME LINE OF THE ROLL    ");
    }
    PictureScaler scaler(width, height, filter);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    scaler.draw(screen.page(0), pixels.data(), width * 4);
    int entering = kTop;
    for (auto _ : state) {
        const Image window = screen.capture(kLeft, kTop + 1, kRight, kBottom - 1);
        const Image row = screen.capture(kLeft, entering, kRight, entering);
        screen.put(window, kLeft, kTop);
        screen.put(row, kLeft, kBottom - 1);
        entering = entering == kBottom - 1 ? kTop : entering + 1;
        benchmark::DoNotOptimize(scaler.draw(screen.page(0), pixels.data(), width * 4));
    }
}
BENCHMARK(BM_ScrollingWindowFrame)
    ->Args({1280, 960, 0})
    ->Args({1280, 960, 1})
    ->Args({1280, 960, 2})
    ->Args({1920, 1080, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gz
