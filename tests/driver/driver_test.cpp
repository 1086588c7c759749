#include "driver/driver.h"

#include <gtest/gtest.h>

#include "display/frame_sink.h"

namespace {

struct Shown {
    int Frames = 0;
    uint8_t FirstPixel = 0;
};

void Sink(const uint8_t* frame, const display::Palette& pal, void* ctx) {
    auto* s = static_cast<Shown*>(ctx);
    s->Frames++;
    s->FirstPixel = frame[0];
    EXPECT_EQ(pal[0], 12);
}

TEST(Driver, FrameShowsPaletteAndBufferThenClearsAndCounts) {
    driver::StartUp();
    Shown shown;
    display::SetFrameSink(Sink, &shown);
    driver::ScenePalette[0] = 12;
    driver::FrameCounter = 65535;
    display::FrameBuffer[0] = 77;   // as if drawn by the renderer
    driver::RunFrame();
    EXPECT_EQ(shown.Frames, 1);
    EXPECT_EQ(shown.FirstPixel, 77);
    EXPECT_EQ(display::FrameBuffer[0], 0);    // cleared after it was shown
    EXPECT_EQ(driver::FrameCounter, 0);       // 65535 + 1 wraps to 0
    driver::RunFrame();
    EXPECT_EQ(driver::FrameCounter, 1);
    display::SetFrameSink(nullptr, nullptr);
    driver::FrameCounter = 0;
}

}  // namespace
