/*
 * Runs the screen on which the artist names the sprite file to open or create. filesScreen draws
 * the page, puts a fresh set into state.sheet, lists the sprite files and then collects the name
 * key by key, redrawing the name line on every pass. An accepted name goes into state.fileName and
 * on to loadSpriteFile, whose answer becomes the next screen. The fresh set must be in place
 * before that call, because creating a file writes that set out.
 */
#include "files_screen.h"

#include <string_view>

#include "effects.h"
#include "fileio.h"
#include "instructions.h"
#include "keys.h"
#include "platform/cp437.h"
#include "text.h"
#include "title_block.h"

namespace gz {

namespace {

constexpr std::string_view kPrompt = "Load / make file (not including .GZB extension): ";
// The prompt is 49 characters long and starts at column 1, so the name follows at column 50; a
// prompt of another length needs this changed too.
constexpr int kNameColumn = 50;
constexpr std::size_t kMaxBaseName = 8;
constexpr double kBlinkSeconds = 0.2;
// Each listed name takes a whole number of these columns, five to a line.
constexpr int kListColumnWidth = 16;

void printNames(Screen& screen, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        // The added 1 leaves room for at least one blank after a name: 12 characters take 16
        // columns, but 16 characters take 32.
        const int width = static_cast<int>((name.size() / kListColumnWidth + 1) * kListColumnWidth);
        if (screen.cursorColumn() > 1 && screen.cursorColumn() - 1 + width > kTextColumns) {
            screen.print("", true);
        }
        std::string cell = name;
        if (static_cast<int>(cell.size()) < width && screen.cursorColumn() - 1 + width <= kTextColumns) {
            cell.resize(static_cast<std::size_t>(width), ' ');
        }
        screen.print(cell);
    }
    if (screen.cursorColumn() > 1) {
        screen.print("", true);
    }
}

// The name line of the entry: name, blinking dot, extension. Ending the
// line on row 25 would scroll the screen on every pass, so there it is not
// ended; nothing reads the cursor between passes.
void printNameLine(Screen& screen, int entryRow, const std::string& baseName, char blink) {
    screen.locate(entryRow, kNameColumn);
    // The blank after GZB wipes the last letter of the longer line that stood here before a
    // Backspace.
    screen.print(baseName + blink + "GZB ", entryRow < kTextRows);
}

}  // namespace

bool isNameCharacter(const std::string& key) {
    if (key.size() != 1) {
        return false;
    }
    const unsigned char c = static_cast<unsigned char>(key[0]);
    return c >= 33 && c <= 126 && c != '.' && c != ',' && c != '\\' && c != '/';
}

void printSpriteListing(Platform& platform) {
    Screen& screen = platform.screen();
    Files& files = platform.files();
    screen.locate(10, 1);
    screen.print("Gzorb sprites in the directory of ");
    screen.print(cp437FromUtf8(files.directoryPath()), true);
    auto names = files.list("*.GZB");
    if (!names || names->empty()) {
        screen.print("No files found.", true);
        return;
    }
    // Converted before the widths are worked out, because printNames counts one column per byte
    // and a UTF-8 letter may take several.
    for (std::string& name : *names) {
        name = cp437FromUtf8(name);
    }
    printNames(screen, *names);
    screen.print(standardNumber(static_cast<double>(files.freeBytes())) + "Bytes free", true);
}

DesignerNext filesScreen(DesignerState& state) {
    Platform& platform = state.platform;
    Screen& screen = platform.screen();
    screen.setActivePage(0);
    screen.setVisiblePage(0);
    screen.clear();
    screen.setTextColour(7);
    screen.printAt(25, 20, "P r o g r a m m e d   b y   Z i n t a r");
    drawDesignerTitleBlock(screen);
    centreText(screen, 8, "Initialising...");
    state.sheet = freshSpriteSheet();
    centreText(screen, 8, std::string(20, ' '));
    printSpriteListing(platform);
    screen.setTextColour(15);
    screen.print("", true);
    screen.print(kPrompt);
    const int entryRow = screen.cursorRow();

    std::string baseName;
    char blink = ' ';
    double lastBlink = platform.timer();
    {
        // A keyboard drawn on the screen is up while the name is typed.
        const TypingScope typing(platform);
        for (;;) {
            const double now = platform.timer();
            // Without this the difference would stay negative, as 0.1 - 86399.9 is, and the
            // blinking would stop until the clock caught up with the old time.
            if (now < lastBlink) {
                // Midnight passed: the time of day started again from 0.
                lastBlink = now;
            }
            if (now - lastBlink > kBlinkSeconds) {
                lastBlink = now;
                blink = blink == '.' ? '_' : '.';
            }
            printNameLine(screen, entryRow, baseName, blink);
            const std::string key = readKeyUpper(platform);
            if (key == kKeyEscape) {
                return DesignerNext::End;
            }
            if (key == kKeyEnter) {
                break;
            }
            if (key == kKeyBackspace) {
                if (!baseName.empty()) {
                    baseName.pop_back();
                }
            } else if (key == kKeyF1) {
                showInstructions(platform, 2);
            } else if (isNameCharacter(key) && baseName.size() < kMaxBaseName) {
                baseName += key;
            }
        }
    }

    screen.setTextColour(7);
    screen.locate(entryRow, 1);
    // Ends the line, so that what loadSpriteFile prints starts on a line of its own.
    screen.print(std::string(kPrompt) + baseName + ".GZB ", true);
    if (baseName.empty()) {
        return DesignerNext::End;
    }
    state.fileName = baseName + ".GZB";
    // The flag may still be set when the artist left the editor without saving; the fresh set
    // holds no changes to protect.
    state.editor.unsavedChanges = false;
    return loadSpriteFile(state);
}

}  // namespace gz
