// The window's icon: the same picture as the installed icons.
#pragma once

#include <SDL.h>

namespace gz {

// Sets the programs' icon on `window`. Does nothing when SDL cannot make
// the picture: a window without an icon still works.
void setWindowIcon(SDL_Window* window);

}  // namespace gz
