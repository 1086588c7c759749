// The display as an SDL2 window: 320x200 shown at 4:3 (960x720 at first),
// resizable, letterboxed, nearest-neighbour.  F11 toggles full screen.
// Presentation is paced to the display's refresh by vsync where the renderer
// offers it, and never faster than 70 frames per second: the retrace wait
// sleeps until the next 1/70 s tick, so no core is kept busy.
#include <SDL.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <unistd.h>

#include "display/screen.h"
#include "image/picture_io.h"
#include "platform/errors.h"

namespace display {
namespace {

SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
SDL_Texture* Picture = nullptr;
uint32_t Colors[256];          // ARGB, for the renderer's texture
uint32_t SurfaceColors[256];   // the same in the window surface's format
bool ColorsSet = false;        // Colors hold the conversion of Current
Palette Current{};
uint8_t LastFrame[FrameBytes];
WindowStop Stop = WindowStop::None;

using Clock = std::chrono::steady_clock;
constexpr auto Tick = std::chrono::nanoseconds(1000000000 / 70);
Clock::time_point NextTick{};
Clock::time_point TitleUntil{};
bool TitleChanged = false;

const char* Title = "shpview";

// Two ways to the screen.  With a GPU (a DRM render node exists) an SDL
// renderer scales the picture and presents with vsync.  Without one, GL
// would be a software rasterizer that costs a core and tens of megabytes,
// so the picture is scaled here straight into the window's own surface
// (shared memory under X) and paced by the 1/70 s tick alone.
bool UseSurface = false;
SDL_Surface* Surface = nullptr;     // the window surface, re-fetched after a resize
std::vector<int> SourceColumn;      // destination column -> source column
int FitX = 0, FitY = 0, FitW = 0, FitH = 0;

bool HaveRenderNode() {
    for (int i = 128; i < 136; ++i) {
        std::string node = "/dev/dri/renderD" + std::to_string(i);
        if (::access(node.c_str(), F_OK) == 0) return true;
    }
    return false;
}

void MapSurfaceColors() {
    if (!Surface) return;
    for (int i = 0; i < 256; ++i)
        SurfaceColors[i] =
            SDL_MapRGB(Surface->format, uint8_t(Colors[i] >> 16), uint8_t(Colors[i] >> 8), uint8_t(Colors[i]));
}

void FitSurface() {
    Surface = SDL_GetWindowSurface(Window);
    if (!Surface) return;
    int w = Surface->w, h = Surface->h;
    // The largest 4:3 rectangle, centred.
    FitW = w;
    FitH = w * 3 / 4;
    if (FitH > h) {
        FitH = h;
        FitW = h * 4 / 3;
    }
    FitX = (w - FitW) / 2;
    FitY = (h - FitH) / 2;
    SourceColumn.resize(size_t(FitW > 0 ? FitW : 0));
    for (int x = 0; x < FitW; ++x) SourceColumn[size_t(x)] = x * ScreenWidth / FitW;
    SDL_FillRect(Surface, nullptr, SDL_MapRGB(Surface->format, 0, 0, 0));
    MapSurfaceColors();
}

void PresentToSurface() {
    if (!Surface) FitSurface();
    if (!Surface || Surface->format->BytesPerPixel != 4 || FitW <= 0 || FitH <= 0) return;
    if (SDL_MUSTLOCK(Surface)) SDL_LockSurface(Surface);
    uint8_t* base = static_cast<uint8_t*>(Surface->pixels);
    int lastSource = -1;
    uint32_t* lastRow = nullptr;
    for (int y = 0; y < FitH; ++y) {
        int sy = y * ScreenHeight / FitH;
        uint32_t* row = reinterpret_cast<uint32_t*>(base + size_t(FitY + y) * Surface->pitch) + FitX;
        if (sy == lastSource) {
            std::memcpy(row, lastRow, size_t(FitW) * 4);
            continue;
        }
        const uint8_t* src = LastFrame + sy * ScreenWidth;
        for (int x = 0; x < FitW; ++x) row[x] = SurfaceColors[src[SourceColumn[size_t(x)]]];
        lastSource = sy;
        lastRow = row;
    }
    if (SDL_MUSTLOCK(Surface)) SDL_UnlockSurface(Surface);
    SDL_UpdateWindowSurface(Window);
}

void Present() {
    if (!Window) return;
    if (UseSurface) {
        PresentToSurface();
        return;
    }
    if (!Renderer) return;
    void* pixels;
    int pitch;
    if (SDL_LockTexture(Picture, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < ScreenHeight; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
            const uint8_t* src = LastFrame + y * ScreenWidth;
            for (int x = 0; x < ScreenWidth; ++x) row[x] = Colors[src[x]];
        }
        SDL_UnlockTexture(Picture);
    }
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    SDL_RenderCopy(Renderer, Picture, nullptr, nullptr);
    SDL_RenderPresent(Renderer);
}

bool IsModifier(SDL_Keycode k) {
    switch (k) {
        case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL:
        case SDLK_LALT: case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI:
        case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK: case SDLK_MODE:
            return true;
        default:
            return false;
    }
}

void SetTitle(const char* text) {
    if (Window) SDL_SetWindowTitle(Window, text);
}

void TakeScreenshot() {
    std::string name = image::SaveScreenshot(LastFrame, Current);
    if (name.empty()) {
        SetTitle("shpview - screenshot failed");
    } else {
        std::string t = "shpview - saved " + name;
        SetTitle(t.c_str());
    }
    TitleUntil = Clock::now() + std::chrono::seconds(2);
    TitleChanged = true;
}

void HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            Stop = WindowStop::Closed;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) Stop = WindowStop::Closed;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Surface = nullptr;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Present();
            break;
        case SDL_KEYDOWN: {
            SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_F11) {
                if (!e.key.repeat) {
                    bool full = SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                    SDL_SetWindowFullscreen(Window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                }
            } else if (k == SDLK_F12) {
                if (!e.key.repeat) TakeScreenshot();
            } else if (!IsModifier(k) && Stop == WindowStop::None) {
                Stop = (k == SDLK_RETURN || k == SDLK_KP_ENTER) ? WindowStop::Enter : WindowStop::OtherKey;
            }
            break;
        }
        default:
            break;
    }
}

void PumpEvents() {
    if (!Window) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    if (TitleChanged && Clock::now() >= TitleUntil) {
        SetTitle(Title);
        TitleChanged = false;
    }
}

}  // namespace

void SetGraphicsMode() {
    if (Window) return;
    const char* driver = SDL_getenv("SDL_RENDER_DRIVER");
    UseSurface = !HaveRenderNode() || (driver && SDL_strcasecmp(driver, "software") == 0);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (UseSurface) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        plat::RaiseFatal(1, std::string("shpview: cannot open a window: ") + SDL_GetError(), false);
    Window = SDL_CreateWindow(Title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720, SDL_WINDOW_RESIZABLE);
    if (Window && !UseSurface) {
        Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (Renderer) {
            SDL_RenderSetLogicalSize(Renderer, 320, 240);
            Picture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, ScreenWidth,
                                        ScreenHeight);
        }
        if (!Picture) {
            if (Renderer) SDL_DestroyRenderer(Renderer);
            Renderer = nullptr;
            UseSurface = true;
        }
    }
    if (Window && UseSurface) FitSurface();
    if (!Window || (UseSurface ? !Surface : !Picture)) {
        std::string why = SDL_GetError();
        SetTextMode();
        plat::RaiseFatal(1, "shpview: cannot open a window: " + why, false);
    }
    std::memset(LastFrame, 0, sizeof LastFrame);
    std::memset(Colors, 0, sizeof Colors);
    std::memset(SurfaceColors, 0, sizeof SurfaceColors);
    ColorsSet = false;
    Stop = WindowStop::None;
    NextTick = Clock::now();
    Present();
}

void SetTextMode() {
    if (Picture) SDL_DestroyTexture(Picture);
    if (Renderer) SDL_DestroyRenderer(Renderer);
    if (Window) SDL_DestroyWindow(Window);
    Picture = nullptr;
    Renderer = nullptr;
    Window = nullptr;
    Surface = nullptr;
    SDL_Quit();
}

void UploadPalette(const Palette& palette) {
    // The driver uploads the same palette every frame; convert it only
    // when it changes.
    if (ColorsSet && palette == Current) return;
    Current = palette;
    for (int i = 0; i < 256; ++i)
        Colors[i] = 0xFF000000u | uint32_t(ShownComponent(palette[i * 3])) << 16 |
                    uint32_t(ShownComponent(palette[i * 3 + 1])) << 8 | ShownComponent(palette[i * 3 + 2]);
    MapSurfaceColors();
    ColorsSet = true;
}

void WaitVerticalRetrace() {
    auto now = Clock::now();
    if (NextTick > now) std::this_thread::sleep_until(NextTick);
    now = Clock::now();
    NextTick = (NextTick + Tick > now) ? NextTick + Tick : now + Tick;
}

void ShowFrame(const uint8_t* buffer) {
    std::memcpy(LastFrame, buffer, FrameBytes);
    Present();
    PumpEvents();
}

WindowStop PollWindowStop() {
    PumpEvents();
    return Stop;
}

void ClearWindowStop() { Stop = WindowStop::None; }

void WaitForEnter(bool (*lineReady)()) {
    if (!Window) return;
    SetTitle("shpview - press Enter to quit");
    TitleChanged = false;
    Stop = WindowStop::None;
    for (;;) {
        // Polling with a short sleep rather than SDL_WaitEventTimeout: on X11
        // the latter leaves a wake-up aimed at the window, which can reach it
        // after SetTextMode destroyed it and end the program with an X error.
        SDL_Event e;
        while (SDL_PollEvent(&e)) HandleEvent(e);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (Stop == WindowStop::Enter || Stop == WindowStop::Closed) return;
        Stop = WindowStop::None;
        if (lineReady && lineReady()) return;
    }
}

}  // namespace display
