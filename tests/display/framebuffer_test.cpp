/*
 * Checks pixel writes and clearing in the 320x200 frame, the enlarged output picture, and the
 * hand-over of a shown frame to a sink. The frame buffer is global and outlives a test, so the
 * fixture clears it before each of its tests and they can count non-zero bytes from zero. The
 * scaling test works on a frame of its own.
 */
#include "display/framebuffer.h"

#include <gtest/gtest.h>

#include "image/picture_scale.h"
#include "display/frame_sink.h"
#include "display/screen.h"

using namespace display;
using namespace image;

namespace {

class FrameBufferTest : public testing::Test {
protected:
    void SetUp() override {
        InitDisplay();
        ClearFrame(FrameBuffer);
    }
    int NonZero() const {
        int n = 0;
        for (int i = 0; i < FrameBytes; ++i) n += FrameBuffer[i] != 0;
        return n;
    }
};

TEST_F(FrameBufferTest, PutPixelCorners) {
    PutPixel(319, 199, 7);
    EXPECT_EQ(FrameBuffer[63999], 7);
    PutPixel(0, 0, 9);
    EXPECT_EQ(FrameBuffer[0], 9);
    PutPixel(5, 2, 0);  // colour 0 is written like any other
    EXPECT_EQ(FrameBuffer[2 * 320 + 5], 0);
    EXPECT_EQ(NonZero(), 2);
}

TEST_F(FrameBufferTest, PutPixelOutsideClipRectChangesNothing) {
    // Cut to 16 bits, 65536 would become 0 and 65541 would become 5, both inside the frame.
    // Unclipped, (320, 0) would land on the first pixel of row 1.
    const int32_t cases[][2] = {{320, 0}, {-1, 10}, {10, 200}, {10, -1}, {65536, 0}, {0, 65536},
                                {65536 + 5, 65536 + 5}, {-65536, 0}, {INT32_MIN, INT32_MAX}};
    for (auto& c : cases) PutPixel(c[0], c[1], 1);
    EXPECT_EQ(NonZero(), 0);
}

TEST_F(FrameBufferTest, ClearFrameZeroesAll) {
    // Setting the low bit leaves no byte 0 beforehand, even where i is a multiple of 256.
    for (int i = 0; i < FrameBytes; ++i) FrameBuffer[i] = uint8_t(i | 1);
    ClearFrame(FrameBuffer);
    EXPECT_EQ(NonZero(), 0);
}

TEST(PictureOut, ShownComponentsAndScaledFrame) {
    EXPECT_EQ(ShownComponent(0), 0);
    EXPECT_EQ(ShownComponent(63), 255);
    // 32 * 255 / 63 is about 129.5, so plain truncation to 129 would fail here.
    EXPECT_EQ(ShownComponent(32), 130);
    std::vector<uint8_t> frame(FrameBytes);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) frame[y * 320 + x] = uint8_t(y);
    auto big = ScaleFrame(frame.data(), 3);
    ASSERT_EQ(big.size(), size_t(960 * 720));
    // 200 rows over 720: every source row appears 3 or 4 times, in order.
    int counts[200] = {};
    for (int r = 0; r < 720; ++r) {
        uint8_t v = big[size_t(r) * 960 + 959];
        if (r > 0) {
            // Comparing this row's last pixel with the previous row's first also covers the width.
            EXPECT_GE(v, big[size_t(r - 1) * 960]);
        }
        counts[v]++;
    }
    for (int y = 0; y < 200; ++y) {
        EXPECT_GE(counts[y], 3);
        EXPECT_LE(counts[y], 4);
    }
}

void Sink(const uint8_t* frame, const Palette& pal, void* ctx) {
    auto* seen = static_cast<std::vector<int>*>(ctx);
    seen->push_back(frame[0] + pal[0]);
}

TEST(HeadlessScreen, ShowFrameHandsFrameAndPaletteToSink) {
    InitDisplay();
    std::vector<int> seen;
    SetFrameSink(Sink, &seen);
    Palette p{};
    p[0] = 10;
    UploadPalette(p);
    FrameBuffer[0] = 5;
    ShowFrame(FrameBuffer);
    // Unhooked before seen goes out of scope; the second ShowFrame must add nothing.
    SetFrameSink(nullptr, nullptr);
    ShowFrame(FrameBuffer);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], 15);
    EXPECT_EQ(PollEvent(), ScreenEvent::None);
}

}  // namespace
