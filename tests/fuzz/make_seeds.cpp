// Writes the binary seed corpora of the fuzz targets from the programs' own
// code: settings files, sprite files (the standard set among them) and a few
// whole-game sessions. Run from the fuzz build as
//   gzorb_fuzz_seeds tests/fuzz/corpus
// The text seeds (scripts, path strings, names) are written by hand.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "platform/headless/headless.h"
#include "platform/replay/recorder.h"
#include "program.h"
#include "settings_file.h"
#include "spritefile.h"
#include "standard_sprites.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using gz::Bytes;

fs::path root;

void write(const std::string& target, const std::string& name, const Bytes& bytes) {
    const fs::path dir = root / target;
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes prefixed(std::uint8_t first, const Bytes& rest) {
    Bytes out{first};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

gz::SpriteSheet standardSheet() {
    gz::SpriteSheet sheet = gz::freshSpriteSheet();
    for (std::size_t i = 0; i < gz::kSpriteStreamLength; ++i) {
        const int sprite = static_cast<int>(i / gz::kSheetSpritePixels) + 1;
        const int index = static_cast<int>(i % gz::kSheetSpritePixels);
        sheet.at(sprite, index) = gz::standardSpriteValue(i);
    }
    return sheet;
}

// Whole-game sessions: (key, wait) pairs after the two option bytes, keys
// numbered as the game target's table.
enum Key : std::uint8_t {
    Enter = 0,
    Esc = 1,
    Space = 2,
    Up = 3,
    Down = 4,
    Y = 7,
    N = 8,
    S = 9,
    P = 10,
    R = 11,
    C = 13,
    A = 19,
    HoldDown = 28
};

// The option bytes, four seconds for the title and the speed test, then
// the keys with their waits (64 a second).
Bytes session(std::uint8_t flags, std::uint8_t commandLine, std::initializer_list<std::pair<Key, std::uint8_t>> keys) {
    Bytes out{flags, commandLine, A, 255};
    for (const auto& [key, wait] : keys) {
        out.push_back(key);
        out.push_back(wait);
    }
    return out;
}

// A game recorded as the window records one, from a headless script.
Bytes recordedGame(const gz::SettingsRecord& settings, const std::string& script) {
    const gz::test::TempDir dir;
    dir.writeBytes(gz::kSettingsFileName, gz::encodeSettingsFile(settings, gz::defaultHighScores()));
    gz::HeadlessPlatform::Config config;
    config.directory = dir.path();
    config.pollCostSeconds = std::chrono::duration<double>(gz::kWaitingPollInterval).count();
    gz::HeadlessPlatform platform(
        config, [](std::unique_ptr<gz::Host> host) { return std::make_unique<gz::GameRecorder>(std::move(host)); });
    platform.setScript(gz::parseScript(script));
    gz::runGzorb(platform, "");
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        if (entry.path().extension() == ".gzr") {
            return dir.readBytes(entry.path().filename().string());
        }
    }
    std::fprintf(stderr, "gzorb_fuzz_seeds: the game kept no replay\n");
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gzorb_fuzz_seeds CORPUS_DIR\n");
        return 2;
    }
    root = argv[1];

    gz::SettingsRecord record{1, 3, 1};
    const gz::HighScoreTable table = gz::defaultHighScores();
    write("settings_file", "defaults", gz::encodeSettingsFile(gz::SettingsRecord{0, 0, 0}, table));
    write("settings_file", "all-on", gz::encodeSettingsFile(record, table));
    write("settings_file", "out-of-range", gz::encodeSettingsFile(gz::SettingsRecord{7, -1, 2}, table));
    Bytes withTail = gz::encodeSettingsFile(record, table);
    withTail.insert(withTail.end(), 40, 0xA5);
    write("settings_file", "with-tail", withTail);
    Bytes shortFile = gz::encodeSettingsFile(record, table);
    shortFile.resize(300);
    write("settings_file", "short", shortFile);

    const Bytes fresh = gz::spriteFileBytes(gz::freshSpriteSheet());
    const Bytes standard = gz::spriteFileBytes(standardSheet());
    Bytes longer = standard;
    longer.resize(5000, 0x5A);
    Bytes cut = standard;
    cut.resize(1000);
    Bytes wrongCase = fresh;
    wrongCase[1] = 'Z';
    for (const auto& [name, bytes] :
         {std::pair{"fresh", fresh}, std::pair{"standard", standard}, std::pair{"longer", longer},
          std::pair{"cut", cut}, std::pair{"wrong-signature", wrongCase}}) {
        write("sprite_loader", name, bytes);
        write("sprite_designer", std::string(name) + "-yes", prefixed(1, bytes));
    }
    write("sprite_designer", "missing-no", prefixed(2, {}));
    write("sprite_designer", "wrong-signature-no", prefixed(0, wrongCase));

    // Into a game, pieces dropped held down until the well fills, then the
    // game-over questions (or, with a table any score beats, the name
    // entry); the options screen; the high-score table and the credits;
    // pause, restart and the sounds key.
    write("game", "play-to-the-end",
          session(0x09, 0,
                  {{Enter, 64},
                   {HoldDown, 255},
                   {HoldDown, 255},
                   {HoldDown, 255},
                   {HoldDown, 255},
                   {HoldDown, 255},
                   {HoldDown, 255},
                   {Y, 64},
                   {N, 64},
                   {Esc, 64}}));
    write("game", "play-to-a-high-score",
          session(0x19, 0,
                  {{Enter, 64},
                   {HoldDown, 255},
                   {HoldDown, 255},
                   {HoldDown, 255},
                   {HoldDown, 255},
                   {HoldDown, 255},
                   {HoldDown, 255},
                   {A, 10},
                   {A, 10},
                   {Enter, 64},
                   {N, 64},
                   {Esc, 64}}));
    write("game", "options",
          session(0x09, 0,
                  {{Down, 20},
                   {Down, 20},
                   {Down, 20},
                   {Enter, 60},
                   {Enter, 20},
                   {Down, 20},
                   {Enter, 20},
                   {Down, 20},
                   {Enter, 20},
                   {Esc, 60},
                   {Esc, 60}}));
    write("game", "scores-and-credits", session(0x00, 1, {{Space, 100}, {Esc, 60}, {C, 255}, {C, 255}, {Esc, 40}}));
    write("game", "pause-and-restart",
          session(0x02, 2, {{Enter, 100}, {P, 100}, {P, 30}, {R, 30}, {Y, 60}, {S, 30}, {Esc, 40}, {Y, 40}}));

    // Short games, so that a fuzzing run plays each back many times: turns,
    // a held arrow and Esc; a pause and the window closed in it.
    write("replay", "turns-and-esc",
          recordedGame({1, 0, 1},
                       "wait 2\nkey ENTER\nwait 1\nkey .\nhold LEFT\nwait 0.3\nrelease LEFT\n"
                       "key ,\nwait 1\nkey ESC\nwait 0.2\nkey Y\nwait 0.5\nkey ESC\n"));
    write("replay", "paused-and-closed",
          recordedGame({0, 3, 1},
                       "wait 2\nkey ENTER\nwait 1\nhold DOWN\nwait 0.5\nrelease DOWN\nkey P\n"
                       "wait 0.5\nend\nwait 0.2\nkey Y\n"));
    return 0;
}
