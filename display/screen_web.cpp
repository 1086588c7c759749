// The display as a canvas of a web page (Emscripten).  The canvas
// "#screen" holds the 320x200 picture; the page's style sheet enlarges it
// at 4:3 with sharp pixels.  The page paces the frames (requestAnimationFrame),
// so the retrace wait returns at once.  Keys pressed while the canvas has
// the focus are the display's keys: modifiers alone and the browser's own
// F11 and F12 are not.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

#include "display/screen.h"
#include "display/screen_web.h"

namespace display {
namespace {

constexpr const char* CanvasSelector = "#screen";

Palette Current{};
Palette ShownWith{};
uint32_t Colors[256];       // RGBA as the canvas stores it (bytes R, G, B, A)
bool ColorsSet = false;     // Colors hold the conversion of Current
uint8_t LastFrame[FrameBytes];
uint32_t Rgba[FrameBytes];
ScreenEvent Pending[16];     // keys not yet taken by PollEvent, oldest first
int PendingCount = 0;
bool Listening = false;
FrameSink Sink = nullptr;
void* SinkContext = nullptr;

bool IgnoredKey(const EmscriptenKeyboardEvent& e) {
    static const char* const ignored[] = {"Shift", "Control", "Alt", "Meta", "AltGraph", "CapsLock",
                                          "NumLock", "ScrollLock", "Tab", "F11", "F12", "OS"};
    for (const char* k : ignored)
        if (std::strcmp(e.key, k) == 0) return true;
    return false;
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void*) {
    if (IgnoredKey(*e)) return EM_FALSE;  // the browser keeps them
    if (!e->repeat && PendingCount < int(sizeof Pending / sizeof Pending[0]))
        Pending[PendingCount++] = std::strcmp(e->key, "Enter") == 0 ? ScreenEvent::Enter : ScreenEvent::Key;
    return EM_TRUE;
}

// Puts Rgba on the canvas (320x200 image data).
EM_JS(void, PaintCanvas, (const char* selector, const uint32_t* rgba), {
    const canvas = document.querySelector(UTF8ToString(selector));
    if (!canvas) return;
    const context = canvas.getContext("2d", {alpha: false});
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, 320 * 200 * 4);
    context.putImageData(new ImageData(pixels, 320, 200), 0, 0);
});

}  // namespace

std::string SetGraphicsMode() {
    if (!Listening) {
        emscripten_set_keydown_callback(CanvasSelector, nullptr, EM_FALSE, OnKeyDown);
        Listening = true;
    }
    return "";
}

void SetTextMode() {}

void UploadPalette(const Palette& palette) {
    if (ColorsSet && palette == Current) return;
    Current = palette;
    for (int i = 0; i < 256; ++i) {
        const uint8_t* c = &palette[size_t(i) * 3];
        Colors[i] = uint32_t(ShownComponent(c[0])) | uint32_t(ShownComponent(c[1])) << 8 |
                    uint32_t(ShownComponent(c[2])) << 16 | 0xFF000000u;
    }
    ColorsSet = true;
}

void WaitVerticalRetrace() {}

void ShowFrame(const uint8_t* buffer) {
    if (Sink) {
        Sink(buffer, Current, SinkContext);
        return;
    }
    std::memcpy(LastFrame, buffer, FrameBytes);
    ShownWith = Current;
    for (int i = 0; i < FrameBytes; ++i) Rgba[i] = Colors[buffer[i]];
    PaintCanvas(CanvasSelector, Rgba);
}

ScreenEvent PollEvent() {
    if (PendingCount == 0) return ScreenEvent::None;
    const ScreenEvent e = Pending[0];
    for (int i = 1; i < PendingCount; ++i) Pending[i - 1] = Pending[i];
    --PendingCount;
    return e;
}

// The page has its own title and its own full-screen button.
void SetTitle(const std::string&) {}
void SetFullScreen(bool) {}
const uint8_t* ShownFrame() { return LastFrame; }
// The page shows no text over the picture.
void SetOverlay(const std::vector<std::string>&) {}

// With a sink set, frames go to it instead of the canvas (runs that the
// page does not show).
void SetFrameSink(FrameSink sink, void* context) {
    Sink = sink;
    SinkContext = context;
}

const uint8_t* CanvasFrame() { return LastFrame; }
const Palette& CanvasPalette() { return ShownWith; }

}  // namespace display
