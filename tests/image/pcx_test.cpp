#include "image/pcx.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <functional>
#include <type_traits>
#include <vector>

#include "image/pcx_writer.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "tests/support/temp_dir.h"

using namespace image;

namespace {

// A raw file: header with the given bounds and line layout, then data.
std::vector<uint8_t> Picture(int xmin, int xmax, int ymin, int ymax, int planes, int bytesPerLine,
                             const std::vector<uint8_t>& data) {
    std::vector<uint8_t> f(128 + data.size(), 0);
    std::copy(data.begin(), data.end(), f.begin() + 128);
    auto word = [&](int at, int v) {
        f[at] = uint8_t(v & 0xFF);
        f[at + 1] = uint8_t((v >> 8) & 0xFF);
    };
    f[0] = 10, f[1] = 5, f[2] = 1, f[3] = 8;
    word(4, xmin), word(6, ymin), word(8, xmax), word(10, ymax);
    f[65] = uint8_t(planes);
    word(66, bytesPerLine);
    return f;
}

// Decoded image, freed at the end of the scope.
struct Decoded {
    OwnedImage Owned;
    // The order matters: members are initialised as declared, and Header's initialiser decodes
    // into Image, which must by then refer to the pointer inside Owned. Declaring Header first
    // would decode through an unbound reference.
    PcxImage*& Image = Owned.Image;
    PcxHeader Header;
    explicit Decoded(const std::vector<uint8_t>& file) : Header(DecodePcx(file.data(), file.size(), Image)) {}
    std::vector<uint8_t> Row(int y) const {
        // Decoded rows lie Width bytes apart, whatever the file's bytes per line were.
        const uint8_t* p = Image->Pixels + size_t(y) * Image->Width;
        return std::vector<uint8_t>(p, p + Image->Width);
    }
};

int ErrorCode(const std::function<void()>& f) {
    try {
        f();
    } catch (const plat::RuntimeError& e) {
        return e.Code;
    }
    return 0;
}

using Bytes = std::vector<uint8_t>;

TEST(PcxDecode, RunRules) {
    // A byte of C0h or above is a count, in its low six bits, for the value after it, so C3h 05h
    // gives three 5s. A lower byte is one pixel by itself, which is why a single C5h must be
    // written as C1h C5h.
    const struct {
        const char* Name;
        Bytes Data;
        Bytes Pixels;
    } cases[] = {
        {"C3 05: three 5s", {0xC3, 0x05, 0x01}, {5, 5, 5, 1}},
        {"7F: one pixel 7F", {0x7F, 0xC3, 0x02}, {0x7F, 2, 2, 2}},
        {"C1 C5: one pixel C5", {0xC1, 0xC5, 0xC3, 0x01}, {0xC5, 1, 1, 1}},
        {"C0 05: an empty run", {0xC0, 0x05, 0x09, 0xC3, 0x08}, {9, 8, 8, 8}},
        {"a run's value may be C0 or above", {0xC2, 0xC0, 0xC2, 0xFF}, {0xC0, 0xC0, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        Decoded d(Picture(0, 3, 0, 0, 1, 4, c.Data));
        ASSERT_EQ(d.Image->Width, 4) << c.Name;
        EXPECT_EQ(d.Row(0), c.Pixels) << c.Name;
    }
}

TEST(PcxDecode, RunsNeverSpanLines) {
    // A run of 5 starting 2 bytes before the end of line 0 fills those 2;
    // line 1 starts with the byte after the run's value.
    Decoded d(Picture(0, 3, 0, 1, 1, 4, {0x01, 0x02, 0xC5, 0x07, 0x03, 0x04, 0x05, 0x06}));
    EXPECT_EQ(d.Row(0), (Bytes{1, 2, 7, 7}));
    EXPECT_EQ(d.Row(1), (Bytes{3, 4, 5, 6}));
}

TEST(PcxDecode, LinePaddingAndFurtherPlanesAreDropped) {
    // 3 wide, two planes of 2 bytes: lines of 4 bytes, the first 3 kept.
    Decoded d(Picture(0, 2, 0, 1, 2, 2, {1, 2, 3, 9, 4, 5, 6, 9}));
    EXPECT_EQ(d.Row(0), (Bytes{1, 2, 3}));
    EXPECT_EQ(d.Row(1), (Bytes{4, 5, 6}));

    // 301 wide with BytesPerLine 302, as the writer pads odd widths.
    Bytes pixels(301 * 3);
    // The C7h at each seventh pixel needs a count byte even when alone, and the pixels between
    // form short runs. Lines are 302 bytes with 301 kept, so a padding byte that was not dropped
    // would shift the lines after it.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i % 7 == 0 ? 0xC7 : i / 50);
    Bytes palette(768, 0);
    Decoded e(EncodePcx(301, 3, pixels.data(), palette.data()));
    EXPECT_EQ(e.Header.BytesPerLine, 302);
    ASSERT_EQ(e.Image->Width, 301);
    EXPECT_EQ(Bytes(e.Image->Pixels, e.Image->Pixels + pixels.size()), pixels);
}

TEST(PcxDecode, OnlyTheBoundsDifferenceCounts) {
    Decoded d(Picture(10, 329, 7, 8, 1, 320, {0xFF, 0x01}));
    EXPECT_EQ(d.Image->Width, 320);
    EXPECT_EQ(d.Image->Height, 2);
    EXPECT_EQ(d.Image->Pixels[0], 1);  // the offsets move nothing
    EXPECT_EQ(d.Header.XMin, 10);
}

TEST(PcxDecode, WhatTheDataDoesNotReachIsZero) {
    // 4 wide but lines of 2 bytes; the data ends in row 1 of 3.
    Decoded d(Picture(0, 3, 0, 2, 1, 2, {0x01, 0x02, 0x03}));
    EXPECT_EQ(d.Row(0), (Bytes{1, 2, 0, 0}));
    EXPECT_EQ(d.Row(1), (Bytes{3, 0, 0, 0}));
    EXPECT_EQ(d.Row(2), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(d.Image->Rows, 2u);  // rows below are known to be 0
    // A count byte as the very last byte has no value: it writes nothing.
    Decoded e(Picture(0, 1, 0, 0, 1, 2, {0x05, 0xC2}));
    EXPECT_EQ(e.Row(0), (Bytes{5, 0}));
    // A line length of 0 decodes nothing.
    Decoded f(Picture(0, 1, 0, 1, 0, 2, {1, 2, 3, 4}));
    EXPECT_EQ(f.Row(0), (Bytes{0, 0}));
    EXPECT_EQ(f.Row(1), (Bytes{0, 0}));
}

TEST(PcxDecode, EmptyPictures) {
    const Bytes data = {1, 2, 3, 4};
    for (const auto& f : {Picture(5, 4, 0, 3, 1, 4, data),          // XMax below XMin
                          Picture(0, 65535, 0, 3, 1, 4, data),      // the width wraps to 0
                          Picture(0, 3, 9, 2, 1, 4, data)}) {       // YMax below YMin
        Decoded d(f);
        // One side being 0 is enough, and the test does not say which. Image itself must still
        // exist, as it is read here.
        EXPECT_EQ(size_t(d.Image->Width) * d.Image->Height, 0u);
    }
}

TEST(PcxDecode, HugeHeaderOnSmallFileCostsInProportionToTheFile) {
    const uint64_t before = plat::ChargedMemory();
    {
        // 72 bytes of FFh: 36 runs of 63 pixels of value FFh, all in row 0.
        Decoded d(Picture(0, 65534, 0, 65534, 1, 65535, Bytes(72, 0xFF)));
        ASSERT_EQ(d.Image->Width, 65535);
        ASSERT_EQ(d.Image->Height, 65535);
        // The picture has over four thousand million pixels, yet less than 1 MiB may be charged
        // for it. The 36 runs of 63 fill pixels 0 to 2267, and the very last pixel must still read
        // as 0.
        EXPECT_LT(plat::ChargedMemory() - before, uint64_t(1) << 20);
        const uint8_t* px = d.Image->Pixels;
        EXPECT_EQ(px[0], 0xFF);
        EXPECT_EQ(px[36 * 63 - 1], 0xFF);
        EXPECT_EQ(px[36 * 63], 0);
        EXPECT_EQ(px[size_t(65535) * 65535 - 1], 0);
        EXPECT_EQ(d.Image->Rows, 1u);
    }
    EXPECT_EQ(plat::ChargedMemory(), before);
}

TEST(PcxDecode, IntoARecordTheCallerHolds) {
    Bytes store(16, 0xEE);
    // The record's buffer is store, 16 bytes of EEh, so that untouched bytes can be told from
    // cleared ones. The 3 by 3 picture covers the first nine, with the third column zero because
    // lines have 2 bytes.
    PcxImage record{0, 0, store.data(), store.size(), 0, 0};
    // 3x3 from 3 bytes of data: whatever the record held before is cleared.
    const Bytes f = Picture(0, 2, 0, 2, 1, 2, {1, 2, 3});
    EXPECT_EQ(DecodePcxInto(f.data(), f.size(), record).YMax, 2);
    EXPECT_EQ(record.Width, 3);
    EXPECT_EQ(Bytes(store.begin(), store.begin() + 9), (Bytes{1, 2, 0, 3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(store[9], 0xEE);  // nothing past the picture
    // A picture the record cannot hold.
    const Bytes big = Picture(0, 4, 0, 3, 1, 6, {1});
    // 5 by 4 needs 20 bytes and the record has 16.
    EXPECT_EQ(ErrorCode([&] { DecodePcxInto(big.data(), big.size(), record); }), plat::ErrOutOfMemory);
}

TEST(PcxEncode, RoundTripsRunsAndHighValues) {
    Bytes pixels(70 * 2);
    // The 66 fours exceed the 63 that one count can hold, so the writer must split them; the
    // values from C0h to C2h need a count byte even when single.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i < 66 ? 4 : uint8_t(0xC0 + i % 3);
    const Bytes file = EncodePcx(70, 2, pixels.data(), nullptr);
    Decoded d(file);
    ASSERT_EQ(d.Image->Width, 70);
    EXPECT_EQ(Bytes(d.Image->Pixels, d.Image->Pixels + pixels.size()), pixels);
    EXPECT_EQ(file[file.size() - 769], 12);
    EXPECT_EQ(FormatPcxHeader(d.Header),
              "Manufacturer: 10\nVersion:      5\nEncoding:     1\nBitsPerPixel: 8\n"
              "XMin:         0\nYMin:         0\nXMax:         69\nYMax:         1\n"
              "HDPI:         72\nVDPI:         72\nNPlanes:      1\nBytesPerLine: 70\n"
              "PaletteInfo:  1\nHScreenSize:  0\nVScreenSize:  0\n");
}

// The viewer's palette and a stored one are never taken for each other.
static_assert(!std::is_convertible_v<image::StoredPalette, image::Palette> &&
              !std::is_convertible_v<image::Palette, image::StoredPalette>);

TEST(PcxFiles, LoadingPalettesAndErrors) {
    testsupport::TempDir dir;
    Bytes palette(768);
    for (int i = 0; i < 768; ++i) palette[i] = uint8_t(i);
    palette[0] = 255, palette[1] = 4, palette[2] = 3;
    const Bytes pixels = {1, 2, 3, 4, 5, 6};
    Bytes file = EncodePcx(3, 2, pixels.data(), palette.data());
    file[file.size() - 769] = 99;  // the marker before the palette is not looked at
    dir.Write("GRAPHICS/Pic.PCX", file);
    dir.Write("short.pcx", Bytes(100, 0));
    dir.Write("tiny.pcx", Bytes(700, 0));
    testsupport::InDirectory in(dir.Path);

    PcxImage* image = nullptr;
    LoadPcx(image, "graphics\\PIC.PCX");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Bytes(image->Pixels, image->Pixels + 6), pixels);
    FreeImage(image);
    EXPECT_EQ(image, nullptr);
    // Into a record the caller holds, with nothing of the record beyond it.
    Bytes store(7, 0xEE);
    PcxImage record{0, 0, store.data(), 6, 0, 0};
    EXPECT_EQ(LoadPcxInto(record, "GRAPHICS\\pic.pcx").XMax, 2);
    EXPECT_EQ(record.Width, 3);
    EXPECT_EQ(record.Height, 2);
    EXPECT_EQ(store, (Bytes{1, 2, 3, 4, 5, 6, 0xEE}));
    EXPECT_EQ(ErrorCode([&] { LoadPcxInto(record, "none.pcx"); }), plat::ErrFileNotFound);

    Palette p{};
    LoadPcxPalette(p, "GRAPHICS\\PIC.PCX");
    EXPECT_EQ(p[0], 63);
    EXPECT_EQ(p[1], 1);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[767], 255 >> 2);
    // Any file's last 768 bytes are its palette.
    Palette q{};
    Bytes odd(1000, 0);
    odd[232] = 200;
    DecodePcxPalette(odd.data(), odd.size(), q);
    EXPECT_EQ(q[0], 50);

    EXPECT_EQ(ErrorCode([&] { LoadPcx(image, "none.pcx"); }), plat::ErrFileNotFound);
    EXPECT_EQ(ErrorCode([&] { LoadPcx(image, "GRAPHICS"); }), plat::ErrFileNotFound);
    EXPECT_EQ(ErrorCode([&] { LoadPcx(image, "short.pcx"); }), plat::ErrReadPastEnd);
    EXPECT_EQ(ErrorCode([&] { LoadPcxPalette(p, "tiny.pcx"); }), plat::ErrReadPastEnd);
    EXPECT_EQ(ErrorCode([&] { LoadPcxPalette(p, "none.pcx"); }), plat::ErrFileNotFound);
    EXPECT_EQ(image, nullptr);
}

#ifndef _WIN32   // standard input replaced by a pipe with POSIX calls
TEST(PcxFiles, TheDumpWritesTheHeaderThenTakesOneLine) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string input = "taken by the dump\nleft\n";
    ASSERT_EQ(::write(fds[1], input.data(), input.size()), ssize_t(input.size()));
    ::close(fds[1]);
    const int stdinWas = ::dup(0);
    ::dup2(fds[0], 0);
    ::close(fds[0]);
    const Bytes pixels = {1, 2};
    Decoded d(EncodePcx(2, 1, pixels.data(), nullptr));
    testing::internal::CaptureStdout();
    DumpPcxHeader(d.Header);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string next = plat::StdinReadLine();
    ::dup2(stdinWas, 0);
    ::close(stdinWas);
    EXPECT_EQ(out, FormatPcxHeader(d.Header));
    EXPECT_EQ(next, "left");
}
#endif

TEST(PcxImages, CreateAndFreeKeepTheBudget) {
    const uint64_t before = plat::ChargedMemory();
    PcxImage* image = nullptr;
    CreateImage(image, 300, 7);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width, 300);
    EXPECT_GE(image->Capacity, 2100u);
    EXPECT_GE(plat::ChargedMemory() - before, 2100u);
    // 2099 is the last of 300 * 7 pixels, so the picture must be writable up to its end.
    image->Pixels[2099] = 1;
    FreeImage(image);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(plat::ChargedMemory(), before);
}

}  // namespace
