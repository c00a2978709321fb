// Whether a window's display may have a graphics card behind it, asked of
// the window system without loading any OpenGL.
#pragma once

#include <SDL.h>

namespace gz {

// False when every OpenGL the window could get would be drawn by the
// processor: an X display that offers no direct rendering (neither DRI3
// nor DRI2), as Xvfb, a remote X display over the network and many virtual
// machines' displays do. True where it cannot tell (other window systems),
// so a renderer is still tried there.
bool mayHaveGraphicsCard(SDL_Window* window);

}  // namespace gz
