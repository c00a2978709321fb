// Key map files: what a file binds, what makes one refused (the line and
// the reason), and the file a setup writes reading back as it was made.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "platform/headless/headless.h"
#include "platform/host_path.h"
#include "platform/key_choices.h"
#include "platform/key_map.h"
#include "platform/key_map_store.h"
#include "temp_dir.h"

namespace gz {
namespace {

KeyMapFile parsed(const std::string& text) {
    auto result = parseKeyMapFile(text);
    if (const auto* refused = std::get_if<KeyMapRefusal>(&result)) {
        ADD_FAILURE() << "refused, line " << refused->line << ": " << refused->reason;
        return {};
    }
    return std::get<KeyMapFile>(result);
}

const HostKey& hostKey(std::string_view code) { return *hostKeyByCode(code); }
std::string_view keyName(const PcKey* key) { return key != nullptr ? key->name : "(own)"; }

TEST(KeyMapFile, BindsHostKeysAndControllerInputsPerProgram) {
    const KeyMapFile file = parsed(
        "# made by hand\r\n"
        "[gzorb]\r\n"
        "  keya =  left   # names in any case\r\n"
        "Backslash = P\r\n"
        "PadStart = Escape\r\n"
        "JoyButton3 = Enter\r\n"
        "JoyAxis1- = Up\r\n"
        "KeyA = Left\r\n"
        "\r\n"
        "[ gzorbd ]\r\n"
        "KeyA = Space\r\n");
    const KeyMap game = file.mapOf("gzorb");
    EXPECT_EQ(keyName(game.keyOf(hostKey("KeyA"))), "Left");
    EXPECT_EQ(keyName(game.keyOf(hostKey("KeyB"))), "(own)");
    // The ISO keyboard's key beside Enter is named as the US one's.
    EXPECT_EQ(keyName(game.keyOf(*hostKeyByUsage(49))), "P");
    EXPECT_EQ(keyName(game.keyOf(*hostKeyByUsage(50))), "P");
    EXPECT_EQ(keyName(game.keyOf(*padInputByName("PadStart"))), "Escape");
    // A standard control the map leaves alone keeps its own key; a
    // controller without the layout has none until bound.
    EXPECT_EQ(keyName(game.keyOf(*padInputByName("PadA"))), "Enter");
    EXPECT_EQ(keyName(game.keyOf(*padInputByName("PadGuide"))), "(own)");
    EXPECT_EQ(keyName(game.keyOf(*padInputByName("JoyButton3"))), "Enter");
    EXPECT_EQ(keyName(game.keyOf(*padInputByName("JoyButton4"))), "(own)");
    EXPECT_EQ(keyName(game.keyOf(*padInputByName("JoyAxis1-"))), "Up");
    EXPECT_EQ(keyName(file.mapOf("gzorbd").keyOf(hostKey("KeyA"))), "Space");
    EXPECT_TRUE(file.mapOf("nobody").empty());

    // Written out, it reads back the same, in the canonical spelling.
    const std::string text = keyMapFileText(file);
    EXPECT_NE(text.find("[gzorb]\nKeyA = Left\nBackslash = P\nPadStart = Escape\nJoyButton3 = Enter\n"
                        "JoyAxis1- = Up\n\n[gzorbd]\nKeyA = Space\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(parsed(text).sections, file.sections);
}

TEST(KeyMapFile, RefusedWithTheLineAndTheReason) {
    struct Case {
        const char* text;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"[gzorb]\nKeyA = Left\n# two\nKeyA = Right\n", 4,
         "KeyA stands for Left on line 2 already, not also for Right"},
        {"[gzorb]\nKeyAA = Left\n", 2, "unknown key 'KeyAA'"},
        {"[gzorb]\nPadZ = Left\n", 2, "unknown key 'PadZ'"},
        {"[gzorb]\nJoyButton64 = Left\n", 2, "unknown key 'JoyButton64'"},
        {"[gzorb]\nKeyA = Lft\n", 2, "unknown PC key 'Lft'"},
        {"[gzorb]\nF12 = P\n", 2, "F12 is the window's own key (screenshot) and cannot be mapped"},
        {"KeyA = Left\n[gzorb]\n", 1, "a binding before the first [gzorb] or [gzorbd]"},
        {"[gzorb]\n[tetris]\n", 2, "not a section of gzorb or gzorbd: '[tetris]'"},
        {"[gzorb]\n[gzorbd]\n[gzorb]\n", 3, "[gzorb] again (first on line 1)"},
        {"[gzorb]\nKeyA Left\n", 2, "not INPUT = KEY, a [section] or a # comment: 'KeyA Left'"},
        // Damaged: bytes that are no text, a line cut short.
        {"[gzorb]\nKeyA = Left\n\x01\x02\x03", 3, "not text (a control character, byte 1)"},
        {"[gzorb]\nKeyA = Le", 2, "unknown PC key 'Le'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = parseKeyMapFile(c.text);
        ASSERT_TRUE(std::holds_alternative<KeyMapRefusal>(result));
        EXPECT_EQ(std::get<KeyMapRefusal>(result).line, c.line);
        EXPECT_EQ(std::get<KeyMapRefusal>(result).reason, c.reason);
    }
}

// A run's map is read once, at start: a refused file is told on stderr
// with its whole path and the usual keys are used, never a part of it.
TEST(KeyMapStore, ARefusedFileIsToldAndNothingOfItIsUsed) {
    const test::TempDir dir;
    test::writeFileBytes(dir.path() + "/GZKEYS.TXT", Bytes{'[', 'g', 'z', 'o', 'r', 'b', ']', '\n', 'K', 'e',
                                                           'y', 'A', ' ', '=', ' ', 'U', 'p', '\n', 'X', '\n'});
    HeadlessPlatform platform(HeadlessHost::Config{.directory = dir.path()});
    const KeyMapStore store(platform.files(), "");
    testing::internal::CaptureStderr();
    useKeyMapFile(platform, store, "gzorb");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gzorb: key map " + utf8Of(hostPath(dir.path()) / "GZKEYS.TXT") +
                  " refused, line 3: not INPUT = KEY, a [section] or a # comment: 'X' (the usual keys are used)\n");
    EXPECT_FALSE(platform.failed());

    struct Case {
        std::string path;
        Bytes content;
        std::string refusal;
    };
    const std::string longer = dir.path() + "/LONG.TXT";
    const Case cases[] = {
        {dir.path() + "/NONE.TXT", {}, "key map " + dir.path() + "/NONE.TXT refused: no such file"},
        {longer, Bytes(kLongestKeyMapBytes + 1, '#'),
         "key map " + longer + " refused: longer than 65536 bytes, the most a key map has"},
    };
    for (const Case& c : cases) {
        if (!c.content.empty()) {
            test::writeFileBytes(c.path, c.content);
        }
        EXPECT_EQ(KeyMapStore(platform.files(), c.path).load().refusal, c.refusal);
    }
    // No file in the folder in use is no map, and nothing to tell.
    const test::TempDir empty;
    HeadlessPlatform fresh(HeadlessHost::Config{.directory = empty.path()});
    EXPECT_EQ(KeyMapStore(fresh.files(), "").load().refusal, "");
}

TEST(KeyChoices, AKeyChosenTakesItsInputFromWhereItWasAndKeepsTheOtherKinds) {
    KeyChoices choices("gzorb", {{"PadX", "Left"}, {"KeyZ", "Left"}});
    const PcKey& left = *pcKeyByName("Left");
    const PcKey& pause = *pcKeyByName("P");
    std::string note;
    // A keyboard key for Left replaces Z, the map's earlier keyboard key for
    // it; the pad's X stays, and the arrow, which the map leaves alone.
    EXPECT_EQ(choices.choose("keyp", left, note), "");
    EXPECT_EQ(note, "KeyP no longer types PAUSE");
    EXPECT_EQ(choices.bindings(), (std::vector<KeyBinding>{{"PadX", "Left"}, {"KeyP", "Left"}}));
    EXPECT_EQ(choices.inputsOf(left),
              (std::vector<std::string>{"KeyP", "ArrowLeft", "PadX", "PadDpadLeft", "PadLeftStickLeft"}));
    EXPECT_EQ(choices.inputsOf(pause), (std::vector<std::string>{"PadStart"}));
    // What this setup chose is not taken again; going back to its key frees
    // it.
    EXPECT_EQ(choices.choose("KeyP", pause, note), "KeyP is chosen for MOVE LEFT already");
    choices.reopen(left);
    note.clear();
    // Its own key back: no line needed.
    EXPECT_EQ(choices.choose("KeyP", pause, note), "");
    EXPECT_EQ(note, "KeyP no longer types MOVE LEFT");
    EXPECT_EQ(choices.bindings(), (std::vector<KeyBinding>{{"PadX", "Left"}}));
    EXPECT_EQ(choices.choose("F11", pause, note), "F11 is the window's own key (fullscreen) and cannot be mapped");
    EXPECT_EQ(choices.choose("MetaLeft", pause, note), "unknown key 'MetaLeft'");
    choices.reset(&left);
    EXPECT_TRUE(choices.bindings().empty());
}

}  // namespace
}  // namespace gz
