// screen_headless.h — the headless screen's own call: where its frames go.
// Every ShowFrame hands the buffer and the palette last uploaded to the sink
// (tests, shprender, benchmarks).  Defined by screen_headless.cpp.
#pragma once
#include <cstdint>

#include "display/screen.h"

namespace display {

using FrameSink = void (*)(const uint8_t* frame, const Palette& palette, void* context);
void SetFrameSink(FrameSink sink, void* context);

}  // namespace display
