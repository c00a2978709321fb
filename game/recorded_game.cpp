/*
 * Turns the state a game starts from, and the result it ends with, into bytes and back.
 * gameStartOf copies the state out of a Game, encodeGameStart writes it, decodeGameStart reads it
 * with range checks and restoreGameStart puts it into a Game; the end record has a matching pair.
 * Reader and writer must go through the fields in the same order, so a change to one side needs
 * the same change on the other.
 */
#include "recorded_game.h"

#include <cmath>

#include "settings_file.h"
#include "sprite_loading.h"

namespace gz {

namespace {

// Larger than any count a game reaches, small enough to stay exact.
constexpr double kLargest = 1e15;
// Length limits passed to the reader: this one for the loaded sprite set's name, the next for both
// texts of a high-score entry.
constexpr std::size_t kLongestName = 255;
constexpr std::size_t kLongestTableText = 64;

// These numbers are stored in the record, so changing one changes how existing records are read.
// Only Own is followed by pixel data.
enum class SpritesKept : std::uint8_t { Standard = 0, Own = 1, None = 2 };

// Sizes are compared as well as pixels, because a 2 by 8 and a 4 by 4 image can hold the same 16
// values.
bool sameImages(const SpriteImageTable& a, const SpriteImageTable& b) {
    for (std::size_t i = 0; i < a.slots.size(); ++i) {
        const Image& x = a.slots[i];
        const Image& y = b.slots[i];
        if (x.width != y.width || x.height != y.height || x.pixels != y.pixels) {
            return false;
        }
    }
    return true;
}

// Built on the first call and kept until the program ends, so the returned reference stays valid
// and later calls cost nothing.
const SpriteImageTable& standardTable() {
    static const SpriteImageTable table = spriteTableOf(SpriteStream::standard());
    return table;
}

// None means that every slot equals that of a fresh SpriteImageTable. A table that is only partly
// filled, or differs from the standard one in a single pixel, counts as Own.
SpritesKept spritesKept(const SpriteImageTable& sprites) {
    if (sameImages(sprites, standardTable())) {
        return SpritesKept::Standard;
    }
    return sameImages(sprites, SpriteImageTable{}) ? SpritesKept::None : SpritesKept::Own;
}

double count(ByteReader& in, const char* field) { return in.number(field, -kLargest, kLargest); }

// No entry count is written. readTable walks the entries of a fresh HighScoreTable, so both sides
// rely on the table having the same size.
void writeTable(ByteWriter& out, const HighScoreTable& table) {
    for (const HighScoreRecord& entry : table.entries) {
        out.number(entry.score);
        out.text(entry.name);
        out.number(entry.lines);
        out.text(entry.spriteSet);
    }
}

HighScoreTable readTable(ByteReader& in) {
    HighScoreTable table;
    for (HighScoreRecord& entry : table.entries) {
        entry.score = count(in, "a high score");
        entry.name = in.text("a high score's name", kLongestTableText);
        entry.lines = count(in, "a high score's lines");
        entry.spriteSet = in.text("a high score's sprite set", kLongestTableText);
    }
    return table;
}

// Negative values survive the unsigned form: -1 goes out as 65535, and readRecord's cast to 16
// signed bits makes it -1 again.
void writeRecord(ByteWriter& out, const SettingsRecord& record) {
    out.u16(static_cast<std::uint16_t>(record.sounds));
    out.u16(static_cast<std::uint16_t>(record.viewFlags));
    out.u16(static_cast<std::uint16_t>(record.saveFlag));
}

SettingsRecord readRecord(ByteReader& in) {
    SettingsRecord record;
    record.sounds = static_cast<std::int16_t>(in.u16("the sounds setting"));
    record.viewFlags = static_cast<std::int16_t>(in.u16("the view flags"));
    record.saveFlag = static_cast<std::int16_t>(in.u16("the save flag"));
    return record;
}

// Reads one byte, so the bounds must lie within 0..255. Callers that cast the result to an enum
// rely on this check to get one of its values.
int small(ByteReader& in, const char* field, int least, int most) {
    const int value = in.u8(field);
    if (value < least || value > most) {
        in.damaged(field, "is out of range");
    }
    return value;
}

}  // namespace

// The playfield, the falling piece and the screen's pixels are left out, since startGame clears or
// redraws them and spawnPiece sets the piece anew. The counters in game.state are needed:
// startGame does not reset the held-arrow repeat counters, and they decide on which pass a held
// key first moves the piece.
GameStart gameStartOf(Game& game) {
    const Screen& screen = game.screen();
    return GameStart{game.settings,
                     game.settingsRecord,
                     game.highScores,
                     game.settingsFileSeen,
                     game.spriteSetName,
                     game.spriteLoadStatus,
                     game.sprites,
                     game.stepsPerSecond,
                     game.speedBase,
                     game.state,
                     {screen.activePage(), screen.visiblePage(), screen.textColour(), screen.cursorRow(),
                      screen.cursorColumn(), screen.pen()}};
}

Bytes encodeGameStart(const GameStart& start) {
    ByteWriter out;
    const Settings& s = start.settings;
    for (double value : {s.soundsOn, s.hideNext, s.fast, s.saveSettings}) {
        out.number(value);
    }
    writeRecord(out, start.settingsRecord);
    writeTable(out, start.highScores);
    const SettingsFileSeen& seen = start.settingsFileSeen;
    // The flag does not shorten the record: head, record and table follow even when it is 0, and
    // the decoder reads them regardless.
    out.u8(seen.known ? 1 : 0);
    out.block(seen.head);
    writeRecord(out, seen.record);
    writeTable(out, seen.table);

    out.text(start.spriteSetName);
    out.u8(static_cast<std::uint8_t>(start.spriteLoadStatus));
    const SpritesKept kept = spritesKept(start.sprites);
    out.u8(static_cast<std::uint8_t>(kept));
    if (kept == SpritesKept::Own) {
        for (const Image& image : start.sprites.slots) {
            // Every slot takes exactly kSheetSpritePixels bytes, with 0 for pixels an image lacks.
            // Width and height are not stored; the decoder gives each image the sheet sprite's
            // size.
            for (std::size_t i = 0; i < kSheetSpritePixels; ++i) {
                out.u8(i < image.pixels.size() ? image.pixels[i] : 0);
            }
        }
    }
    out.number(start.stepsPerSecond);
    out.number(start.speedBase);

    const GameState& g = start.state;
    for (double value : {g.score, g.lines, g.level, g.nextLevelAt}) {
        out.number(value);
    }
    out.u8(static_cast<std::uint8_t>(g.nextKind));
    for (double value : {g.fallDelay, g.fallCounter, g.downRepeatDelay, g.sideRepeatDelay, g.downRepeatCounter,
                         g.sideRepeatCounter, g.rowMultiplier}) {
        out.number(value);
    }
    // Written as numbers, not bytes, because an unused entry holds -10. The unused index 0 is
    // written too, which keeps the loop the same as the decoder's.
    for (int row : g.fullRows) {
        out.number(row);
    }
    out.u8(static_cast<std::uint8_t>(g.fullRowCount));

    const ScreenAtStart& screen = start.screen;
    out.u8(static_cast<std::uint8_t>(screen.activePage));
    out.u8(static_cast<std::uint8_t>(screen.visiblePage));
    out.u8(static_cast<std::uint8_t>(screen.textColour));
    out.u8(static_cast<std::uint8_t>(screen.row));
    out.u8(static_cast<std::uint8_t>(screen.column));
    // The pen's position is not confined to 0..255, so it is written as numbers, unlike the
    // byte-sized screen fields around it.
    out.number(screen.pen.x);
    out.number(screen.pen.y);
    out.u8(static_cast<std::uint8_t>(screen.pen.colour));
    return std::move(out.bytes());
}

GameStart decodeGameStart(const Bytes& record) {
    ByteReader in(record, 0, record.size(), "the game's start");
    GameStart start;
    Settings& s = start.settings;
    // The list holds pointers so that the loop fills the settings themselves, in the order
    // encodeGameStart wrote them.
    for (double* value : {&s.soundsOn, &s.hideNext, &s.fast, &s.saveSettings}) {
        *value = in.number("a setting", 0, 1);
    }
    start.settingsRecord = readRecord(in);
    start.highScores = readTable(in);
    SettingsFileSeen& seen = start.settingsFileSeen;
    seen.known = small(in, "whether GZORB.DAT was read", 0, 1) == 1;
    seen.head = in.block("GZORB.DAT as read", kSettingsFileBytes);
    seen.record = readRecord(in);
    seen.table = readTable(in);

    start.spriteSetName = in.text("the sprite set's name", kLongestName);
    start.spriteLoadStatus = static_cast<SpriteLoadStatus>(small(in, "the sprite set's load status", 0, 2));
    switch (static_cast<SpritesKept>(small(in, "the sprite set's kind", 0, 2))) {
        case SpritesKept::Standard: start.sprites = standardTable(); break;
        // Nothing to read: start was just constructed, so its sprite table is already the empty
        // one.
        case SpritesKept::None: break;
        case SpritesKept::Own:
            for (Image& image : start.sprites.slots) {
                // The image gets its full size first, as the loop below reads one byte for each
                // pixel it finds there.
                image = Image{kSheetSpriteWidth, kSheetSpriteHeight, std::vector<std::uint8_t>(kSheetSpritePixels)};
                for (std::uint8_t& pixel : image.pixels) {
                    pixel = static_cast<std::uint8_t>(small(in, "a sprite's pixel", 0, 15));
                }
            }
            break;
    }
    // At least 1, because startGame derives the fall delay from this count; with 0 the delay would
    // be 0 and the piece would drop on every pass. The speed base may be 0, since startGame works
    // it out again.
    start.stepsPerSecond = in.number("the speed test's count", 1, kLargest);
    start.speedBase = in.number("the speed base", 0, kLargest);

    GameState& g = start.state;
    for (double* value : {&g.score, &g.lines, &g.level, &g.nextLevelAt}) {
        *value = count(in, "a game count");
    }
    g.nextKind = small(in, "the next piece", 1, kPieceKinds);
    for (double* value : {&g.fallDelay, &g.fallCounter, &g.downRepeatDelay, &g.sideRepeatDelay, &g.downRepeatCounter,
                          &g.sideRepeatCounter, &g.rowMultiplier}) {
        *value = count(in, "a game counter");
    }
    for (int& row : g.fullRows) {
        // The range runs from -10, the mark of an unused entry, to 18, one row below the well's
        // last row 17.
        row = static_cast<int>(in.number("a full row", -10, kHighestRow + 1));
    }
    // At most 4, as fullRows has four usable entries, 1 to 4.
    g.fullRowCount = small(in, "the number of full rows", 0, 4);

    ScreenAtStart& screen = start.screen;
    screen.activePage = small(in, "the page drawn on", 0, 1);
    screen.visiblePage = small(in, "the page shown", 0, 1);
    screen.textColour = small(in, "the text colour", 0, 15);
    screen.row = small(in, "the cursor's row", 1, 25);
    screen.column = small(in, "the cursor's column", 1, 81);
    // The bounds of one thousand million either way fit a 32-bit int, so the cast from double
    // cannot overflow.
    screen.pen.x = static_cast<int>(in.number("the pen", -1e9, 1e9));
    screen.pen.y = static_cast<int>(in.number("the pen", -1e9, 1e9));
    screen.pen.colour = small(in, "the pen's colour", 0, 255);
    in.finish();
    return start;
}

// Replaces the settings, tables, sprites, counters and screen state, but not the playfield or the
// piece, so a game has to be started with startGame afterwards.
void restoreGameStart(Game& game, const GameStart& start) {
    game.settings = start.settings;
    game.settingsRecord = start.settingsRecord;
    game.highScores = start.highScores;
    game.settingsFileSeen = start.settingsFileSeen;
    game.spriteSetName = start.spriteSetName;
    game.spriteLoadStatus = start.spriteLoadStatus;
    game.sprites = start.sprites;
    game.stepsPerSecond = start.stepsPerSecond;
    game.speedBase = start.speedBase;
    game.state = start.state;
    Screen& screen = game.screen();
    screen.setActivePage(start.screen.activePage);
    screen.setVisiblePage(start.screen.visiblePage);
    screen.setTextColour(start.screen.textColour);
    screen.locate(start.screen.row, start.screen.column);
    screen.pen() = start.screen.pen;
}

// NewGame counts as another game just as RestartGame does, matching runScreens, which handles both
// in one case. Every screen other than these and ExitProgram counts as the menu.
GameEnd gameEndOf(NextScreen next) {
    switch (next) {
        case NextScreen::RestartGame:
        case NextScreen::NewGame: return GameEnd::AnotherGame;
        case NextScreen::ExitProgram: return GameEnd::LeftProgram;
        default: return GameEnd::Menu;
    }
}

Bytes encodeGameEnd(const GameEndRecord& end) {
    ByteWriter out;
    out.u8(static_cast<std::uint8_t>(end.how));
    out.number(end.score);
    out.number(end.lines);
    out.number(end.level);
    return std::move(out.bytes());
}

// Score, lines and level share the wide limits of count, while the first byte must be 0..3 before
// it becomes a GameEnd.
GameEndRecord decodeGameEnd(const Bytes& record) {
    ByteReader in(record, 0, record.size(), "the game's end");
    GameEndRecord end;
    end.how = static_cast<GameEnd>(small(in, "where the game went", 0, 3));
    end.score = count(in, "the score");
    end.lines = count(in, "the lines");
    end.level = count(in, "the level");
    in.finish();
    return end;
}

std::string endLine(const GameEndRecord& end) {
    // Rounds to a whole number, with halves going to the even neighbour in the default rounding
    // mode: 2.5 gives 2. The integer cast keeps std::to_string from adding six decimals, so 120
    // does not print as 120.000000, and values up to kLargest fit a long long.
    const auto whole = [](double value) { return std::to_string(static_cast<long long>(std::nearbyint(value))); };
    return "score " + whole(end.score) + ", lines " + whole(end.lines) + ", level " + whole(end.level);
}

}  // namespace gz
