#include "platform/sdl/sdl_icon.h"

#include "icon.h"

namespace gz {

namespace {

// Window managers scale it to what they show; 64 keeps it sharp in task
// switchers without a large picture.
constexpr int kWindowIconSize = 64;

}  // namespace

void setWindowIcon(SDL_Window* window) {
    std::vector<std::uint8_t> rgba = drawIcon(kWindowIconSize);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), kWindowIconSize, kWindowIconSize, 32,
                                                              kWindowIconSize * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        return;
    }
    // SDL copies the pixels, so the surface and its buffer can go now.
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace gz
