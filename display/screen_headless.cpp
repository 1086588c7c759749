// The display without a window: the same operations, no X server needed.
// ShowFrame hands each frame and the palette last uploaded to the sink the
// caller set; the retrace wait returns at once; no user ever acts on it.
#include "display/frame_sink.h"
#include "display/screen.h"

namespace display {
namespace {
Palette Current{};
FrameSink Sink = nullptr;
void* SinkContext = nullptr;
const uint8_t NoFrame[FrameBytes] = {};
}  // namespace

std::string SetGraphicsMode() { return ""; }
void SetTextMode() {}
void UploadPalette(const Palette& palette) { Current = palette; }
void WaitVerticalRetrace() {}

void ShowFrame(const uint8_t* buffer) {
    if (Sink) Sink(buffer, Current, SinkContext);
}

ScreenEvent PollEvent() { return ScreenEvent::None; }
void SetTitle(const std::string&) {}
void SetFullScreen(bool) {}
const uint8_t* ShownFrame() { return NoFrame; }
void SetOverlay(const std::vector<std::string>&) {}

void SetFrameSink(FrameSink sink, void* context) {
    Sink = sink;
    SinkContext = context;
}

}  // namespace display
