// The display as a canvas of a web page (Emscripten), drawn from the Web
// Worker the module runs in.  The page hands the worker its canvas
// "#screen" as an OffscreenCanvas (Module.offscreenCanvas), or, where a
// browser cannot, takes the changed rows (Module.onRows) and puts them on
// the canvas itself; the page's style sheet enlarges it at 4:3 with sharp
// pixels.  The page paces the frames (requestAnimationFrame), so the
// retrace wait returns at once.  The page passes on the keys pressed in the
// canvas that are the display's keys (PushKey).
//
// ShowFrame only keeps the frame; PaintCanvas, once per animation frame of
// the browser, puts the last one on the canvas.  Only the rows from the
// first to the last that changed since the last paint are converted to RGBA
// and handed to the canvas, from one RGBA picture in the module's memory
// that one ImageData looks at.
#include <emscripten/emscripten.h>

#include <cstring>

#include "display/screen.h"
#include "display/screen_web.h"

namespace display {
namespace {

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
FrameSink Sink = nullptr;
void* SinkContext = nullptr;

// Puts rows top .. top + rows - 1 of rgba (320x200) on the canvas, or
// hands a copy of them to the page.  The context is taken once; the
// ImageData over the module's memory is made once, and again only when
// that memory has grown (a new buffer).  A context that was lost and
// restored has lost the picture: it gets it back whole.
EM_JS(void, PutCanvasRows, (const uint32_t* rgba, int top, int rows), {
    const canvas = Module.offscreenCanvas;
    if (!canvas) {
        if (Module.onRows) Module.onRows(HEAPU8.slice(rgba + top * 1280, rgba + (top + rows) * 1280), top, rows);
        return;
    }
    let c = Module.screenCanvas;
    if (!c) {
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

std::string SetGraphicsMode() { return ""; }

void PushKey(ScreenEvent key) {
    if (PendingCount < int(sizeof Pending / sizeof Pending[0])) Pending[PendingCount++] = key;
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
    PutCanvasRows(Rgba, top, bottom - top + 1);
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
