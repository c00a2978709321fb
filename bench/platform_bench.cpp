// Costs of the real backend that run inside the programs' loops: showing a
// frame, synthesising a tone on the audio thread, an empty keyboard read.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "../tests/host_environment.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/speaker.h"

namespace gz {
namespace {

std::unique_ptr<SdlPlatform> dummyPlatform(int scale, bool aspect, ScaleFilter filter = ScaleFilter::Sharp) {
    test::setEnv("SDL_VIDEODRIVER", "dummy");
    test::setEnv("SDL_AUDIODRIVER", "dummy");
    PlatformOptions options;
    options.mute = true;
    options.scale = scale;
    options.aspect = aspect;
    options.filter = filter;
    return std::make_unique<SdlPlatform>(options);
}

// A page changed in every row, scaled by the processor into the window of
// SDL's dummy video driver; arguments: the window's scale and the filter
// (0 sharp, 1 nearest, 2 linear).
void BM_PresentFrame(benchmark::State& state) {
    std::unique_ptr<SdlPlatform> platform;
    try {
        platform = dummyPlatform(static_cast<int>(state.range(0)), true, static_cast<ScaleFilter>(state.range(1)));
    } catch (const std::runtime_error& e) {
        state.SkipWithError(e.what());
        return;
    }
    Screen& screen = platform->screen();
    int colour = 0;
    for (auto _ : state) {
        screen.fillBox(0, 0, 639, 349, colour = (colour + 1) & 15);
        platform->presentNow();
    }
}
BENCHMARK(BM_PresentFrame)->ArgsProduct({{1, 2}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

// One tone rendered in audio-callback-sized blocks, as the audio thread
// does; arguments: frequency in Hz and duration in tenths of a tick. The
// time per second of sound is the share of one core the audio thread needs.
void BM_RenderTone(benchmark::State& state) {
    const double hz = static_cast<double>(state.range(0));
    const double ticks = static_cast<double>(state.range(1)) / 10.0;
    SpeakerSynth synth;
    std::vector<std::int16_t> block(512);
    std::int64_t samples = 0;
    for (auto _ : state) {
        synth.startRun(0);
        synth.addTone(hz, ticks);
        while (!synth.idle()) {
            synth.render(block.data(), block.size());
            samples += static_cast<std::int64_t>(block.size());
        }
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["audio_s_per_s"] =
        benchmark::Counter(static_cast<double>(samples) / synth.sampleRate(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderTone)
    ->Args({50, 1})
    ->Args({50, 10})
    ->Args({1000, 1})
    ->Args({1000, 10})
    ->Unit(benchmark::kMicrosecond);

// A keyboard read that finds the buffer empty: the length of one pass of a
// polling loop that does nothing else. The wall time is the program's own
// pacing, one turn of half a millisecond (most reads return at once, one in
// twenty sleeps for the batch); the processor time is what a read costs.
void BM_EmptyInkey(benchmark::State& state) {
    std::unique_ptr<SdlPlatform> platform;
    try {
        platform = dummyPlatform(1, true);
    } catch (const std::runtime_error& e) {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform->inkey());
    }
}
BENCHMARK(BM_EmptyInkey)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gz
