// The whole game, start-up to exit, driven by fuzzed keys and timing on the
// headless backend. Whatever is typed, the run ends soon after its script
// does, and a GZORB.DAT it leaves is one the game reads back as it wrote it:
// six records, settings in range, the table's texts padded to length.
//
// Input: byte 0 picks the settings file's flags and whether any score is a
// high score, byte 1 the command line;
// then pairs of (key, wait) bytes, each wait up to 4 virtual seconds, the
// whole script at most a virtual minute.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "game.h"
#include "platform/headless/headless.h"
#include "program.h"
#include "settings_file.h"
#include "spritefile.h"

namespace {

using gz::ScriptStep;

// What a player would press, named as scripts name them; a hold is kept
// until the next release of the same key.
struct Action {
    ScriptStep::Kind kind;
    const char* name;
};
constexpr std::array<Action, 32> kActions = {{
    {ScriptStep::Kind::Key, "ENTER"},     {ScriptStep::Kind::Key, "ESC"},      {ScriptStep::Kind::Key, "SPACE"},
    {ScriptStep::Kind::Key, "UP"},        {ScriptStep::Kind::Key, "DOWN"},     {ScriptStep::Kind::Key, "LEFT"},
    {ScriptStep::Kind::Key, "RIGHT"},     {ScriptStep::Kind::Key, "Y"},        {ScriptStep::Kind::Key, "N"},
    {ScriptStep::Kind::Key, "S"},         {ScriptStep::Kind::Key, "P"},        {ScriptStep::Kind::Key, "R"},
    {ScriptStep::Kind::Key, "H"},         {ScriptStep::Kind::Key, "C"},        {ScriptStep::Kind::Key, "<"},
    {ScriptStep::Kind::Key, ">"},         {ScriptStep::Kind::Key, ","},        {ScriptStep::Kind::Key, "."},
    {ScriptStep::Kind::Key, "F1"},        {ScriptStep::Kind::Key, "a"},        {ScriptStep::Kind::Key, "1"},
    {ScriptStep::Kind::Key, "BACKSPACE"}, {ScriptStep::Kind::Key, "E"},        {ScriptStep::Kind::Key, "Q"},
    {ScriptStep::Kind::Press, "LEFT"},    {ScriptStep::Kind::Release, "LEFT"}, {ScriptStep::Kind::Press, "RIGHT"},
    {ScriptStep::Kind::Release, "RIGHT"}, {ScriptStep::Kind::Press, "DOWN"},   {ScriptStep::Kind::Release, "DOWN"},
    {ScriptStep::Kind::Press, "UP"},      {ScriptStep::Kind::Release, "UP"},
}};

constexpr double kLongestScriptSeconds = 60;
// After its script ends the program is asked to end at every poll; what
// may still run is the screen's own closing (a tone, a flash), never play.
constexpr double kLongestEndingSeconds = 60;

std::vector<ScriptStep> scriptOf(const std::uint8_t* data, std::size_t size) {
    std::vector<ScriptStep> steps;
    double now = 0;
    for (std::size_t i = 0; i + 1 < size && now <= kLongestScriptSeconds; i += 2) {
        const Action& action = kActions[data[i] % kActions.size()];
        ScriptStep step;
        step.kind = action.kind;
        step.atSeconds = now;
        gz::keyByName(action.name, step.key, step.scanCode);
        steps.push_back(step);
        now += data[i + 1] / 64.0;
    }
    ScriptStep end;
    end.kind = ScriptStep::Kind::End;
    end.atSeconds = now;
    steps.push_back(end);
    return steps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const gz::fuzz::ScratchDir& dir = gz::fuzz::scratch();
    dir.empty();
    // Settings as the player left them, and a set of their own to choose.
    gz::SettingsRecord record;
    record.sounds = data[0] & 1;
    record.viewFlags = (data[0] >> 1) & 3;
    record.saveFlag = (data[0] >> 3) & 1;
    gz::HighScoreTable table = gz::defaultHighScores();
    if ((data[0] & 16) != 0) {
        // A table any score beats, so games end in the name entry.
        for (gz::HighScoreRecord& entry : table.entries) {
            entry.score = -1;
        }
    }
    dir.write(gz::kSettingsFileName, gz::encodeSettingsFile(record, table));
    dir.write("MINE.GZB", gz::spriteFileBytes(gz::freshSpriteSheet()));
    const char* const commandLines[] = {"", "MINE", "NOPE"};
    const std::string commandLine = commandLines[data[1] % 3];

    const std::vector<ScriptStep> steps = scriptOf(data + 2, size - 2);
    gz::HeadlessPlatform::Config config;
    config.directory = dir.path();
    gz::HeadlessPlatform platform(config);
    platform.setScript(steps);
    gz::runGzorb(platform, commandLine);
    GZ_FUZZ_CHECK(platform.elapsed() <= steps.back().atSeconds + kLongestEndingSeconds);

    if (!dir.exists(gz::kSettingsFileName)) {
        return 0;
    }
    const gz::Bytes saved = dir.read(gz::kSettingsFileName);
    GZ_FUZZ_CHECK(saved.size() == gz::kSettingsFileBytes);
    gz::SettingsRecord read;
    gz::HighScoreTable savedTable;
    gz::decodeSettingsFile(saved, read, savedTable);
    GZ_FUZZ_CHECK(read.sounds >= 0 && read.sounds <= 1);
    GZ_FUZZ_CHECK(read.viewFlags >= 0 && read.viewFlags <= 3);
    GZ_FUZZ_CHECK(read.saveFlag >= 0 && read.saveFlag <= 1);
    GZ_FUZZ_CHECK(gz::encodeSettingsFile(read, savedTable) == saved);
    return 0;
}
