// The display as an SDL2 window: 320x200 shown at 4:3 (at first the largest
// whole multiple of 320x240 that fits the screen, see window_fit.h),
// resizable, letterboxed, nearest-neighbour.  Presentation is paced to the
// display's refresh by vsync where the renderer offers it, and never faster
// than image::FramesPerSecond (70): the retrace wait sleeps until the next
// tick of that rate, so no core is kept busy.  Device work only: keys come back as
// events, and the driver decides what they do.
#include "display/screen.h"
#include "display/overlay_text.h"
#include "display/window_fit.h"
#include "image/frame.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <unistd.h>

// Xlib's None would replace ScreenEvent::None; X's own is 0.
#undef None

namespace display {
namespace {

SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
SDL_Texture* Picture = nullptr;
uint32_t Colors[256];          // ARGB, for the renderer's texture
uint32_t SurfaceColors[256];   // the same in the window surface's format
bool ColorsSet = false;        // Colors hold the conversion of Current
Palette Current{};
uint8_t Shown[FrameBytes];     // the frame the window shows
// The window holds Shown in the current colours at the current fit; when
// not, the next present draws every row.
bool PictureValid = false;
std::string Title;
bool Pumped = false;           // events pumped since the queue was last empty
std::vector<std::string> Overlay;  // lines over the picture
bool OverlayChanged = false;       // the window may still show lines gone since

using Clock = std::chrono::steady_clock;
constexpr auto Tick = std::chrono::nanoseconds(1000000000 / image::FramesPerSecond);
Clock::time_point NextTick{};

// Two ways to the screen.  With a GPU (a DRM render node exists) an SDL
// renderer scales the picture and presents with vsync.  Without one, GL
// would be a software rasterizer that costs a core and tens of megabytes,
// so the picture is scaled here straight into the window's own surface
// (shared memory under X) and paced by the 1/70 s tick alone.
bool UseSurface = false;
SDL_Surface* Surface = nullptr;     // the window surface, re-fetched after a resize

// Where each source column and row lands in the surface: Count pixels from
// Start (0 pixels when the window is smaller than the picture).  Destination
// column d shows source column d * 320 / FitW, row d source row d * 200 / FitH.
struct Span {
    int Start, Count;
};
Span ColumnSpans[ScreenWidth];
Span RowSpans[ScreenHeight];
int FitX = 0, FitY = 0, FitW = 0, FitH = 0;

// Full screen: through the window manager where it offers it, otherwise the
// window itself covers the display without a border.
enum class FullScreen { Off, ByWindowManager, ByWindow };
FullScreen Full = FullScreen::Off;
SDL_Rect Windowed{};                // the window's place before full screen
Clock::time_point CheckFullAt{};    // when to see whether the manager did it

bool HaveRenderNode() {
    for (int i = 128; i < 136; ++i) {
        std::string node = "/dev/dri/renderD" + std::to_string(i);
        if (::access(node.c_str(), F_OK) == 0) return true;
    }
    return false;
}

// --- X11 facts SDL does not report ---------------------------------------

bool X11Window(::Display*& display, ::Window& window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!Window || !SDL_GetWindowWMInfo(Window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    window = info.info.x11.window;
    return true;
}

// The size of the X window itself: SDL reports the size it asked for, also
// when no window manager carried the request out.
bool RealWindowSize(int& w, int& h) {
    ::Display* display;
    ::Window window;
    XWindowAttributes a;
    if (!X11Window(display, window) || !XGetWindowAttributes(display, window, &a)) return false;
    w = a.width;
    h = a.height;
    return true;
}

// The window a property names, or 0.
::Window WindowProperty(::Display* display, ::Window of, Atom property) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    ::Window found = 0;
    if (XGetWindowProperty(display, of, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1 && format == 32)
        found = *reinterpret_cast<::Window*>(data);
    if (data) XFree(data);
    return found;
}

// True when a running window manager says it does full screen
// (_NET_WM_STATE_FULLSCREEN among _NET_SUPPORTED); off X11, assumed.
bool WindowManagerDoesFullScreen() {
    ::Display* display;
    ::Window window;
    if (!X11Window(display, window)) return true;
    ::Window root = DefaultRootWindow(display);
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    ::Window wm = WindowProperty(display, root, check);
    // A manager that has gone leaves the property behind; a live one's
    // window names itself.
    if (wm == 0 || WindowProperty(display, wm, check) != wm) return false;
    Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == fullscreen;
    }
    if (data) XFree(data);
    return found;
}

// --- Drawing ---------------------------------------------------------------

void MapSurfaceColors() {
    if (!Surface) return;
    for (int i = 0; i < 256; ++i)
        SurfaceColors[i] =
            SDL_MapRGB(Surface->format, uint8_t(Colors[i] >> 16), uint8_t(Colors[i] >> 8), uint8_t(Colors[i]));
    PictureValid = false;
}

// Spans of n source cells over length destination cells.
void MakeSpans(Span* spans, int n, int length, int offset) {
    for (int s = 0; s < n; ++s) spans[s] = Span{offset + length, 0};
    for (int d = length - 1; d >= 0; --d) {
        Span& span = spans[d * n / length];
        span.Start = offset + d;
        ++span.Count;
    }
    // Sources that no destination shows start where the next one does.
    for (int s = n - 2; s >= 0; --s)
        if (spans[s].Count == 0) spans[s].Start = spans[s + 1].Start;
}

void FitSurface() {
    Surface = SDL_GetWindowSurface(Window);
    PictureValid = false;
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
    MakeSpans(ColumnSpans, ScreenWidth, FitW, FitX);
    MakeSpans(RowSpans, ScreenHeight, FitH, FitY);
    SDL_FillRect(Surface, nullptr, SDL_MapRGB(Surface->format, 0, 0, 0));
    MapSurfaceColors();
}

// The first and one past the last byte where two rows differ; false when
// they are equal.
bool ChangedRange(const uint8_t* a, const uint8_t* b, int& first, int& end) {
    if (std::memcmp(a, b, ScreenWidth) == 0) return false;
    first = 0;
    while (a[first] == b[first]) ++first;
    end = ScreenWidth;
    while (a[end - 1] == b[end - 1]) --end;
    return true;
}

// The overlay's lines in window pixels, into the surface; the box they
// cover (empty without lines).
SDL_Rect DrawOverlayToSurface() {
    const std::vector<OverlayRect> rects = OverlayRects(Overlay, Surface->w, Surface->h);
    if (rects.empty()) return SDL_Rect{0, 0, 0, 0};
    const uint32_t dark = SDL_MapRGB(Surface->format, 0, 0, 0);
    const uint32_t lit = SDL_MapRGB(Surface->format, 255, 255, 255);
    for (const OverlayRect& r : rects) {
        SDL_Rect rect{r.X, r.Y, r.W, r.H};
        SDL_FillRect(Surface, &rect, r.Lit ? lit : dark);
    }
    return SDL_Rect{rects[0].X, rects[0].Y, rects[0].W, rects[0].H};
}

// Brings the surface from Shown to frame: only the parts of rows that
// changed, each source pixel converted once into the first destination row
// of its span, the other rows of the span copied from it.  Updates the
// window with the rectangle that changed; nothing when nothing did.  The
// overlay's lines are drawn again over what changed.
void PresentToSurface(const uint8_t* frame) {
    if (!Surface) FitSurface();
    if (!Surface || Surface->format->BytesPerPixel != 4 || FitW <= 0 || FitH <= 0) {
        if (frame != Shown) std::memcpy(Shown, frame, FrameBytes);
        return;
    }
    if (OverlayChanged) {  // lines that went away may have covered the bars beside the picture
        SDL_FillRect(Surface, nullptr, SDL_MapRGB(Surface->format, 0, 0, 0));
        PictureValid = false;
        OverlayChanged = false;
    }
    bool all = !PictureValid;
    if (SDL_MUSTLOCK(Surface)) SDL_LockSurface(Surface);
    uint8_t* base = static_cast<uint8_t*>(Surface->pixels);
    const int pitch = Surface->pitch;
    int left = ScreenWidth, right = 0, top = ScreenHeight, bottom = 0;
    for (int sy = 0; sy < ScreenHeight; ++sy) {
        const uint8_t* src = frame + sy * ScreenWidth;
        uint8_t* old = Shown + sy * ScreenWidth;
        int x0 = 0, x1 = ScreenWidth;
        if (!all && !ChangedRange(src, old, x0, x1)) continue;
        if (src != old) std::memcpy(old + x0, src + x0, size_t(x1 - x0));
        if (sy < top) top = sy;
        bottom = sy + 1;
        if (x0 < left) left = x0;
        if (x1 > right) right = x1;
        const Span rows = RowSpans[sy];
        if (rows.Count == 0) continue;
        uint32_t* first = reinterpret_cast<uint32_t*>(base + size_t(rows.Start) * pitch);
        for (int x = x0; x < x1; ++x) {
            const uint32_t c = SurfaceColors[src[x]];
            uint32_t* p = first + ColumnSpans[x].Start;
            for (int n = ColumnSpans[x].Count; n > 0; --n) *p++ = c;
        }
        const int from = ColumnSpans[x0].Start;
        const size_t bytes = size_t(ColumnSpans[x1 - 1].Start + ColumnSpans[x1 - 1].Count - from) * 4;
        for (int k = 1; k < rows.Count; ++k)
            std::memcpy(reinterpret_cast<uint32_t*>(base + size_t(rows.Start + k) * pitch) + from, first + from, bytes);
    }
    if (SDL_MUSTLOCK(Surface)) SDL_UnlockSurface(Surface);
    if (all) {
        DrawOverlayToSurface();
        PictureValid = true;
        SDL_UpdateWindowSurface(Window);
    } else if (bottom > top) {
        const int x = ColumnSpans[left].Start, y = RowSpans[top].Start;
        SDL_Rect changed{x, y, ColumnSpans[right - 1].Start + ColumnSpans[right - 1].Count - x,
                         RowSpans[bottom - 1].Start + RowSpans[bottom - 1].Count - y};
        const SDL_Rect box = DrawOverlayToSurface();
        if (box.w > 0 && box.h > 0) SDL_UnionRect(&changed, &box, &changed);
        if (changed.w > 0 && changed.h > 0) SDL_UpdateWindowSurfaceRects(Window, &changed, 1);
    }
}

void PresentToRenderer(const uint8_t* frame) {
    if (PictureValid && std::memcmp(frame, Shown, FrameBytes) == 0) return;
    if (frame != Shown) std::memcpy(Shown, frame, FrameBytes);
    void* pixels;
    int pitch;
    if (SDL_LockTexture(Picture, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < ScreenHeight; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
            const uint8_t* src = Shown + y * ScreenWidth;
            for (int x = 0; x < ScreenWidth; ++x) row[x] = Colors[src[x]];
        }
        SDL_UnlockTexture(Picture);
    }
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    SDL_RenderCopy(Renderer, Picture, nullptr, nullptr);
    if (!Overlay.empty()) {
        // The lines in output pixels, not in the picture's 320x240.
        SDL_RenderSetLogicalSize(Renderer, 0, 0);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(Renderer, &w, &h);
        for (const OverlayRect& r : OverlayRects(Overlay, w, h)) {
            const uint8_t c = r.Lit ? 255 : 0;
            SDL_SetRenderDrawColor(Renderer, c, c, c, 255);
            SDL_Rect rect{r.X, r.Y, r.W, r.H};
            SDL_RenderFillRect(Renderer, &rect);
        }
        SDL_RenderSetLogicalSize(Renderer, 320, 240);
    }
    SDL_RenderPresent(Renderer);
    PictureValid = true;
}

void Present(const uint8_t* frame) {
    if (!Window) return;
    if (UseSurface)
        PresentToSurface(frame);
    else if (Renderer)
        PresentToRenderer(frame);
}

// Shows Shown again: after the window was exposed or changed size.
void Redraw(bool resized) {
    if (resized) Surface = nullptr;
    PictureValid = PictureValid && UseSurface && !resized;
    if (PictureValid)
        SDL_UpdateWindowSurface(Window);
    else
        Present(Shown);
}

// --- Full screen -----------------------------------------------------------

void CoverDisplay() {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(Window), &bounds) != 0) return;
    SDL_SetWindowBordered(Window, SDL_FALSE);
    SDL_SetWindowPosition(Window, bounds.x, bounds.y);
    SDL_SetWindowSize(Window, bounds.w, bounds.h);
    Full = FullScreen::ByWindow;
}

// A manager that says it does full screen but did not: cover the display
// with the window instead.
void CheckFullScreen() {
    if (Full != FullScreen::ByWindowManager || Clock::now() < CheckFullAt) return;
    SDL_Rect bounds;
    int w, h;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(Window), &bounds) == 0 && RealWindowSize(w, h) &&
        (w != bounds.w || h != bounds.h)) {
        SDL_SetWindowFullscreen(Window, 0);
        CoverDisplay();
        Redraw(true);
    }
    CheckFullAt = Clock::time_point::max();
}

// --- Events ----------------------------------------------------------------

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

ScreenEvent Translate(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            return ScreenEvent::Close;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: return ScreenEvent::Close;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    Redraw(true);
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    Redraw(false);
                    break;
                default:
                    break;
            }
            return ScreenEvent::None;
        case SDL_KEYDOWN: {
            SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_F11) return e.key.repeat ? ScreenEvent::None : ScreenEvent::ToggleFullScreen;
            if (k == SDLK_F12) return e.key.repeat ? ScreenEvent::None : ScreenEvent::Screenshot;
            if (k == SDLK_RETURN || k == SDLK_KP_ENTER) return ScreenEvent::Enter;
            const bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
            switch (k) {
                case SDLK_SPACE: return e.key.repeat ? ScreenEvent::None : ScreenEvent::Space;
                case SDLK_F1: return e.key.repeat ? ScreenEvent::None : ScreenEvent::F1;
                case SDLK_LEFT: return shift ? ScreenEvent::ShiftLeft : ScreenEvent::Left;
                case SDLK_RIGHT: return shift ? ScreenEvent::ShiftRight : ScreenEvent::Right;
                case SDLK_HOME: return ScreenEvent::Home;
                case SDLK_ESCAPE: return ScreenEvent::Escape;
                case SDLK_q: return ScreenEvent::LetterQ;
                default: break;
            }
            return IsModifier(k) ? ScreenEvent::None : ScreenEvent::Key;
        }
        default:
            return ScreenEvent::None;
    }
}

// --- Opening ---------------------------------------------------------------

bool IsSet(const char* value) { return value && *value; }

// Why the video driver named did not start.
std::string WhyNoVideo(const std::string& driver) {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (driver == "x11") return IsSet(x) ? std::string("cannot connect to display ") + x : "no display: DISPLAY is not set";
    if (driver == "wayland")
        return IsSet(wayland) ? std::string("cannot connect to Wayland display ") + wayland
                              : "no display: WAYLAND_DISPLAY is not set";
    return std::string("cannot open a window: ") + SDL_GetError();
}

// Starts SDL's video on a display the user can see.  A driver the user
// named in SDL_VIDEODRIVER is used as it is (an off-screen or dummy one
// included); otherwise X11 or Wayland, as their variables say, and never an
// invisible fallback.
std::string StartVideo() {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (IsSet(chosen)) return SDL_Init(SDL_INIT_VIDEO) == 0 ? "" : WhyNoVideo(chosen);
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!IsSet(x) && !IsSet(wayland)) return "no display: DISPLAY and WAYLAND_DISPLAY are not set";
    for (const char* driver : {"x11", "wayland"}) {
        if (!IsSet(std::strcmp(driver, "x11") == 0 ? x : wayland)) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_Init(SDL_INIT_VIDEO) == 0) return "";
        SDL_Quit();
    }
    return WhyNoVideo(IsSet(x) ? "x11" : "wayland");
}

// The first display's usable area (without panels, where the window
// manager says what they are), else the whole of it, else a 960x720 area.
WindowPlace FirstPlace() {
    SDL_Rect area{};
    if (SDL_GetDisplayUsableBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0)
        if (SDL_GetDisplayBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0) area = {0, 0, 960, 720};
    return FirstWindowPlace(area.x, area.y, area.w, area.h);
}

}  // namespace

std::string SetGraphicsMode() {
    if (Window) return "";
    const char* renderDriver = SDL_getenv("SDL_RENDER_DRIVER");
    UseSurface = !HaveRenderNode() || (renderDriver && SDL_strcasecmp(renderDriver, "software") == 0);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (UseSurface) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (std::string why = StartVideo(); !why.empty()) return why;
    if (Title.empty()) Title = "shpview";
    const WindowPlace place = FirstPlace();
    Window = SDL_CreateWindow(Title.c_str(), place.X, place.Y, place.Width, place.Height, SDL_WINDOW_RESIZABLE);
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
        std::string why = std::string("cannot open a window: ") + SDL_GetError();
        SetTextMode();
        return why;
    }
    std::memset(Shown, 0, sizeof Shown);
    std::memset(Colors, 0, sizeof Colors);
    std::memset(SurfaceColors, 0, sizeof SurfaceColors);
    ColorsSet = false;
    PictureValid = false;
    Full = FullScreen::Off;
    Pumped = false;
    NextTick = Clock::now();
    Present(Shown);
    return "";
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
    PictureValid = false;
    ColorsSet = true;
}

void WaitVerticalRetrace() {
    auto now = Clock::now();
    if (NextTick > now) std::this_thread::sleep_until(NextTick);
    now = Clock::now();
    NextTick = (NextTick + Tick > now) ? NextTick + Tick : now + Tick;
}

void ShowFrame(const uint8_t* buffer) { Present(buffer); }

ScreenEvent PollEvent() {
    if (!Window) return ScreenEvent::None;
    // One pump per round of polling: the caller takes events until None.
    if (!Pumped) {
        SDL_PumpEvents();
        Pumped = true;
        CheckFullScreen();
    }
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
        if (ScreenEvent event = Translate(e); event != ScreenEvent::None) return event;
    Pumped = false;
    return ScreenEvent::None;
}

void SetTitle(const std::string& text) {
    if (text == Title) return;
    Title = text;
    if (Window) SDL_SetWindowTitle(Window, Title.c_str());
}

void SetFullScreen(bool on) {
    if (!Window || on == (Full != FullScreen::Off)) return;
    if (on) {
        SDL_GetWindowPosition(Window, &Windowed.x, &Windowed.y);
        SDL_GetWindowSize(Window, &Windowed.w, &Windowed.h);
        if (WindowManagerDoesFullScreen()) {
            SDL_SetWindowFullscreen(Window, SDL_WINDOW_FULLSCREEN_DESKTOP);
            Full = FullScreen::ByWindowManager;
            CheckFullAt = Clock::now() + std::chrono::seconds(1);
        } else {
            CoverDisplay();
        }
    } else {
        if (Full == FullScreen::ByWindowManager) {
            SDL_SetWindowFullscreen(Window, 0);
        } else {
            SDL_SetWindowBordered(Window, SDL_TRUE);
            SDL_SetWindowSize(Window, Windowed.w, Windowed.h);
            SDL_SetWindowPosition(Window, Windowed.x, Windowed.y);
        }
        Full = FullScreen::Off;
    }
    Redraw(true);
}

const uint8_t* ShownFrame() { return Shown; }

void SetOverlay(const std::vector<std::string>& lines) {
    if (lines == Overlay) return;
    Overlay = lines;
    OverlayChanged = true;
    PictureValid = false;
    Present(Shown);
}

}  // namespace display
