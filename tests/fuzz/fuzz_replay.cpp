// Replay files, as a player may be sent one: the reader takes anything,
// refuses with a message what it cannot play, and gives back exactly the
// bytes it read when written again; a replay it takes plays back to an
// end, however its records were made, and leaves the player's folder as
// it was.
//
// Input: a replay file. Its checksum is put right first (when it is long
// enough to have one), so the engine's changes reach past it into the
// records; the checksum's own refusal is the unit tests'.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/headless/headless.h"
#include "platform/replay/player.h"
#include "program.h"
#include "replays.h"

namespace {

// A playback this long takes a fraction of a second; the format allows
// days, which a fuzzing run has no time for.
constexpr std::uint64_t kMostPlayedPolls = 2000000;
constexpr std::size_t kChecksumBytes = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gz::Bytes bytes(data, data + size);
    if (bytes.size() >= 16 + 2 + kChecksumBytes) {
        const std::uint32_t sum = gz::replayChecksum(bytes, bytes.size() - kChecksumBytes);
        for (std::size_t i = 0; i < kChecksumBytes; ++i) {
            bytes[bytes.size() - kChecksumBytes + i] = static_cast<std::uint8_t>(sum >> (8 * i));
        }
    }
    gz::Replay replay;
    try {
        replay = gz::decodeReplay(bytes);
    } catch (const gz::ReplayError&) {
        return 0;
    }
    GZ_FUZZ_CHECK(gz::encodeReplay(replay) == bytes);
    try {
        gz::checkReplay(replay);
    } catch (const gz::ReplayError&) {
        return 0;
    }
    if (replay.polls > kMostPlayedPolls) {
        return 0;
    }
    const gz::fuzz::ScratchDir& dir = gz::fuzz::scratch();
    dir.empty();
    gz::HeadlessPlatform::Config config;
    config.directory = dir.path();
    gz::HeadlessPlatform platform(config, [&replay](std::unique_ptr<gz::Host> host) {
        return std::make_unique<gz::ReplayPlayer>(std::move(host), replay, false);
    });
    gz::runGzorb(platform, "");
    GZ_FUZZ_CHECK(platform.layer<gz::ReplayPlayer>()->polls() <= replay.polls + 1);
    GZ_FUZZ_CHECK(std::filesystem::is_empty(dir.path()));
    return 0;
}
