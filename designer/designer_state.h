// The designer's program-wide state: the sprite set being edited, the
// editor's cursor, colour and mode, the file name and the two overlay
// images. One instance lives in runDesigner for the whole run; a test
// builds a fresh one.
#pragma once

#include <string>

#include "platform/platform.h"
#include "spritefile.h"

namespace gz {

enum class BoxMode { Normal, FilledBox, ClearBox };

struct EditorState {
    int currentColour = 15;  // -1 transparent, 0..15
    int currentSprite = 2;   // 1..10
    int cursorX = 0;         // 0..19
    int cursorY = 0;         // 0..16
    BoxMode mode = BoxMode::Normal;
    int anchorX = 0;  // only read while a box is pending
    int anchorY = 0;
    bool unsavedChanges = false;
};

// Where the designer goes next; screens return it instead of calling each
// other, so ending the program always unwinds to runDesigner.
enum class DesignerNext { FilesScreen, Editor, End };

struct DesignerState {
    explicit DesignerState(Platform& p) : platform(p) {}

    Platform& platform;
    SpriteSheet sheet{};
    EditorState editor;
    std::string fileName;   // the full name, base name + ".GZB"
    Image cursorFrame;      // 11x10, laid by exclusive-or
    Image selectionMarker;  // 20x10, laid by exclusive-or
};

}  // namespace gz
