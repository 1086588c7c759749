#include "render/raster.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "tests/render/render_helpers.h"

namespace {

using Pixels = std::map<std::pair<int, int>, int>;   // (x, y) -> value

struct Canvas {
    std::vector<uint8_t> Frame = std::vector<uint8_t>(64000, 0);
    std::vector<uint8_t> Texels = std::vector<uint8_t>(65536, 0);

    template <typename F>
    void Texture(F texel) {
        for (int v = 0; v < 256; ++v)
            for (int u = 0; u < 256; ++u) Texels[size_t(v * 256 + u)] = uint8_t(texel(u, v));
    }
    Pixels Drawn() const {
        Pixels p;
        for (int i = 0; i < 64000; ++i)
            if (Frame[size_t(i)]) p[{i % 320, i / 320}] = Frame[size_t(i)];
        return p;
    }
};

// Every (u, v) that the tests read gets its own value.
int Code(int u, int v) { return (u * 7 + v * 13) % 251 + 1; }

TEST(Rasterizer, TexturedSquare) {
    Canvas c;
    c.Texture(Code);
    render::DrawTexturedQuad({{{10, 10, 0, 0}, {13, 10, 30, 0}, {13, 13, 30, 30}, {10, 13, 0, 30}}}, c.Texels.data(),
                             c.Frame.data());
    // Rows 10..13 span x = 10..13 at 10 texels per pixel; row 10 + k reads
    // v = 10k.
    Pixels want;
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 4; ++i) want[{10 + i, 10 + k}] = Code(10 * i, 10 * k);
    EXPECT_EQ(c.Drawn(), want);
}

TEST(Rasterizer, DiamondClippedAtTheLeftEdge) {
    Canvas c;
    c.Texture(Code);
    render::DrawTexturedQuad({{{0, 0, 0, 0}, {3, 2, 8, 0}, {0, 4, 8, 8}, {-3, 2, 0, 8}}}, c.Texels.data(), c.Frame.data());
    // Spans 0..0, -1..1, -3..3, -1..1, 0..0, clipped to x >= 0.  Row 1 runs
    // from (0, 4) to (4, 0) and starts at (2, 2) after the clip; row 2 from
    // (0, 8) to (8, 0), starting at (4, 4) with steps of 340/256.
    const Pixels want = {{{0, 0}, Code(0, 0)}, {{0, 1}, Code(2, 2)}, {{1, 1}, Code(4, 0)},
                         {{0, 2}, Code(4, 4)}, {{1, 2}, Code(5, 2)}, {{2, 2}, Code(6, 1)},
                         {{3, 2}, Code(7, 0)}, {{0, 3}, Code(6, 6)}, {{1, 3}, Code(8, 4)},
                         {{0, 4}, Code(8, 8)}};
    EXPECT_EQ(c.Drawn(), want);
}

TEST(Rasterizer, SpanClippedAtBothEnds) {
    Canvas c;
    c.Texture([](int u, int) { return u + 1; });
    render::DrawSpan(-5, 400, 7, 0, 0, 81, 0, c.Texels.data(), c.Frame.data());
    // At x = 0: u = 81 - 400*81/405 = 1; at x = 319: u = 1 + 80*319/400 = 64;
    // the step is 2 * (63*128 div 319) = 50 in 8.8 form.
    Pixels want;
    for (int x = 0; x < 320; ++x) want[{x, 7}] = ((256 + 50 * x) >> 8) + 1;
    EXPECT_EQ(c.Drawn(), want);
}

TEST(Rasterizer, SpanOfOnePixelAndSpansOffTheScreen) {
    Canvas c;
    c.Texture(Code);
    render::DrawSpan(100, 100, 199, 17, 33, 200, 9, c.Texels.data(), c.Frame.data());
    render::DrawSpan(-10, -1, 5, 1, 1, 1, 1, c.Texels.data(), c.Frame.data());
    render::DrawSpan(320, 330, 5, 1, 1, 1, 1, c.Texels.data(), c.Frame.data());
    render::DrawSpan(-3, 0, 6, 0, 0, 30, 0, c.Texels.data(), c.Frame.data());   // clipped to one pixel
    EXPECT_EQ(c.Drawn(), (Pixels{{{100, 199}, Code(17, 33)}, {{0, 6}, Code(30, 0)}}));
}

TEST(Rasterizer, TexelZeroIsTransparent) {
    Canvas c;
    c.Texture([](int u, int) { return u % 2 ? 255 : 0; });
    std::fill(c.Frame.begin(), c.Frame.end(), 9);
    render::DrawSpan(0, 7, 0, 0, 0, 7, 0, c.Texels.data(), c.Frame.data());
    const uint8_t want[8] = {9, 255, 9, 255, 9, 255, 9, 255};
    EXPECT_TRUE(std::equal(want, want + 8, c.Frame.begin()));
    EXPECT_EQ(c.Frame[8], 9);
}

TEST(Rasterizer, QuadsCrossingTheTopAndBottomRows) {
    Canvas c;
    c.Texture([](int, int) { return 5; });
    render::DrawTexturedQuad({{{-50, -100, 0, 0}, {400, -100, 255, 0}, {400, 300, 255, 255}, {-50, 300, 0, 255}}},
                             c.Texels.data(), c.Frame.data());
    EXPECT_EQ(std::count(c.Frame.begin(), c.Frame.end(), 5), 64000);

    Canvas off;
    off.Texture([](int, int) { return 5; });
    render::DrawTexturedQuad({{{0, -20, 0, 0}, {50, -20, 9, 0}, {50, -1, 9, 9}, {0, -1, 0, 9}}}, off.Texels.data(),
                             off.Frame.data());
    render::DrawTexturedQuad({{{0, 200, 0, 0}, {50, 200, 9, 0}, {50, 9000, 9, 9}, {0, 9000, 0, 9}}}, off.Texels.data(),
                             off.Frame.data());
    render::DrawTexturedQuad({{{0, 50, 0, 0}, {50, 50, 9, 0}, {90, 50, 9, 9}, {0, 50, 0, 9}}}, off.Texels.data(),
                             off.Frame.data());   // all on one row: no edge records it
    EXPECT_TRUE(off.Drawn().empty());
}

TEST(Rasterizer, TextureCoordinatesUseTheirLowEightBits) {
    Canvas a, b;
    a.Texture(Code);
    b.Texture(Code);
    render::DrawTexturedQuad({{{20, 20, 0, 0}, {60, 25, 200, 0}, {55, 70, 200, 200}, {15, 50, 0, 200}}}, a.Texels.data(),
                             a.Frame.data());
    render::DrawTexturedQuad({{{20, 20, 256, -256}, {60, 25, 200, 512}, {55, 70, -56, 200}, {15, 50, 768, 1224}}},
                             b.Texels.data(), b.Frame.data());
    EXPECT_FALSE(a.Drawn().empty());
    EXPECT_EQ(a.Frame, b.Frame);
}

TEST(Rasterizer, EdgeKeepsTheFirstSampleOnEqualX) {
    render::EdgeTable t;
    for (render::EdgeRow& r : t.Rows) r = {render::EdgeLeftStart, render::EdgeRightStart, 0, 0, 0, 0};
    render::ScanEdge(t, 5, 0, 5, 2, 10, 20, 10, 40);
    render::ScanEdge(t, 5, 2, 5, 0, 99, 99, 99, 99);   // same x, walked second
    render::ScanEdge(t, 7, 9, 7, 9, 1, 1, 1, 1);       // horizontal: nothing
    EXPECT_EQ(t.Rows[1].LeftX, 5);
    EXPECT_EQ(t.Rows[1].RightX, 5);
    EXPECT_EQ(t.Rows[1].LeftV, 30);
    EXPECT_EQ(t.Rows[1].RightV, 30);
    EXPECT_EQ(t.Rows[9].LeftX, render::EdgeLeftStart);
    // A long edge far above the screen: only rows 0..199 are recorded, with
    // the values the walk has reached there.  x runs -1000 .. 1000 over
    // rows -1000 .. 1000: at row 0 it is 0, at row 199 it is 199.
    render::ScanEdge(t, -1000, -1000, 1000, 1000, 0, 0, 200, 0);
    EXPECT_EQ(t.Rows[199].RightX, 199);
    EXPECT_EQ(t.Rows[199].RightU, 112);   // du = 200*128 div 2000 = 12; 1199 * 12 >> 7
}

}  // namespace
