// The saves of GZORB.DAT and of a sprite file as the programs make them, in
// a fresh folder, for the tests of what a save promises on every system.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "designer_state.h"
#include "fileio.h"
#include "host_environment.h"
#include "platform/headless/headless.h"
#include "screen_text.h"
#include "settings_file.h"
#include "spritefile.h"
#include "temp_dir.h"

namespace gz::test {

struct FileKind {
    std::string label;
    std::string name;
    std::size_t headBytes;  // what a save writes before the kept tail
};

inline void PrintTo(const FileKind& kind, std::ostream* out) { *out << kind.name; }

inline const FileKind kSettingsKind{"Settings", "GZORB.DAT", kSettingsFileBytes};
inline const FileKind kSpritesKind{"Sprites", "SET.GZB", kSpriteFileSize};

inline std::vector<std::string> entriesOf(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline std::vector<std::string> temporariesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const std::string& name : entriesOf(dir)) {
        if (name.rfind(".gzorb-", 0) == 0) {
            names.push_back(name);
        }
    }
    return names;
}

inline Bytes patterned(std::size_t size, int seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>((i * 131 + static_cast<std::size_t>(seed) * 17) >> 3);
    }
    return bytes;
}

// What the saves of these tests write.
inline SettingsRecord savedSettingsRecord() { return SettingsRecord{1, 2, 1}; }
inline HighScoreTable savedHighScores() {
    HighScoreTable table = defaultHighScores();
    table.entries[0].name = "Saved";
    return table;
}
inline SpriteSheet savedSheet() {
    SpriteSheet s = freshSpriteSheet();
    s.at(2, 0) = 15;
    s.at(10, 339) = 4;
    return s;
}

// Answers "N" whenever the designer's `question` shows.
inline void answerNoTo(HeadlessPlatform& platform, const std::string& question) {
    // Reading the screen is slow: look for the dialog now and then only.
    platform.setPollHook([question, polls = 0](HeadlessPlatform& p) mutable {
        if (++polls % 512 != 0) {
            return;
        }
        const Page& page = p.screen().page(0);
        for (int row = 1; row <= kTextRows; ++row) {
            if (p.bufferedKeys() == 0 && test::textAt(page, row, 1, kTextColumns).find(question) != std::string::npos) {
                p.pushKey("N");
            }
        }
    });
}

// Saves `kind` in `work` through the program's own save (saveHighScores, or
// the designer's save answering "N" to its failed-save dialog). True when
// the save reached its end.
inline bool saveKind(const FileKind& kind, const std::string& work, std::optional<std::uint64_t> diskLimit,
                     std::optional<std::uint64_t> killAtCall, bool namedTemporary = false) {
    HeadlessPlatform::Config config;
    config.directory = work;
    HeadlessPlatform platform(config);
    platform.files().simulateDiskLimit(diskLimit);
    platform.files().simulateKillAtCall(killAtCall);
    platform.files().simulateNoUnnamedTemporaries(namedTemporary);
    if (kind.name == kSettingsKind.name) {
        Game game(platform);
        game.settingsRecord = savedSettingsRecord();
        game.highScores = savedHighScores();
        return static_cast<bool>(saveHighScores(game));
    }
    DesignerState state(platform);
    state.sheet = savedSheet();
    state.fileName = kind.name;
    answerNoTo(platform, "Try again?[Y/N]");
    return saveSpriteFile(state);
}

// What a player does who starts the program in `work` and leaves it: the
// program's own load of `kind` (the game's GZORB.DAT at its start, the
// designer's set, its missing-file question answered "N"), then, after
// `between`, its next save of what it loaded. `told` is what the load said
// on stderr.
struct LoadThenSave {
    bool loaded = false;
    std::string told;
};
inline LoadThenSave loadThenSave(const FileKind& kind, const std::string& work, const std::function<void()>& between) {
    HeadlessPlatform::Config config;
    config.directory = work;
    HeadlessPlatform platform(config);
    LoadThenSave result;
    if (kind.name == kSettingsKind.name) {
        Game game(platform);
        testing::internal::CaptureStderr();
        loadSettingsFile(game);
        result.told = testing::internal::GetCapturedStderr();
        result.loaded = game.highScores.entries[0].name != defaultHighScores().entries[0].name;
        between();
        saveHighScores(game);
        return result;
    }
    DesignerState state(platform);
    state.sheet = freshSpriteSheet();
    state.fileName = kind.name;
    answerNoTo(platform, "[Y/N]");  // no file is created, no save tried again
    testing::internal::CaptureStderr();
    result.loaded = loadSpriteFile(state) == DesignerNext::Editor;
    result.told = testing::internal::GetCapturedStderr();
    between();
    saveSpriteFile(state);
    return result;
}

// The program's directory ("work") and one beside it for link targets.
class Saving : public ::testing::TestWithParam<FileKind> {
protected:
    void SetUp() override {
        std::filesystem::create_directory(work_);
        std::filesystem::create_directory(elsewhere_);
        // The saves' holds too: a save killed while it held leaves its lock
        // file, which goes with the test's folder.
        environment_.set("XDG_CACHE_HOME", temp_.path().c_str());
    }

    const FileKind& kind() const { return GetParam(); }
    std::string inWork(const std::string& name) const { return work_ + "/" + name; }
    std::string inElsewhere(const std::string& name) const { return elsewhere_ + "/" + name; }
    std::string target() const { return inWork(kind().name); }

    // What this test's save writes before any tail it keeps.
    Bytes newHead() const {
        if (kind().name == kSettingsKind.name) {
            return encodeSettingsFile(savedSettingsRecord(), savedHighScores());
        }
        return spriteFileBytes(savedSheet());
    }
    // An old file of `size` bytes, unlike anything a save writes.
    Bytes oldContent(std::size_t size) const { return patterned(size, 3); }
    // The old file after a save that kept its tail.
    Bytes savedOver(const Bytes& old) const {
        Bytes bytes = newHead();
        if (old.size() > bytes.size()) {
            bytes.insert(bytes.end(), old.begin() + static_cast<std::ptrdiff_t>(bytes.size()), old.end());
        }
        return bytes;
    }

    // Saves through the program's own save; true when it reached its end.
    // `namedTemporary`: as where the system has no unnamed temporaries.
    bool save(std::optional<std::uint64_t> diskLimit = std::nullopt,
              std::optional<std::uint64_t> killAtCall = std::nullopt, bool namedTemporary = false) const {
        return saveKind(kind(), work_, diskLimit, killAtCall, namedTemporary);
    }

    test::TempDir temp_;
    test::Environment environment_;
    const std::string work_ = temp_.path() + "/work";
    const std::string elsewhere_ = temp_.path() + "/elsewhere";
};

}  // namespace gz::test
