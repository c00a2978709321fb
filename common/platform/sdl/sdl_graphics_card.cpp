/*
 * Asks the X server behind a window whether it offers the DRI3 or DRI2 extension, and answers true
 * on every path where that question cannot be put.
 */
#include "platform/sdl/sdl_graphics_card.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <dlfcn.h>
#endif

namespace gz {

bool mayHaveGraphicsCard(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo checks this version and fails when it is unset, which would make the
    // answer true for every window.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return true;
    }
    // SDL has loaded the X library already; taking its function from there
    // adds no dependency of our own.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr) {
        return true;
    }
    using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
    const auto query = reinterpret_cast<QueryExtension>(dlsym(x11, "XQueryExtension"));
    bool direct = true;
    if (query != nullptr) {
        int opcode = 0;
        int event = 0;
        int error = 0;
        direct = query(info.info.x11.display, "DRI3", &opcode, &event, &error) != 0 ||
                 query(info.info.x11.display, "DRI2", &opcode, &event, &error) != 0;
    }
    // RTLD_NOLOAD still takes a reference on the library, so it is given back here.
    dlclose(x11);
    return direct;
#else
    (void)window;
    return true;
#endif
}

}  // namespace gz
