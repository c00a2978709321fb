// Whether anything will make a window fullscreen when the program asks.
#pragma once

#include <SDL.h>

namespace gz {

// False for a window on an X server that runs no window manager (a bare
// X server, a kiosk, a test's Xvfb): there nobody honours a fullscreen
// request, so the window keeps its size while SDL draws for the whole
// screen, and the picture comes out cropped. True everywhere else.
bool windowManagerMakesFullscreen(SDL_Window* window);

}  // namespace gz
