// A sprite file read by the designer and written back. Whatever its bytes:
// a file with the signature loads, and saving gives the signature, each
// pixel byte as it was when it is 0 to 15 and 16 otherwise (so a file whose
// pixel bytes are all 0 to 16 keeps its first 3405 bytes), the trailing 0,
// and every byte past 3405 unchanged; pixels past the end of a short file
// come out as the fresh set has them. Any other file, or none, asks whether
// to make it: "Y" writes the fresh set over it (keeping its tail), "N"
// leaves it untouched.
//
// Input: the first byte answers the dialog (bit 0: "Y") and says whether the
// file exists at all (bit 1: no file); the rest is the file.
#include <cstddef>
#include <cstdint>

#include "designer_state.h"
#include "fileio.h"
#include "fuzz_support.h"
#include "platform/headless/headless.h"
#include "spritefile.h"

namespace {

using gz::Bytes;

constexpr const char* kName = "FUZZ.GZB";

// The byte pixel i (0..3399) is saved as when the file held `source`.
std::uint8_t savedPixel(const Bytes& source, std::size_t i) {
    const std::size_t at = gz::kSpritePixelStart + i;
    if (at >= source.size()) {
        return i < static_cast<std::size_t>(gz::kSheetSpritePixels) ? 0 : gz::kTransparentByte;
    }
    return source[at] <= 15 ? source[at] : gz::kTransparentByte;
}

// Signature, pixels, trailing 0, the old file's bytes past 3405.
Bytes expectedFile(const Bytes& pixelSource, const Bytes& old) {
    Bytes out(gz::kSpriteSignature.begin(), gz::kSpriteSignature.end());
    for (std::size_t i = 0; i < gz::kSpritePixelBytes; ++i) {
        out.push_back(savedPixel(pixelSource, i));
    }
    out.push_back(0);
    if (old.size() > gz::kSpriteFileSize) {
        out.insert(out.end(), old.begin() + static_cast<std::ptrdiff_t>(gz::kSpriteFileSize), old.end());
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool answerYes = (data[0] & 1) != 0;
    const bool noFile = (data[0] & 2) != 0;
    const Bytes file(data + 1, data + size);
    const gz::fuzz::ScratchDir& dir = gz::fuzz::scratch();
    dir.empty();
    if (!noFile) {
        dir.write(kName, file);
    }

    gz::HeadlessPlatform::Config config;
    config.directory = dir.path();
    gz::HeadlessPlatform platform(config);
    // Nothing here waits longer than a dialog's answer, which is typed ahead.
    platform.setScript(gz::parseScript("wait 3600\nend\n"));
    platform.pushKey(answerYes ? "Y" : "N");
    gz::DesignerState state(platform);
    state.sheet = gz::freshSpriteSheet();
    state.fileName = kName;
    const gz::DesignerNext next = gz::loadSpriteFile(state);

    const bool loads = !noFile && gz::hasSignature(file);
    if (loads) {
        GZ_FUZZ_CHECK(next == gz::DesignerNext::Editor);
        GZ_FUZZ_CHECK(gz::saveSpriteFile(state));
        GZ_FUZZ_CHECK(dir.read(kName) == expectedFile(file, file));
    } else if (answerYes) {
        // The fresh set, made or written over the file.
        GZ_FUZZ_CHECK(next == gz::DesignerNext::Editor);
        GZ_FUZZ_CHECK(dir.read(kName) == expectedFile({}, noFile ? Bytes{} : file));
    } else {
        GZ_FUZZ_CHECK(next == gz::DesignerNext::FilesScreen);
        GZ_FUZZ_CHECK(dir.exists(kName) == !noFile);
        GZ_FUZZ_CHECK(noFile || dir.read(kName) == file);
    }
    return 0;
}
