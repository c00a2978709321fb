// GZORB.DAT read at start-up and written back: whatever the bytes, the file
// that comes back keeps what the format keeps. The three settings come back
// range-checked, the first 34 bytes of each high-score record and every
// byte past the sixth record come back unchanged, and the unused bytes of
// the records come back as zeros.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "game.h"
#include "platform/headless/headless.h"
#include "settings_file.h"

namespace {

using gz::Bytes;

std::uint8_t byteOr0(const Bytes& bytes, std::size_t at) { return at < bytes.size() ? bytes[at] : 0; }

std::int16_t int16Of(const Bytes& bytes, std::size_t at) {
    return static_cast<std::int16_t>(byteOr0(bytes, at) | (byteOr0(bytes, at + 1) << 8));
}

// The file the game must write after reading `input`.
Bytes expectedFile(const Bytes& input) {
    Bytes out(gz::kSettingsFileBytes, 0);
    auto put16 = [&](std::size_t at, int value) {
        out[at] = static_cast<std::uint8_t>(value & 0xFF);
        out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    };
    const int sounds = int16Of(input, 0);
    const int view = int16Of(input, 2);
    const int save = int16Of(input, 4);
    put16(0, sounds == 0 || sounds == 1 ? sounds : 1);
    put16(2, view >= 0 && view <= 3 ? view : 0);
    put16(4, save == 0 || save == 1 ? save : 0);
    for (std::size_t record = 1; record < gz::kSettingsFileRecords; ++record) {
        for (std::size_t i = 0; i < 34; ++i) {
            const std::size_t at = record * gz::kSettingsRecordBytes + i;
            out[at] = byteOr0(input, at);
        }
    }
    if (input.size() > gz::kSettingsFileBytes) {
        out.insert(out.end(), input.begin() + static_cast<std::ptrdiff_t>(gz::kSettingsFileBytes), input.end());
    }
    return out;
}

// Reads the file as start-up does, then writes it one way or the other.
Bytes readAndWriteBack(const std::string& dir, bool atExit) {
    gz::HeadlessPlatform::Config config;
    config.directory = dir;
    gz::HeadlessPlatform platform(config);
    gz::Game game(platform);
    gz::loadSettingsFile(game);
    const bool written = static_cast<bool>(atExit ? gz::saveAtExit(game) : gz::saveHighScores(game));
    GZ_FUZZ_CHECK(written);
    return gz::fuzz::scratch().read(gz::kSettingsFileName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const gz::fuzz::ScratchDir& dir = gz::fuzz::scratch();
    dir.empty();
    const Bytes input(data, data + size);
    dir.write(gz::kSettingsFileName, input);
    const Bytes expected = expectedFile(input);

    // The high-score save writes the record as read; the save at exit
    // rebuilds it from the working settings, which a checked record maps
    // to one to one, so both must give the same file.
    GZ_FUZZ_CHECK(readAndWriteBack(dir.path(), false) == expected);
    dir.write(gz::kSettingsFileName, input);
    GZ_FUZZ_CHECK(readAndWriteBack(dir.path(), true) == expected);
    // And a file the game wrote is one it reads back to itself.
    GZ_FUZZ_CHECK(readAndWriteBack(dir.path(), false) == expected);
    return 0;
}
