// Reading and saving GZORB.DAT and a sprite file, of their own size and as a
// 3 GiB file that is nearly all hole: the two must cost the same, as only the
// format's bytes are read and a kept tail is copied without its holes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "designer_state.h"
#include "fileio.h"
#include "platform/headless/headless.h"
#include "settings_file.h"
#include "spritefile.h"

namespace gz {
namespace {

constexpr std::uint64_t kHugeBytes = std::uint64_t{3} << 30;

// A fresh directory holding `name`: `head`, then a hole up to `size` bytes
// with a last byte of 1 when `size` is larger than the head.
class Directory {
public:
    Directory(const std::string& name, const Bytes& head, std::uint64_t size) {
        std::string pattern = "/tmp/gzorb-bench-XXXXXX";
        path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
        const int fd = ::open((path_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ok_ = fd >= 0 && ::write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size());
        if (ok_ && size > head.size()) {
            const std::uint8_t last = 1;
            ok_ = ::pwrite(fd, &last, 1, static_cast<off_t>(size - 1)) == 1;
        }
        if (fd >= 0) {
            ::close(fd);
        }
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

}  // namespace
}  // namespace gz
