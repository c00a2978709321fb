/*
 * Turns a page of 4-bit colour indices into pixels in a resizable window by one of two paths. With
 * a null renderer_ the processor scales the page into the window surface and hands over changed
 * rectangles; otherwise the page goes into a texture that the renderer stretches. The constructor
 * settles the path once, and present() and capture() branch on it. Both paths place the picture
 * with letterbox(), so the borders agree. The sharp filter adds a step between texture and window,
 * and it can downgrade filter_ for good while drawing.
 */
#include "platform/sdl/sdl_video.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/sdl/sdl_graphics_card.h"
#include "platform/sdl/sdl_icon.h"
#include "platform/sdl/sdl_window_manager.h"

namespace gz {

namespace {

// Room left on the desktop for a title bar and borders.
constexpr int kDecorationWidth = 16;
constexpr int kDecorationHeight = 64;

std::runtime_error sdlError(const std::string& what) { return std::runtime_error(what + ": " + SDL_GetError()); }

// True when the renderer is OpenGL drawn by the processor (a machine without
// a graphics card, a remote or virtual X display). There a renderer's whole
// frame costs many times what scaling only the changed rows does.
bool onSoftwareOpenGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    // Six characters are compared so that the OpenGL ES renderers, whose names also start with
    // "opengl", count too. The driver's name can only be asked while a context is current, so
    // having none means no.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0 ||
        SDL_GL_GetCurrentContext() == nullptr) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    // Looked up at run time, so the program need not link against OpenGL for one call.
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
    if (name == nullptr) {
        return false;
    }
    const std::string rendererName(reinterpret_cast<const char*>(name));
    // Searched as substrings because drivers add details such as versions around the name. A name
    // that matches none of these is taken for real hardware.
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
        if (rendererName.find(software) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// True for a renderer that draws with the processor.
bool drawnByProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    // The flag finds SDL's own software renderer; OpenGL run by the processor does not carry it
    // and needs the second test.
    return (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0) ||
           onSoftwareOpenGl(renderer);
}

}  // namespace

int shownHeightPer640(bool aspect) { return aspect ? 480 : kScreenHeight; }

SDL_Point windowSizeFor(int scale, bool aspect, int usableWidth, int usableHeight) {
    const int height = shownHeightPer640(aspect);
    if (scale >= 1) {
        return {kScreenWidth * scale, height * scale};
    }
    // From here the scale is 0. A 1920x1040 desktop with 480-high pictures leaves 1904x976, which
    // gives min(2, 2) = 2 and a window of 1280x960.
    const int roomWidth = usableWidth - kDecorationWidth;
    const int roomHeight = usableHeight - kDecorationHeight;
    const int whole = std::min(roomWidth / kScreenWidth, roomHeight / height);
    if (whole >= 1) {
        return {kScreenWidth * whole, height * whole};
    }
    // Reached when not even one whole picture fits: 640x480 of desktop leaves 624x416, the fit is
    // min(0.975, 0.867), and the window becomes 555x416. The floor of 0.1 keeps the size positive
    // even when the room is negative.
    const double fit = std::max(
        0.1, std::min(static_cast<double>(roomWidth) / kScreenWidth, static_cast<double>(roomHeight) / height));
    return {static_cast<int>(std::lround(kScreenWidth * fit)), static_cast<int>(std::lround(height * fit))};
}

bool drawsNowhere(const char* driver) {
    const std::string name = driver != nullptr ? driver : "";
    return name == "offscreen" || name == "dummy";
}

int fittingScale(int scale, bool aspect, int usableWidth, int usableHeight) {
    // With 1920x1040 usable and 480-high pictures the largest is 2, so a request for 3 gives 2 and
    // a request for 1 stays 1. The outer max keeps the result at 1 on a desktop too small for any
    // whole picture.
    const int largest = std::max(1, std::min((usableWidth - kDecorationWidth) / kScreenWidth,
                                             (usableHeight - kDecorationHeight) / shownHeightPer640(aspect)));
    return std::min(scale, largest);
}

SDL_Rect letterbox(int outputWidth, int outputHeight, bool aspect) {
    const double height = shownHeightPer640(aspect);
    // The tighter direction decides. An output of 1920x1080 at 4:3 gives min(3, 2.25) = 2.25, so
    // the picture is 1440x1080 and the 480 columns left over split into 240 on either side.
    const double fit = std::min(outputWidth / static_cast<double>(kScreenWidth), outputHeight / height);
    const int w = static_cast<int>(std::lround(kScreenWidth * fit));
    const int h = static_cast<int>(std::lround(height * fit));
    return {(outputWidth - w) / 2, (outputHeight - h) / 2, w, h};
}

SDL_Point sharpMultiples(SDL_Point target, SDL_Point maxTexture) {
    auto multiple = [](int length, int page, int limit) {
        // Division rounded up: a 1440x1080 target takes 3 across (1920) and 4 down (1400). The
        // texture limit then rounds down, so with a limit of 1024 the 3 becomes 1 and the linear
        // step has to enlarge.
        int n = std::max(1, (length + page - 1) / page);
        if (limit > 0) {
            n = std::max(1, std::min(n, limit / page));
        }
        return n;
    };
    return {multiple(target.x, kScreenWidth, maxTexture.x), multiple(target.y, kScreenHeight, maxTexture.y)};
}

SdlVideo::SdlVideo(const PlatformOptions& options) : aspect_(options.aspect), filter_(options.filter) {
    // These bounds stand when neither query succeeds, so the sizing below has a desktop to work
    // with.
    SDL_Rect usable{0, 0, 1024, 768};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        SDL_GetDisplayBounds(0, &usable);
    }
    int scale = options.scale;
    // Scale 0 skips this and is resolved by windowSizeFor(), which does its own fitting.
    if (scale >= 1 && !drawsNowhere(SDL_GetCurrentVideoDriver())) {
        scale = fittingScale(scale, options.aspect, usable.w, usable.h);
        if (scale != options.scale) {
            std::fprintf(stderr, "%s: --scale %d does not fit the %dx%d desktop; using --scale %d\n",
                         options.title.c_str(), options.scale, usable.w, usable.h, scale);
        }
    }
    const SDL_Point size = windowSizeFor(scale, options.aspect, usable.w, usable.h);
    // Sizes stay in the desktop's units; drawing goes to the output's real
    // pixels (SDL_GetRendererOutputSize), which on a high-density display
    // are more.
    // Hidden until it is fullscreen where asked, which takes knowing whether
    // a window manager will make it so.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
    if (window_ == nullptr) {
        throw sdlError("cannot open a window");
    }
    // Asked once, since it needs an existing window, and before setFullscreen(), which picks its
    // method by the answer.
    placesOwnFullscreen_ = !windowManagerMakesFullscreen(window_);
    if (options.fullscreen) {
        setFullscreen(true);
    }
    SDL_ShowWindow(window_);
    setWindowIcon(window_);
    // Half the smallest whole size: the text stays readable.
    SDL_SetWindowMinimumSize(window_, kScreenWidth / 2, shownHeightPer640(options.aspect) / 2);
    // No SDL_RENDERER_PRESENTVSYNC: presenting must never hold up the
    // program, whose loop passes are its clock.
    const bool rendererNamed = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    // Without a graphics card any renderer would be drawn by the processor
    // and rejected below; not trying one keeps its OpenGL stack (tens of
    // megabytes and a thread per core) out of the process.
    if (rendererNamed || mayHaveGraphicsCard(window_)) {
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
    }
    // A renderer named through the hint is kept even if the processor draws it; only SDL's own
    // choice is turned down. It has to be destroyed before the window surface is requested, as SDL
    // does not allow both on one window.
    if (renderer_ != nullptr && !rendererNamed && drawnByProcessor(renderer_)) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (renderer_ == nullptr) {
        // The processor draws either way: scaling only what changed, straight
        // into the window, costs a fraction of a renderer's whole frames.
        // Without this hint SDL would show that surface through OpenGL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_GetWindowSurface(window_) == nullptr) {
            // A video driver with no window surface of its own: let a
            // renderer draw after all.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, nullptr);
            // Whatever renderer SDL offers is accepted here, drawn by the processor or not,
            // because no other way to draw is left.
            renderer_ = SDL_CreateRenderer(window_, -1, 0);
            if (renderer_ == nullptr) {
                SDL_DestroyWindow(window_);
                throw sdlError("cannot draw into the window");
            }
        }
    }
    // The destructor does not run for an object whose constructor throws, so what has been made is
    // released by hand.
    if (renderer_ != nullptr && !makePageTexture()) {
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        throw sdlError("cannot make the picture texture");
    }
}

bool SdlVideo::makePageTexture() {
    // Streaming access is what lets draw() lock the texture and write every page into it.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                 kScreenHeight);
    if (texture_ == nullptr) {
        return false;
    }
    // The sharp filter gets nearest as well: its first step must copy hard-edged pixels, and its
    // fallback draws this texture directly.
    SDL_SetTextureScaleMode(texture_, filter_ == ScaleFilter::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_RendererInfo info;
    // If the query fails, maxTexture_ stays at 0, which sharpMultiples() reads as no limit.
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        maxTexture_ = {info.max_texture_width, info.max_texture_height};
    }
    return true;
}

SdlVideo::~SdlVideo() {
    // Textures go before their renderer, because destroying a renderer frees its textures too, and
    // the window goes last. The window surface belongs to the window and is not freed separately.
    if (renderer_ != nullptr) {
        if (multiplied_ != nullptr) {
            SDL_DestroyTexture(multiplied_);
        }
        SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }
    SDL_DestroyWindow(window_);
}

void SdlVideo::present(const Page& page, bool wholeWindow) {
    if (renderer_ == nullptr) {
        handedOver_ = drawOnSurface(page, wholeWindow);
        // An unchanged page yields no rectangles and costs the window system nothing.
        if (!handedOver_.empty()) {
            SDL_UpdateWindowSurfaceRects(window_, handedOver_.data(), static_cast<int>(handedOver_.size()));
        }
        return;
    }
    draw(page);
    SDL_RenderPresent(renderer_);
}

std::vector<SDL_Rect> SdlVideo::drawOnSurface(const Page& page, bool wholeWindow) {
    // Fetched anew on each call, because a resize invalidates the surface SDL returned earlier.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) {
        return {};
    }
    const SDL_Rect target = letterbox(surface->w, surface->h, aspect_);
    // The picture's place follows from the surface's size alone.
    if (!scaler_ || surface != scaledFor_ || surface->w != scaledForSize_.x || surface->h != scaledForSize_.y) {
        // A new scaler has drawn nothing yet and the borders may have moved, so the whole window
        // is redrawn with it.
        scaler_ = std::make_unique<PictureScaler>(target.w, target.h, filter_);
        scaledFor_ = surface;
        scaledForSize_ = {surface->w, surface->h};
        wholeWindow = true;
    }
    if (wholeWindow) {
        // The black fill below wipes the picture along with the borders, so rows skipped as
        // unchanged would stay black if the scaler still remembered them.
        scaler_->forget();
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return {};
    }
    if (wholeWindow) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    }
    // The scaler writes ARGB8888, which is the window's own layout on
    // ordinary 24- and 32-bit displays.
    const Uint32 format = surface->format->format;
    // RGB888 has the same 32-bit layout with the top byte unused, so the scaler can write it
    // directly at 4 bytes a pixel.
    const bool direct = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
    std::vector<RowRun> runs;
    if (direct) {
        auto* origin = static_cast<std::uint8_t*>(surface->pixels) + target.y * surface->pitch + target.x * 4;
        runs = scaler_->draw(page, reinterpret_cast<std::uint32_t*>(origin), surface->pitch);
    } else {
        // Staging holds the picture without borders, so reads from it leave out the target.x and
        // target.y that writes to the surface add.
        staging_.resize(static_cast<std::size_t>(target.w) * target.h);
        const int stagingPitch = target.w * 4;
        runs = scaler_->draw(page, staging_.data(), stagingPitch);
        // Run i and columns()[i] describe the same rows, with both ends exclusive: rows 10 to 20
        // and columns 100 to 200 convert a block 100 wide and 10 high.
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const RowRun& run = runs[i];
            const ColumnSpan& columns = scaler_->columns()[i];
            if (columns.left >= columns.right) {
                continue;
            }
            auto* to = static_cast<std::uint8_t*>(surface->pixels) + (target.y + run.first) * surface->pitch +
                       (target.x + columns.left) * surface->format->BytesPerPixel;
            SDL_ConvertPixels(columns.right - columns.left, run.end - run.first, SDL_PIXELFORMAT_ARGB8888,
                              staging_.data() + static_cast<std::size_t>(run.first) * target.w + columns.left,
                              stagingPitch, format, to, surface->pitch);
        }
    }
    // Unlocked before returning, since present() next passes the surface to the window system.
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    if (wholeWindow) {
        // The borders were filled too, so the rectangle covers the surface and not just the
        // picture.
        return {SDL_Rect{0, 0, surface->w, surface->h}};
    }
    // Only the changed columns are handed over: the window system copies
    // no more than a window moving in the middle of a still picture.
    std::vector<SDL_Rect> rects;
    rects.reserve(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const ColumnSpan& columns = scaler_->columns()[i];
        if (columns.left < columns.right) {
            rects.push_back({target.x + columns.left, target.y + runs[i].first, columns.right - columns.left,
                             runs[i].end - runs[i].first});
        }
    }
    return rects;
}

Frame SdlVideo::capture(const Page& page) {
    Frame frame;
    if (renderer_ == nullptr) {
        // Redrawn in full, so the frame holds the borders and every row whatever was drawn before.
        drawOnSurface(page, true);
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface == nullptr) {
            throw sdlError("cannot read the frame back");
        }
        frame.width = surface->w;
        frame.height = surface->h;
        frame.pixels.resize(static_cast<std::size_t>(frame.width) * frame.height);
        if (SDL_ConvertPixels(frame.width, frame.height, surface->format->format, surface->pixels, surface->pitch,
                              SDL_PIXELFORMAT_ARGB8888, frame.pixels.data(), frame.width * 4) != 0) {
            throw sdlError("cannot read the frame back");
        }
        return frame;
    }
    draw(page);
    SDL_GetRendererOutputSize(renderer_, &frame.width, &frame.height);
    frame.pixels.resize(static_cast<std::size_t>(frame.width) * frame.height);
    // Read before any SDL_RenderPresent(), after which the back buffer's contents are undefined.
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, frame.pixels.data(), frame.width * 4) != 0) {
        throw sdlError("cannot read the frame back");
    }
    return frame;
}

SDL_Texture* SdlVideo::sharpened(const SDL_Rect& target) {
    const SDL_Point n = sharpMultiples({target.w, target.h}, maxTexture_);
    // With square pixels, a 1280x700 target is exactly 2 by 2 pages, and the nearest-scaled page
    // texture already fits it without blending.
    if (kScreenWidth * n.x == target.w && kScreenHeight * n.y == target.h) {
        return nullptr;
    }
    const SDL_Point size{kScreenWidth * n.x, kScreenHeight * n.y};
    // The texture is kept between frames and remade only when the multiples change; its contents
    // are redrawn on every call.
    if (multiplied_ == nullptr || size.x != multipliedSize_.x || size.y != multipliedSize_.y) {
        if (multiplied_ != nullptr) {
            SDL_DestroyTexture(multiplied_);
        }
        multiplied_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, size.x, size.y);
        multipliedSize_ = size;
        if (multiplied_ == nullptr) {
            // No render targets here (or no memory for one): stay sharp,
            // if unevenly, rather than blur.
            filter_ = ScaleFilter::Nearest;
            return nullptr;
        }
        SDL_SetTextureScaleMode(multiplied_, SDL_ScaleModeLinear);
    }
    // Dropping to nearest also stops later frames from trying again, since draw() calls this only
    // for the sharp filter.
    if (SDL_SetRenderTarget(renderer_, multiplied_) != 0) {
        filter_ = ScaleFilter::Nearest;
        return nullptr;
    }
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    // Drawing must return to the window here, or the clear and copy in draw() would land in this
    // texture.
    SDL_SetRenderTarget(renderer_, nullptr);
    return multiplied_;
}

void SdlVideo::draw(const Page& page) {
    void* pixels = nullptr;
    int pitch = 0;
    // If the lock fails, the texture keeps the previous page and that is drawn again.
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
        const std::array<std::uint32_t, 16> colours = argbPalette();
        for (int y = 0; y < kScreenHeight; ++y) {
            // The pitch is in bytes and may exceed the width times 4, so each row is addressed
            // through it.
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
            const std::uint8_t* source = page.data() + y * kScreenWidth;
            for (int x = 0; x < kScreenWidth; ++x) {
                // The mask keeps any byte within the 16 palette entries.
                row[x] = colours[source[x] & 15];
            }
        }
        SDL_UnlockTexture(texture_);
    }
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const SDL_Rect target = letterbox(width, height, aspect_);
    // Done before the clear, because it switches the render target while it works.
    SDL_Texture* picture = filter_ == ScaleFilter::Sharp ? sharpened(target) : nullptr;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, picture != nullptr ? picture : texture_, nullptr, &target);
}

bool SdlVideo::fullscreen() const {
    // SDL's flag knows nothing of a window this class placed over the display itself, so both are
    // checked.
    return placedFullscreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlVideo::toggleFullscreen() { setFullscreen(!fullscreen()); }

void SdlVideo::setFullscreen(bool on) {
    if (!placesOwnFullscreen_) {
        // The desktop variant keeps the display's current mode and lets the picture be letterboxed
        // into it.
        SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    } else if (on != placedFullscreen_) {
        // With nobody to ask, the window covers the display itself, and
        // gets its own place and size back after.
        if (on) {
            // Saved before anything moves. The check above skips a repeated request, which would
            // otherwise save the display's size as the windowed one.
            SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
            SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
            SDL_Rect display{0, 0, windowed_.w, windowed_.h};
            // The index is negative on failure, in which case the first display is used. If its
            // bounds are unknown too, the window keeps its size and moves to 0,0.
            SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display);
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, display.x, display.y);
            SDL_SetWindowSize(window_, display.w, display.h);
        } else {
            SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
            SDL_SetWindowBordered(window_, SDL_TRUE);
        }
        placedFullscreen_ = on;
    }
    SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
}

double SdlVideo::refreshSeconds() const {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    // SDL reports a rate of 0 when it is unspecified, which must not reach the division. A 75 Hz
    // display gives about 0.0133 seconds.
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        return 1.0 / mode.refresh_rate;
    }
    return 1.0 / 60;
}

SDL_Point SdlVideo::clientSize() const {
    SDL_Point size{0, 0};
    // Measured in desktop units, which on a high-density display are fewer than the pixels drawn.
    SDL_GetWindowSize(window_, &size.x, &size.y);
    return size;
}

}  // namespace gz
