// Reading and saving GZORB.DAT and a sprite file, of their own size and as a
// 3 GiB file that is nearly all hole: the two must cost the same, as only the
// format's bytes are read and a kept tail is copied without its holes. And a
// screenshot in a folder full of names like its own.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "designer_state.h"
#include "fileio.h"
#include "platform/png.h"
#include "platform/screen.h"
#include "platform/headless/headless.h"
#include "settings_file.h"
#include "spritefile.h"

namespace gz {
namespace {

#ifdef _WIN32
// A file is not sparse on Windows unless asked to be: the "huge" file is
// written in full, so it stays small enough not to fill the disk.
constexpr std::uint64_t kHugeBytes = std::uint64_t{64} << 20;
#else
constexpr std::uint64_t kHugeBytes = std::uint64_t{3} << 30;
#endif

// A fresh directory holding `name`: `head`, then a hole up to `size` bytes
// with a last byte of 1 when `size` is larger than the head.
class Directory {
public:
    Directory(const std::string& name, const Bytes& head, std::uint64_t size) {
        static int serial = 0;
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() /
            ("gzorb-bench-" + std::to_string(++serial) + "-" +
             std::to_string(std::filesystem::file_time_type::clock::now().time_since_epoch().count()));
        std::error_code ec;
        path_ = std::filesystem::create_directory(dir, ec) ? dir.string() : "";
        std::ofstream out(path_ + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
        if (size > head.size()) {
            // Past the end: the system leaves a hole where it can.
            out.seekp(static_cast<std::streamoff>(size - 1));
            out.put(1);
        }
        ok_ = !path_.empty() && out.good();
    }
    ~Directory() {
        if (!path_.empty()) {
            std::filesystem::remove_all(path_);
        }
    }
    // False, with the benchmark skipped, when the file could not be made.
    bool ready(benchmark::State& state) const {
        if (!ok_) {
            state.SkipWithError("cannot make the file");
        }
        return ok_;
    }
    HeadlessPlatform::Config config() const {
        HeadlessPlatform::Config c;
        c.directory = path_;
        return c;
    }

private:
    std::string path_;
    bool ok_ = false;
};

std::uint64_t sizeOf(const benchmark::State& state) { return state.range(0) == 0 ? 0 : kHugeBytes; }

// Start-up's read of GZORB.DAT; argument 0: a 768-byte file, 1: 3 GiB.
void BM_LoadSettingsFile(benchmark::State& state) {
    const Directory dir(kSettingsFileName, Bytes(kSettingsFileBytes, 0), sizeOf(state));
    if (!dir.ready(state)) {
        return;
    }
    HeadlessPlatform platform(dir.config());
    Game game(platform);
    for (auto _ : state) {
        loadSettingsFile(game);
        benchmark::DoNotOptimize(game.highScores);
    }
}
BENCHMARK(BM_LoadSettingsFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// saveHighScores, keeping whatever lies past record 6.
void BM_SaveHighScores(benchmark::State& state) {
    const Directory dir(kSettingsFileName, Bytes(kSettingsFileBytes, 0), sizeOf(state));
    if (!dir.ready(state)) {
        return;
    }
    HeadlessPlatform platform(dir.config());
    Game game(platform);
    game.highScores = defaultHighScores();
    for (auto _ : state) {
        if (!saveHighScores(game)) {
            state.SkipWithError("the save failed");
            return;
        }
    }
}
BENCHMARK(BM_SaveHighScores)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The designer's load of a sprite file (its progress line included).
void BM_DesignerLoad(benchmark::State& state) {
    const Directory dir("SET.GZB", spriteFileBytes(freshSpriteSheet()), sizeOf(state));
    if (!dir.ready(state)) {
        return;
    }
    HeadlessPlatform platform(dir.config());
    DesignerState designer(platform);
    designer.fileName = "SET.GZB";
    for (auto _ : state) {
        platform.screen().locate(1, 1);
        if (loadSpriteFile(designer) != DesignerNext::Editor) {
            state.SkipWithError("the load failed");
            return;
        }
    }
}
BENCHMARK(BM_DesignerLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// F12 in a folder holding this many names like its own in another letter
// case (GZORB-SHOT-n.PNG, 1 to n), as another user could plant them.
void BM_ScreenshotAmongLookAlikes(benchmark::State& state) {
    const Directory dir("GZORB.DAT", Bytes(kSettingsFileBytes, 0), 0);
    if (!dir.ready(state)) {
        return;
    }
    const std::string folder = dir.config().directory;
    for (std::int64_t n = 1; n <= state.range(0); ++n) {
        std::ofstream(folder + "/GZORB-SHOT-" + std::to_string(n) + ".PNG");
    }
    Files files(folder);
    Screen screen;
    for (auto _ : state) {
        const WriteOutcome written = writeScreenshot(files, "gzorb-shot", screen.page(0));
        if (!written) {
            state.SkipWithError("no screenshot written");
            return;
        }
        state.PauseTiming();
        std::filesystem::remove(folder + "/" + written.name);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ScreenshotAmongLookAlikes)->Arg(0)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gz
