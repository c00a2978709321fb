// The window that shows the visible page: sized for the pixel aspect of a
// 4:3 monitor (or square pixels), scaled by the chosen filter, letterboxed
// in any other window shape or in fullscreen, drawn at the display's own
// resolution on high-density displays.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/backend.h"
#include "platform/picture_scaler.h"
#include "platform/screen.h"

namespace gz {

// Height of the shown picture per 640 pixels of width: 480 by default,
// because 640x350 filled a 4:3 screen; 350 with square pixels.
int shownHeightPer640(bool aspect);

// Client size of the window: `scale` times 640 wide (scale >= 1), or with
// scale 0 the largest whole multiple that fits the usable desktop with room
// for window decorations (shrunk to fit when even one does not).
SDL_Point windowSizeFor(int scale, bool aspect, int usableWidth, int usableHeight);

// True for SDL's video drivers that show nothing (offscreen, dummy).
bool drawsNowhere(const char* driver);

// `scale` (>= 1) when a window that size fits the usable desktop with room
// for decorations, else the largest whole scale that does (at least 1).
int fittingScale(int scale, bool aspect, int usableWidth, int usableHeight);

// The largest rectangle of the picture's shape centred in an output of the
// given size.
SDL_Rect letterbox(int outputWidth, int outputHeight, bool aspect);

// The whole multiples of the page's width and height that the sharp filter
// draws nearest-neighbour before scaling linearly to `target`: the smallest
// that cover it, so the linear step only shrinks and an edge between two
// pixels blends over at most one pixel of the output. Never more than
// `maxTexture` pixels in either direction (0: no limit).
SDL_Point sharpMultiples(SDL_Point target, SDL_Point maxTexture);

// One frame as drawn, ARGB8888, row by row.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

class SdlVideo {
public:
    // Opens the window titled options.title. SDL video must be initialised.
    // A --scale too large for the desktop is reduced to fit, with one line
    // on stderr; a driver that shows nothing has no desktop to fit.
    // Throws std::runtime_error when the window or renderer cannot be made.
    explicit SdlVideo(const PlatformOptions& options);
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

    // Converts the page to the palette's colours and shows it: all of the
    // window when `wholeWindow` (it was resized or uncovered), else what
    // changed. Never waits for the display's refresh.
    void present(const Page& page, bool wholeWindow);
    // The page the window surface shows, where this program scales it (null
    // before it is first drawn and where a renderer draws).
    const std::uint8_t* shownPage() const { return scaler_ ? scaler_->drawn() : nullptr; }
    void toggleFullscreen();
    void setFullscreen(bool on);
    bool fullscreen() const;
    // Time between display refreshes (60 Hz when the display does not say).
    double refreshSeconds() const;
    SDL_Point clientSize() const;

    // ---- Host side, for tests -------------------------------------------
    // Draws the page exactly as present() would and reads back the
    // renderer's output instead of showing it.
    Frame capture(const Page& page);
    SDL_Window* window() const { return window_; }
    // The rectangles of the window surface the last present() handed to
    // the window system: all it shows anew.
    const std::vector<SDL_Rect>& handedOver() const { return handedOver_; }
    // True when the picture is scaled by this program straight into the
    // window (no graphics card to do it), false when a renderer draws it.
    bool drawsOnWindowSurface() const { return renderer_ == nullptr; }

private:
    // The renderer's texture of the page; false when it cannot be made.
    bool makePageTexture();
    void draw(const Page& page);
    // Scales what changed into the window surface (all of it when
    // `wholeWindow`) and returns the rectangles whose pixels changed, or
    // none when there is no surface to draw on.
    std::vector<SDL_Rect> drawOnSurface(const Page& page, bool wholeWindow);
    // The page at whole multiples for the sharp filter, or null when the
    // page texture itself is to be drawn (a whole-multiple target needs no
    // second step; a renderer without render targets gets nearest).
    SDL_Texture* sharpened(const SDL_Rect& target);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;  // null: drawn on the window surface
    std::unique_ptr<PictureScaler> scaler_;
    SDL_Surface* scaledFor_ = nullptr;  // the surface scaler_ last drew on
    SDL_Point scaledForSize_{0, 0};
    // The picture for a window surface whose pixels are not 32-bit RGB.
    std::vector<std::uint32_t> staging_;
    std::vector<SDL_Rect> handedOver_;
    SDL_Texture* texture_ = nullptr;
    SDL_Texture* multiplied_ = nullptr;  // the sharp filter's whole-multiple page
    SDL_Point multipliedSize_{0, 0};
    SDL_Point maxTexture_{0, 0};
    bool aspect_;
    ScaleFilter filter_;
    // No window manager makes the window fullscreen: it is placed over the
    // display by this program (placedFullscreen_), windowed_ kept for after.
    bool placesOwnFullscreen_ = false;
    bool placedFullscreen_ = false;
    SDL_Rect windowed_{0, 0, 0, 0};
};

}  // namespace gz
