// A host key event pushed into SDL's queue, as the window system sends it;
// the window backend reads it at its next poll. Safe from any thread.
#pragma once

#include <SDL.h>

namespace gz {

inline void pushHostKey(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    SDL_PushEvent(&e);
}

}  // namespace gz
