// The display without a window: the same operations, no X server needed.
// ShowFrame hands each frame and the palette last uploaded to the sink the
// caller set; the retrace wait returns at once.
#include "display/screen.h"

namespace display {
namespace {
Palette Current{};
FrameSink Sink = nullptr;
void* SinkContext = nullptr;
}  // namespace

void SetGraphicsMode() {}
void SetTextMode() {}
void UploadPalette(const Palette& palette) { Current = palette; }
void WaitVerticalRetrace() {}

void ShowFrame(const uint8_t* buffer) {
    if (Sink) Sink(buffer, Current, SinkContext);
}

WindowStop PollWindowStop() { return WindowStop::None; }
void ClearWindowStop() {}
void WaitForEnter(bool (*)()) {}

void SetFrameSink(FrameSink sink, void* context) {
    Sink = sink;
    SinkContext = context;
}

}  // namespace display
