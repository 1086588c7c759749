// The display as a canvas of a web page (Emscripten).  The canvas
// "#screen" holds the 320x200 picture; the page's style sheet enlarges it
// at 4:3 with sharp pixels.  The page paces the frames (requestAnimationFrame),
// so the retrace wait returns at once.  Keys pressed while the canvas has
// the focus are the display's keys: modifiers alone and the browser's own
// F11 and F12 are not.
//
// ShowFrame only keeps the frame; PaintCanvas, once per animation frame of
// the browser, puts the last one on the canvas.  Only the rows from the
// first to the last that changed since the last paint are converted to RGBA
// and handed to the canvas, from one RGBA picture in the module's memory
// that one ImageData looks at.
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
uint8_t LastFrame[FrameBytes];
bool Unpainted = false;     // LastFrame or ShownWith differ from the canvas

// What the canvas holds: Painted in the colours of PaintedWith, converted
// into Rgba (bytes R, G, B, A, as ImageData has them).
uint8_t Painted[FrameBytes];
Palette PaintedWith{};
bool PaintedOnce = false;
uint32_t Colors[256];       // the conversion of PaintedWith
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

// Puts rows top .. top + rows - 1 of rgba (320x200) on the canvas.  The
// context is taken once; the ImageData over the module's memory is made
// once, and again only when that memory has grown (a new buffer).  A
// context that was lost and restored has lost the picture: it gets it
// back whole.
EM_JS(void, PutCanvasRows, (const char* selector, const uint32_t* rgba, int top, int rows), {
    let c = Module.screenCanvas;
    if (!c) {
        const canvas = document.querySelector(UTF8ToString(selector));
        if (!canvas) return;
        c = Module.screenCanvas = {
            context: canvas.getContext("2d", {alpha: false}),
            buffer: null,
            image: null,
            view() {
                if (this.buffer !== HEAPU8.buffer) {
                    this.buffer = HEAPU8.buffer;
                    this.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 320 * 200 * 4), 320, 200);
                }
                return this.image;
            },
        };
        canvas.addEventListener("contextrestored", () => c.context.putImageData(c.view(), 0, 0));
    }
    c.context.putImageData(c.view(), 0, 0, 0, top, 320, rows);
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

void UploadPalette(const Palette& palette) { Current = palette; }

void WaitVerticalRetrace() {}

void ShowFrame(const uint8_t* buffer) {
    if (Sink) {
        Sink(buffer, Current, SinkContext);
        return;
    }
    std::memcpy(LastFrame, buffer, FrameBytes);
    ShownWith = Current;
    Unpainted = true;
}

void PaintCanvas() {
    if (!Unpainted) return;
    Unpainted = false;
    int top = 0, bottom = ScreenHeight - 1;
    if (!PaintedOnce || ShownWith != PaintedWith) {
        PaintedWith = ShownWith;
        for (int i = 0; i < 256; ++i) {
            const uint8_t* c = &PaintedWith[size_t(i) * 3];
            Colors[i] = uint32_t(ShownComponent(c[0])) | uint32_t(ShownComponent(c[1])) << 8 |
                        uint32_t(ShownComponent(c[2])) << 16 | 0xFF000000u;
        }
        PaintedOnce = true;
    } else {
        // Same colours: the rows from the first to the last that changed.
        auto same = [](int y) {
            return std::memcmp(LastFrame + y * ScreenWidth, Painted + y * ScreenWidth, ScreenWidth) == 0;
        };
        while (top <= bottom && same(top)) ++top;
        if (top > bottom) return;  // the canvas shows this frame already
        while (same(bottom)) --bottom;
    }
    const int from = top * ScreenWidth, to = (bottom + 1) * ScreenWidth;
    for (int i = from; i < to; ++i) Rgba[i] = Colors[LastFrame[i]];
    std::memcpy(Painted + from, LastFrame + from, size_t(to - from));
    PutCanvasRows(CanvasSelector, Rgba, top, bottom - top + 1);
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

const Palette& CanvasPalette() { return ShownWith; }

}  // namespace display
