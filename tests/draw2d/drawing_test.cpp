#include "draw2d/drawing.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/random.h"
#include "tests/support/temp_dir.h"

using namespace draw2d;
using namespace display;
using namespace image;

namespace {

// Pixel (x, y) of the test images: non-zero and telling of its place.
uint8_t Mark(int x, int y) { return uint8_t((x * 7 + y * 13) % 251 + 1); }

struct Image {
    OwnedImage Owned;
    PcxImage*& Ptr = Owned.Image;
    Image(int w, int h) {
        CreateImage(Ptr, uint16_t(w), uint16_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) Ptr->Pixels[y * w + x] = Mark(x, y);
    }
    const PcxImage& operator*() const { return *Ptr; }
};

class Drawing : public testing::Test {
protected:
    void SetUp() override {
        InitDisplay();
        ClearFrame(FrameBuffer);
    }
    static uint8_t At(int x, int y) { return FrameBuffer[y * 320 + x]; }
    static int NonZero() {
        int n = 0;
        for (int i = 0; i < FrameBytes; ++i) n += FrameBuffer[i] != 0;
        return n;
    }
};

TEST_F(Drawing, PutImageClipsAtEveryEdge) {
    Image img(10, 10);
    PutImage(-5, 195, *img);  // its top-right quarter in the bottom-left corner
    for (int y = 195; y < 200; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(At(x, y), Mark(x + 5, y - 195));
    EXPECT_EQ(NonZero(), 25);

    ClearFrame(FrameBuffer);
    PutImage(315, 0, *img);  // its left five columns
    for (int y = 0; y < 10; ++y)
        for (int x = 315; x < 320; ++x) ASSERT_EQ(At(x, y), Mark(x - 315, y));
    EXPECT_EQ(NonZero(), 50);

    ClearFrame(FrameBuffer);
    Image wide(400, 3);  // wider than the screen, at a negative x: rows stay aligned
    PutImage(-50, 20, *wide);
    for (int y = 20; y < 23; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(At(x, y), Mark(x + 50, y - 20));
    EXPECT_EQ(NonZero(), 960);

    ClearFrame(FrameBuffer);
    Image tall(4, 4);  // last row on MaxY - 1: exactly its own rows
    PutImage(0, 195, *tall);
    EXPECT_EQ(At(0, 198), Mark(0, 3));
    EXPECT_EQ(NonZero(), 16);

    ClearFrame(FrameBuffer);
    for (auto [x, y] : {std::pair{-10, 0}, {320, 0}, {0, 200}, {0, -10}, {-32768, -32768}, {32767, 32767}})
        PutImage(int16_t(x), int16_t(y), *img);
    EXPECT_EQ(NonZero(), 0);
}

TEST_F(Drawing, PutImageIsTransparent) {
    Image img(3, 1);
    img.Ptr->Pixels[1] = 0;
    std::memset(FrameBuffer, 9, 10);
    PutImage(0, 0, *img);
    EXPECT_EQ(At(0, 0), Mark(0, 0));
    EXPECT_EQ(At(1, 0), 9);
    EXPECT_EQ(At(2, 0), Mark(2, 0));
}

TEST_F(Drawing, PutImageScaledStretchesAndClips) {
    Image img(160, 100);
    PutImageScaled(319, 199, 0, 0, *img);  // corners in either order
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(At(x, y), Mark(x / 2, y / 2)) << x << "," << y;

    // Clipped on the left: the visible part is what the whole drawing shows there.
    ClearFrame(FrameBuffer);
    Image small(4, 2);
    PutImageScaled(-6, 10, 5, 13, *small);  // 12 wide, 4 tall
    // Step across 4 * 65536 div 12 = 21845 (just under a third): the column
    // at i = 6 is 131070 >> 16 = 1.  Step down 32768 (a half).
    for (int y = 10; y <= 13; ++y)
        for (int x = 0; x <= 5; ++x)
            ASSERT_EQ(At(x, y), Mark(((x + 6) * 21845) >> 16, (y - 10) / 2)) << x << "," << y;
    EXPECT_EQ(At(0, 10), Mark(1, 0));
    EXPECT_EQ(NonZero(), 24);
}

TEST_F(Drawing, PutImageDirectWritesTheScreenOpaque) {
    Image img(10, 4);
    img.Ptr->Pixels[0] = 0;
    std::memset(VisibleScreen, 5, FrameBytes);
    PutImageDirect(315, 198, *img);
    EXPECT_EQ(VisibleScreen[198 * 320 + 315], 0);  // 0 is copied too
    EXPECT_EQ(VisibleScreen[199 * 320 + 319], Mark(4, 1));
    EXPECT_EQ(VisibleScreen[198 * 320 + 314], 5);
    EXPECT_EQ(NonZero(), 0);  // not the FrameBuffer
}

TEST_F(Drawing, TileImageCoversTheClipRect) {
    Image img(7, 5);
    TileImage(3, -2, *img);  // offsets brought to -4 and -2
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(At(x, y), Mark((x + 4) % 7, (y + 2) % 5)) << x << "," << y;
}

TEST(DrawingImages, SubImagesAndFrames) {
    Image sheet(20, 10);
    PcxImage* sub = nullptr;
    NewSubImage(*sheet, 2, 3, 5, 4, sub);
    ASSERT_EQ(sub->Width, 4);
    ASSERT_EQ(sub->Height, 2);
    EXPECT_EQ(sub->Pixels[0], Mark(2, 3));
    EXPECT_EQ(sub->Pixels[7], Mark(5, 4));

    CopySubImage(*sheet, 0, 0, 1, 1, *sub);  // into an image large enough
    EXPECT_EQ(sub->Width, 2);
    EXPECT_EQ(sub->Pixels[3], Mark(1, 1));
    CopySubImage(*sheet, 0, 0, 9, 9, *sub);  // too large for it: unchanged
    EXPECT_EQ(sub->Width, 2);
    FreeImage(sub);

    NewSubImage(*sheet, 17, -2, 25, 1, sub);  // cut to the sheet
    EXPECT_EQ(sub->Width, 3);
    EXPECT_EQ(sub->Height, 2);
    EXPECT_EQ(sub->Pixels[0], Mark(17, 0));
    FreeImage(sub);

    // Frames 3 wide, 2 tall, 2 per row, gaps 1 and 2; stored from index 1.
    std::array<PcxImage*, 4> frames{};
    CutFrames(*sheet, 1, 0, 3, 2, 2, 1, 2, 1, 5, frames);
    EXPECT_EQ(frames[0], nullptr);
    const int origin[][2] = {{1, 0}, {5, 0}, {1, 4}};
    for (int i = 0; i < 3; ++i) {
        const PcxImage* f = frames[size_t(i + 1)];
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Width, 3);
        EXPECT_EQ(f->Pixels[0], Mark(origin[i][0], origin[i][1]));
        EXPECT_EQ(f->Pixels[5], Mark(origin[i][0] + 2, origin[i][1] + 1));
    }
    for (auto& f : frames) FreeImage(f);
    CutFrames(*sheet, 0, 0, 1, 1, 0, 0, 0, 0, 3, frames);  // no frames per row
    EXPECT_EQ(frames[0], nullptr);
}

TEST(DrawingImages, Mirror) {
    Image img(5, 2);
    PcxImage* m = nullptr;
    NewMirrorImage(*img, m);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(m->Pixels[y * 5 + x], Mark(4 - x, y));
    MirrorImage(*m, *m);  // in place: back to the original
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(m->Pixels[y * 5 + x], Mark(x, y));
    FreeImage(m);
}

// The rectangle (1, 0)-(2, 1) of 01 02 03 / 04 05 06 is 02 03 / 05 06, and
// the mirror 03 02 01 / 06 05 04, also when the result goes into the source
// image itself (or, for NewSubImage, into the pointer that held it).
TEST(DrawingImages, CopiesIntoTheirOwnSourceSeeTheSourceAsItWas) {
    const std::vector<uint8_t> sub{2, 3, 5, 6}, mirrored{3, 2, 1, 6, 5, 4};
    auto small = [] {
        PcxImage* p = nullptr;
        CreateImage(p, 3, 2);
        for (uint8_t i = 0; i < 6; ++i) p->Pixels[i] = uint8_t(i + 1);
        return p;
    };
    auto pixels = [](const PcxImage& p) {
        return std::vector<uint8_t>(p.Pixels, p.Pixels + size_t(p.Width) * p.Height);
    };

    PcxImage* img = small();
    CopySubImage(*img, 1, 0, 2, 1, *img);
    EXPECT_EQ(img->Width, 2);
    EXPECT_EQ(img->Height, 2);
    EXPECT_EQ(pixels(*img), sub);
    FreeImage(img);

    img = small();
    PcxImage* original = img;
    NewSubImage(*img, 1, 0, 2, 1, img);
    EXPECT_NE(img, original);
    EXPECT_EQ(pixels(*img), sub);
    EXPECT_EQ(pixels(*original), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    FreeImage(img);
    FreeImage(original);

    img = small();
    MirrorImage(*img, *img);
    EXPECT_EQ(pixels(*img), mirrored);
    FreeImage(img);

    // A wider image, every rectangle of it, into itself.
    for (int x1 = 0; x1 < 6; ++x1)
        for (int y1 = 0; y1 < 4; ++y1)
            for (int x2 = x1; x2 < 6; ++x2)
                for (int y2 = y1; y2 < 4; ++y2) {
                    Image big(6, 4);
                    CopySubImage(*big, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), *big.Ptr);
                    for (int y = 0; y <= y2 - y1; ++y)
                        for (int x = 0; x <= x2 - x1; ++x)
                            ASSERT_EQ(big.Ptr->Pixels[y * (x2 - x1 + 1) + x], Mark(x1 + x, y1 + y))
                                << x1 << "," << y1 << "-" << x2 << "," << y2;
                }
}

TEST(DrawingColors, RelocateColors) {
    Palette p;
    for (int i = 0; i < 768; ++i) p[i] = uint8_t(i % 60 + 1);
    const Palette old = p;
    Image img(4, 1);
    const uint8_t values[] = {0, 1, 2, 3};
    std::memcpy(img.Ptr->Pixels, values, 4);
    RelocateColors(*img.Ptr, p, 3, 1);  // overlapping move
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p[3 + i], old[i]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p[9 + i], old[6 + i]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i], 0);
    for (int i = 12; i < 768; ++i) ASSERT_EQ(p[i], 0);
    EXPECT_EQ(std::vector<uint8_t>(img.Ptr->Pixels, img.Ptr->Pixels + 4), (std::vector<uint8_t>{1, 2, 3, 0}));

    const Palette kept = p;
    RelocateColors(*img.Ptr, p, 200, 100);  // past the palette: nothing
    EXPECT_EQ(p, kept);
}

TEST(DrawingColors, LerpTruncatesTowardZeroAndGradientShifts) {
    ColorTriple r;
    LerpColor(r, ColorTriple{-7, 10, 255}, ColorTriple{0, 20, 0}, 1, 3);
    EXPECT_EQ(r.Red, -4);  // -14 / 3
    EXPECT_EQ(r.Green, 13);
    EXPECT_EQ(r.Blue, 170);

    Palette p;
    p.Bytes.fill(7);
    GradientPalette(p, 10, ColorTriple{0, 0, 0}, 14, ColorTriple{252, 128, 4});
    for (int k = 0; k <= 4; ++k) {
        EXPECT_EQ(p[(10 + k) * 3], (63 * k) >> 2);
        EXPECT_EQ(p[(10 + k) * 3 + 1], (32 * k) >> 2);
        EXPECT_EQ(p[(10 + k) * 3 + 2], k >> 2);
    }
    EXPECT_EQ(p[9 * 3 + 2], 7);
    EXPECT_EQ(p[15 * 3], 7);
    const Palette kept = p;
    GradientPalette(p, 5, ColorTriple{0, 0, 0}, 5, ColorTriple{9, 9, 9});
    EXPECT_EQ(p, kept);
}

TEST(DrawingRows, ClearRowsStaysInTheBuffer) {
    std::vector<uint8_t> buf(FrameBytes, 1);
    ClearRows(buf.data(), 198, 5);
    EXPECT_EQ(buf[197 * 320 + 319], 1);
    EXPECT_EQ(buf[198 * 320], 0);
    EXPECT_EQ(buf[63999], 0);
    ClearRows(buf.data(), -3, 4);
    EXPECT_EQ(buf[319], 0);
    EXPECT_EQ(buf[320], 1);
    ClearRows(buf.data(), 10, -5);
    ClearRows(buf.data(), 500, 2);
    EXPECT_EQ(buf[10 * 320], 1);
}

TEST_F(Drawing, LinesClipAsStated) {
    HLine(-10, 5, 15, 3);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(At(x, 5), 3);
    EXPECT_EQ(NonZero(), 5);
    VLine(20, 20, 0, 3);
    HLine(100, 5, -4, 3);
    HLine(320, 5, 4, 3);
    HLine(0, 200, 4, 3);
    HLine(-20, 5, 20, 3);  // ends on MinX - 1
    EXPECT_EQ(NonZero(), 5);
    HLine(310, 7, 100, 4);
    EXPECT_EQ(At(319, 7), 4);
    EXPECT_EQ(At(0, 8), 0);
    VLine(0, 195, 50, 6);
    EXPECT_EQ(At(0, 199), 6);
    EXPECT_EQ(NonZero(), 5 + 10 + 5);
}

TEST_F(Drawing, FontAndText) {
    std::vector<unsigned char> font(4 + 256 * 8, 0);
    for (int r = 0; r < 8; ++r) font[4 + 8 * 'a' + r] = 0x80;  // a: its left column
    font[4 + 8 * 'b'] = 0x01;                                 // b: top row, right pixel
    testsupport::TempDir dir;
    dir.Write("FONT.FNT", font);
    {
        testsupport::InDirectory in(dir.Path);
        LoadFont("font.fnt");
    }
    DrawTextLines(10, 20, 5, "a\\nb");
    for (int r = 0; r < 8; ++r) EXPECT_EQ(At(10, 20 + r), 5);
    EXPECT_EQ(At(17, 28), 5);
    EXPECT_EQ(NonZero(), 9);

    ClearFrame(FrameBuffer);
    DrawTextLines(0, 0, 5, "\\xa\\");  // backslash and x vanish, so does a final backslash
    EXPECT_EQ(At(0, 0), 5);
    EXPECT_EQ(NonZero(), 8);

    ClearFrame(FrameBuffer);
    DrawText(0, 0, 7, "ab");
    EXPECT_EQ(At(0, 0), 7);
    EXPECT_EQ(At(15, 0), 7);
    DrawText(0, 0, 7, "");
    EXPECT_EQ(NonZero(), 9);

    ClearFrame(FrameBuffer);
    DrawChar(315, 196, 2, 'b');  // glyphs off the screen are cut there
    DrawChar(-7, -7, 2, 'b');
    DrawChar(1000, 1000, 2, 'a');
    EXPECT_EQ(NonZero(), 0);
    DrawChar(-7, 199, 2, 'b');
    EXPECT_EQ(At(0, 199), 2);
    EXPECT_EQ(NonZero(), 1);
}

TEST_F(Drawing, StarsDrawFromTheirDepth) {
    const Star stars[] = {{0, 199, 255}, {10, 10, 128}, {5, 5, 0}, {-1, 0, 1}};
    DrawStars("n", 4, 100, 200, stars);
    EXPECT_EQ(At(0, 199), 100);                      // on MaxY, far colour at depth 255
    EXPECT_EQ(At(20, 20), 200 - 128 * 100 / 255);   // 150
    EXPECT_EQ(NonZero(), 2);                         // depth 0 and off-screen are not drawn

    ClearFrame(FrameBuffer);
    const Star one[] = {{0, 0, 64}};
    DrawStars("zh", 1, 1, 1, one);  // from the middle, a 16-pixel line
    for (int x = 159; x < 175; ++x) EXPECT_EQ(At(x, 99), 1);
    EXPECT_EQ(NonZero(), 16);
    DrawStars("zv", 1, 1, 1, one);
    EXPECT_EQ(At(159, 114), 1);
    DrawStars("z", 5, 1, 1, one);  // no shape letter; more stars asked than held
    EXPECT_EQ(NonZero(), 31);
}

TEST(Stars, InitAndMoveDrawFromTheGenerator) {
    std::array<Star, 3> s{};
    plat::ResetRandom();
    InitStars("x", 9, s);  // at most the three stars held
    plat::ResetRandom();
    for (const Star& star : s) {
        const int z = plat::Random(255) + 1;
        const int x = plat::Random(320) * z / 256;
        const int y = plat::Random(200) * z / 256;
        EXPECT_EQ(star.Z, z);
        EXPECT_EQ(star.X, x);
        EXPECT_EQ(star.Y, y);
    }

    plat::ResetRandom();
    InitStars("zoom", 1, s);
    plat::ResetRandom();
    const int z = plat::Random(255) + 1;
    EXPECT_EQ(s[0].X, (plat::Random(320) - 160) * z / 64);
    EXPECT_EQ(s[0].Y, (plat::Random(200) - 100) * z / 64);

    // Depth leaves 1..255: re-created far away when moving away.
    s[0] = Star{7, 7, 5};
    plat::ResetRandom();
    MoveStars("z", 1, -10, s);
    EXPECT_EQ(s[0].Z, 255);
    plat::ResetRandom();
    EXPECT_EQ(s[0].X, plat::Random(320) - 160);
    s[0] = Star{7, 7, 5};
    MoveStars("z", 1, 10, s);
    EXPECT_EQ(s[0].Z, 15);
    EXPECT_EQ(s[0].X, 7);

    // Sideways: a star leaving on the left comes back at the right edge.
    s[0] = Star{1, 10, 128};
    plat::ResetRandom();
    MoveStars("x", 1, -5, s);
    plat::ResetRandom();
    const int nz = plat::Random(255) + 1;
    EXPECT_EQ(s[0].Z, nz);
    EXPECT_EQ(s[0].X, (319 + plat::Random(20) - 20) * nz / 256);
    EXPECT_EQ(s[0].Y, plat::Random(200) * nz / 256);
    // A star that stays inside just moves.
    s[1] = Star{100, 10, 128};
    MoveStars("x", 2, -5, std::span<Star>(s).subspan(1));
    EXPECT_EQ(s[1].X, 95);
    EXPECT_EQ(s[1].Z, 128);
    // Kinds without x, y or z leave the stars alone.
    const Star before = s[1];
    MoveStars("n", 1, 5, std::span<Star>(s).subspan(1));
    EXPECT_EQ(s[1].X, before.X);
}

}  // namespace
