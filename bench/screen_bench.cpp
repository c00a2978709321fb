// Hot paths of the shared drawing code.
#include <benchmark/benchmark.h>

#include "platform/screen.h"

namespace gz {
namespace {

// The title picture's black panel, filled from inside its colour-15 frame.
void BM_FloodFillPanel(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        s.fillBox(0, 0, 639, 349, 7);
        s.box(19, 49, 620, 301, 15);
        s.floodFill(320, 175, 0, 15);
        benchmark::DoNotOptimize(s.page(0).data());
    }
}
BENCHMARK(BM_FloodFillPanel);

void BM_PrintFullScreen(benchmark::State& state) {
    Screen s;
    const std::string line(80, 'W');
    for (auto _ : state) {
        for (int row = 1; row <= 25; ++row) {
            s.printAt(row, 1, line);
        }
        benchmark::DoNotOptimize(s.page(0).data());
    }
}
BENCHMARK(BM_PrintFullScreen);

}  // namespace
}  // namespace gz
