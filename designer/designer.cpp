/*
 * Prepares the editing state, then runs the files screen and the editor, each naming what follows
 * it, until one returns End.
 */
#include "designer.h"

#include "editor.h"
#include "editor_view.h"
#include "files_screen.h"

namespace gz {

void startDesigner(DesignerState& state) {
    state.sheet = SpriteSheet{};
    // The mode comes first because buildOverlays draws and captures on this screen.
    state.platform.screen().setMode(VideoMode::Graphics);
    buildOverlays(state);
}

void runDesigner(Platform& platform) {
    DesignerState state(platform);
    startDesigner(state);
    DesignerNext next = DesignerNext::FilesScreen;
    while (next != DesignerNext::End) {
        next = next == DesignerNext::Editor ? enterEditor(state) : filesScreen(state);
    }
}

}  // namespace gz
