// The display as a Win32 window: 320x200 in a 256-colour DIB, shown with
// StretchDIBits at 4:3 (at first the largest whole multiple of 320x240 that
// fits the work area, see window_fit.h), resizable, letterboxed, nearest
// neighbour, aware of each monitor's DPI so that the system never blurs it.
// Each picture is put together in a memory bitmap and copied at once, so
// the overlay's lines never flicker.  The retrace wait sleeps until the
// next tick of image::FramesPerSecond (70).  Device work only: keys come
// back as events, and the driver decides what they do.
#include "display/screen.h"
#include "display/overlay_text.h"
#include "display/window_fit.h"
#include "image/frame.h"
#include "platform/wide_names_win.h"

#include <windows.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <thread>

namespace display {
namespace {

HWND Window = nullptr;
Palette Current{};
uint8_t Shown[FrameBytes];          // the frame the window shows
std::string Title = "shpview";
std::vector<std::string> Overlay;   // lines over the picture
std::deque<ScreenEvent> Events;     // what the window procedure heard

struct Dib {
    BITMAPINFOHEADER Header;
    RGBQUAD Colors[256];
};
Dib Picture{};

using Clock = std::chrono::steady_clock;
constexpr auto Tick = std::chrono::nanoseconds(1000000000 / image::FramesPerSecond);
Clock::time_point NextTick{};

// Full screen: the window without its frame over the whole monitor.
bool Full = false;
LONG_PTR WindowedStyle = 0;
RECT WindowedRect{};

const wchar_t ClassName[] = L"shpview";

// Draws the picture, letterboxed at 4:3, and the overlay into dc, a
// surface of w x h pixels.
void Paint(HDC dc, int w, int h) {
    int fitW = w, fitH = w * 3 / 4;
    if (fitH > h) {
        fitH = h;
        fitW = h * 4 / 3;
    }
    const int fitX = (w - fitW) / 2, fitY = (h - fitH) / 2;
    RECT all{0, 0, w, h};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    if (fitW > 0 && fitH > 0) {
        ::SetStretchBltMode(dc, COLORONCOLOR);
        ::StretchDIBits(dc, fitX, fitY, fitW, fitH, 0, 0, ScreenWidth, ScreenHeight, Shown,
                        reinterpret_cast<const BITMAPINFO*>(&Picture), DIB_RGB_COLORS, SRCCOPY);
    }
    for (const OverlayRect& r : OverlayRects(Overlay, w, h)) {
        RECT rect{r.X, r.Y, r.X + r.W, r.Y + r.H};
        ::FillRect(dc, &rect, static_cast<HBRUSH>(::GetStockObject(r.Lit ? WHITE_BRUSH : BLACK_BRUSH)));
    }
}

// The memory bitmap a picture is put together in, kept while the window
// keeps its size.
struct Canvas {
    HDC Memory = nullptr;
    HBITMAP Bitmap = nullptr;
    HGDIOBJ Old = nullptr;
    int W = 0, H = 0;
};
Canvas Back;

void DropCanvas() {
    if (Back.Memory) {
        ::SelectObject(Back.Memory, Back.Old);
        ::DeleteObject(Back.Bitmap);
        ::DeleteDC(Back.Memory);
    }
    Back = Canvas{};
}

// The whole client area again, through the memory bitmap.
void Present() {
    if (!Window) return;
    RECT client;
    ::GetClientRect(Window, &client);
    const int w = client.right, h = client.bottom;
    if (w <= 0 || h <= 0) return;
    HDC dc = ::GetDC(Window);
    if (!Back.Memory || Back.W != w || Back.H != h) {
        DropCanvas();
        Back.Memory = ::CreateCompatibleDC(dc);
        Back.Bitmap = ::CreateCompatibleBitmap(dc, w, h);
        Back.Old = ::SelectObject(Back.Memory, Back.Bitmap);
        Back.W = w;
        Back.H = h;
    }
    Paint(Back.Memory, w, h);
    ::BitBlt(dc, 0, 0, w, h, Back.Memory, 0, 0, SRCCOPY);
    ::ReleaseDC(Window, dc);
}

bool IsModifier(WPARAM key) {
    switch (key) {
        case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL:
        case VK_MENU: case VK_LMENU: case VK_RMENU: case VK_LWIN: case VK_RWIN: case VK_CAPITAL:
        case VK_NUMLOCK: case VK_SCROLL: case VK_APPS:
            return true;
        default:
            return false;
    }
}

// A key pressed: what it means to the viewer.  repeat: the key was down
// already (the keyboard's auto-repeat).
ScreenEvent Translate(WPARAM key, bool repeat) {
    if (IsModifier(key)) return ScreenEvent::None;
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    switch (key) {
        case VK_F11: return repeat ? ScreenEvent::None : ScreenEvent::ToggleFullScreen;
        case VK_F12: return repeat ? ScreenEvent::None : ScreenEvent::Screenshot;
        case VK_RETURN: return ScreenEvent::Enter;
        case VK_SPACE: return repeat ? ScreenEvent::None : ScreenEvent::Space;
        case VK_F1: return repeat ? ScreenEvent::None : ScreenEvent::F1;
        case VK_LEFT: return shift ? ScreenEvent::ShiftLeft : ScreenEvent::Left;
        case VK_RIGHT: return shift ? ScreenEvent::ShiftRight : ScreenEvent::Right;
        case VK_HOME: return ScreenEvent::Home;
        case VK_ESCAPE: return ScreenEvent::Escape;
        case 'Q': return ScreenEvent::LetterQ;
        default: return ScreenEvent::Key;
    }
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            Events.push_back(ScreenEvent::Close);
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            // Alt+F4 closes as the system does; Alt alone or with another
            // key is a key like any other.
            if (message == WM_SYSKEYDOWN && wParam == VK_F4) break;
            const ScreenEvent e = Translate(wParam, (lParam & (1 << 30)) != 0);
            if (e != ScreenEvent::None) Events.push_back(e);
            return 0;
        }
        case WM_SYSCHAR:
        case WM_CHAR:
            return 0;   // the key was taken as WM_KEYDOWN (no menu beep for Alt+key)
        case WM_PAINT: {
            PAINTSTRUCT ps;
            ::BeginPaint(hwnd, &ps);
            ::EndPaint(hwnd, &ps);
            Present();
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;   // Present paints every pixel
        case WM_SIZE:
            Present();
            return 0;
        case WM_DPICHANGED: {
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            ::SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                           suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        default:
            break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// Pixels are the monitor's own: no scaling by the system.  The newest way
// first; older systems (and wine) may lack it.
void BeDpiAware() {
    HMODULE user = ::GetModuleHandleW(L"user32.dll");
    using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    auto setContext = reinterpret_cast<SetContext>(
        reinterpret_cast<void*>(::GetProcAddress(user, "SetProcessDpiAwarenessContext")));
    if (setContext && setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return;
    ::SetProcessDPIAware();
}

// The primary monitor's work area (the screen less the task bar).
WindowPlace FirstPlace() {
    RECT area{0, 0, 960, 720};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info)) area = info.rcWork;
    return FirstWindowPlace(area.left, area.top, area.right - area.left, area.bottom - area.top);
}

std::string SystemReason() {
    wchar_t* text = nullptr;
    const DWORD code = ::GetLastError();
    ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = text ? plat::Narrow(text) : "error " + std::to_string(code);
    ::LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) reason.pop_back();
    return reason;
}

}  // namespace

std::string SetGraphicsMode() {
    if (Window) return "";
    BeDpiAware();
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = ClassName;
    if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return "cannot open a window: " + SystemReason();
    const WindowPlace place = FirstPlace();
    // The place is the picture's; the frame goes around it.
    const DWORD style = WS_OVERLAPPEDWINDOW;
    RECT outer{place.X, place.Y, place.X + place.Width, place.Y + place.Height};
    ::AdjustWindowRectEx(&outer, style, FALSE, 0);
    Window = ::CreateWindowExW(0, ClassName, plat::Widen(Title).c_str(), style, outer.left, outer.top,
                               outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
    if (!Window) return "cannot open a window: " + SystemReason();
    Picture.Header = BITMAPINFOHEADER{};
    Picture.Header.biSize = sizeof(BITMAPINFOHEADER);
    Picture.Header.biWidth = ScreenWidth;
    Picture.Header.biHeight = -ScreenHeight;   // top row first
    Picture.Header.biPlanes = 1;
    Picture.Header.biBitCount = 8;
    Picture.Header.biCompression = BI_RGB;
    Picture.Header.biClrUsed = 256;
    std::memset(Picture.Colors, 0, sizeof Picture.Colors);
    std::memset(Shown, 0, sizeof Shown);
    Events.clear();
    Full = false;
    NextTick = Clock::now();
    ::ShowWindow(Window, SW_SHOWNORMAL);
    ::SetForegroundWindow(Window);
    Present();
    return "";
}

void SetTextMode() {
    DropCanvas();
    if (Window) ::DestroyWindow(Window);
    Window = nullptr;
    Events.clear();
}

void UploadPalette(const Palette& palette) {
    if (palette == Current && Picture.Header.biSize) return;
    Current = palette;
    for (int i = 0; i < 256; ++i)
        Picture.Colors[i] = RGBQUAD{ShownComponent(palette[i * 3 + 2]), ShownComponent(palette[i * 3 + 1]),
                                    ShownComponent(palette[i * 3]), 0};
}

void WaitVerticalRetrace() {
    auto now = Clock::now();
    if (NextTick > now) std::this_thread::sleep_until(NextTick);
    now = Clock::now();
    NextTick = (NextTick + Tick > now) ? NextTick + Tick : now + Tick;
}

void ShowFrame(const uint8_t* buffer) {
    if (buffer != Shown) std::memcpy(Shown, buffer, FrameBytes);
    Present();
}

ScreenEvent PollEvent() {
    if (!Window) return ScreenEvent::None;
    MSG msg;
    while (Events.empty() && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    if (Events.empty()) return ScreenEvent::None;
    const ScreenEvent e = Events.front();
    Events.pop_front();
    return e;
}

void SetTitle(const std::string& text) {
    if (text == Title) return;
    Title = text;
    if (Window) ::SetWindowTextW(Window, plat::Widen(Title).c_str());
}

void SetFullScreen(bool on) {
    if (!Window || on == Full) return;
    if (on) {
        WindowedStyle = ::GetWindowLongPtrW(Window, GWL_STYLE);
        ::GetWindowRect(Window, &WindowedRect);
        MONITORINFO info{};
        info.cbSize = sizeof info;
        ::GetMonitorInfoW(::MonitorFromWindow(Window, MONITOR_DEFAULTTONEAREST), &info);
        ::SetWindowLongPtrW(Window, GWL_STYLE, (WindowedStyle & ~LONG_PTR(WS_OVERLAPPEDWINDOW)) | WS_POPUP);
        const RECT& m = info.rcMonitor;
        ::SetWindowPos(Window, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                       SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    } else {
        ::SetWindowLongPtrW(Window, GWL_STYLE, WindowedStyle);
        const RECT& r = WindowedRect;
        ::SetWindowPos(Window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_FRAMECHANGED | SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    Full = on;
    Present();
}

const uint8_t* ShownFrame() { return Shown; }

void SetOverlay(const std::vector<std::string>& lines) {
    if (lines == Overlay) return;
    Overlay = lines;
    Present();
}

}  // namespace display
