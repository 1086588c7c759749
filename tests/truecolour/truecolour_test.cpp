// The tools' texture making: pictures decoded, resized and mapped to a
// scene palette by its own numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/picture_io.h"
#include "tests/support/scene_files.h"
#include "tests/support/temp_dir.h"
#include "tools/truecolour/palette_map.h"
#include "tools/truecolour/rgba_picture.h"
#include "tools/truecolour/texture_file.h"

namespace {

using truecolour::RgbaPicture;
using truecolour::StoredPalette;

struct Rgba {
    uint8_t R, G, B, A;
};

RgbaPicture Row(const std::vector<Rgba>& pixels) {
    RgbaPicture p{int(pixels.size()), 1, {}};
    for (const Rgba& c : pixels) p.Pixels.insert(p.Pixels.end(), {c.R, c.G, c.B, c.A});
    return p;
}

void Set(StoredPalette& p, int i, uint8_t r, uint8_t g, uint8_t b) {
    p[size_t(i) * 3] = r, p[size_t(i) * 3 + 1] = g, p[size_t(i) * 3 + 2] = b;
}

// Entry 0 black; entry i (255, i, 0); 5 and 9 the same dark blue; 20 a
// colour whose stored values differ from what the screen shows of them.
StoredPalette TestPalette() {
    StoredPalette p{};
    for (int i = 1; i < 256; ++i) Set(p, i, 255, uint8_t(i), 0);
    Set(p, 5, 16, 32, 48);
    Set(p, 9, 16, 32, 48);
    Set(p, 20, 201, 102, 3);  // shown as (203, 101, 0)
    return p;
}

TEST(PaletteMap, ExactColoursKeepTheirIndexOthersGoToTheNearest) {
    const struct {
        Rgba In;
        uint8_t Index;
        bool Exact;
    } cases[] = {
        {{16, 32, 48, 255}, 5, true},     // two entries hold it: the lower
        {{201, 102, 3, 255}, 20, true},   // as the file stores it
        {{203, 101, 0, 255}, 20, true},   // as the screen shows it
        {{255, 130, 0, 255}, 130, true},  // stored by 130, shown by 128 to 131 alike
        {{255, 129, 0, 255}, 129, true},
        {{254, 199, 1, 255}, 196, false}, // nearest: 196 to 199 show (255, 199, 0), the lowest
        {{0, 0, 0, 255}, 5, false},       // entry 0 holds it, but an opaque pixel never becomes 0
        {{16, 32, 48, 127}, 0, false},    // alpha below half: transparent
        {{16, 32, 48, 128}, 5, true},
    };
    for (const auto& c : cases) {
        truecolour::MapReport report;
        const std::vector<uint8_t> out = truecolour::MapToPalette(Row({c.In}), TestPalette(), false, report);
        const std::string name = std::to_string(c.In.R) + "," + std::to_string(c.In.G) + "," +
                                 std::to_string(c.In.B) + "," + std::to_string(c.In.A);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], c.Index) << name;
        EXPECT_EQ(report.Exact, c.Exact ? 1u : 0u) << name;
        EXPECT_EQ(report.Transparent, c.In.A < 128 ? 1u : 0u) << name;
        const bool moved = !c.Exact && c.In.A >= 128;
        ASSERT_EQ(report.Largest.size(), moved ? 1u : 0u) << name;
        if (moved) {
            EXPECT_EQ(report.Largest[0].Index, c.Index);
            EXPECT_GT(report.Largest[0].Difference, 0);
        }
    }
}

TEST(PaletteMap, ReportsTheColoursThatMovedMostFirst) {
    truecolour::MapReport report;
    const std::vector<Rgba> row = {{250, 60, 5, 255}, {0, 0, 0, 255}, {250, 60, 5, 255}, {16, 32, 48, 255},
                                   {200, 200, 200, 255}, {1, 2, 3, 0}};
    truecolour::MapToPalette(Row(row), TestPalette(), false, report);
    EXPECT_EQ(report.Pixels, 6u);
    EXPECT_EQ(report.Exact, 1u);
    EXPECT_EQ(report.Transparent, 1u);
    ASSERT_EQ(report.Largest.size(), 3u);  // each colour once
    for (size_t i = 1; i < report.Largest.size(); ++i)
        EXPECT_GE(report.Largest[i - 1].Difference, report.Largest[i].Difference);
    EXPECT_EQ(report.Largest.back().Rgb, 0xFA3C05u);
    EXPECT_EQ(report.Largest.back().Index, 56);
}

// Between black and white: dithering mixes the two so that the mean light
// is the wanted one, keeps exact pixels, and leaves transparent ones at 0.
TEST(PaletteMap, DitheringMixesNeighboursToTheWantedLight) {
    StoredPalette p{};
    for (int i = 1; i < 256; ++i) Set(p, i, 0, 0, 0);
    Set(p, 2, 255, 255, 255);
    RgbaPicture grey = truecolour::SolidPicture(64, 64, 188, 188, 188);  // about half the light of white
    grey.Pixels[3] = 0;                                                // (0, 0) transparent
    grey.Pixels[4 * 65 + 0] = grey.Pixels[4 * 65 + 1] = grey.Pixels[4 * 65 + 2] = 255;  // (1, 1) white
    truecolour::MapReport plain, dithered;
    const std::vector<uint8_t> flat = truecolour::MapToPalette(grey, p, false, plain);
    const std::vector<uint8_t> mixed = truecolour::MapToPalette(grey, p, true, dithered);
    EXPECT_EQ(flat[0], 0);
    EXPECT_EQ(mixed[0], 0);
    EXPECT_EQ(mixed[65], 2);
    EXPECT_EQ(dithered.Exact, 1u);
    size_t whites = 0;
    for (size_t i = 1; i < flat.size(); ++i)
        if (i != 65) {
            EXPECT_EQ(flat[i], flat[1]);
        }
    for (uint8_t v : mixed) whites += v == 2;
    EXPECT_NEAR(double(whites) / double(mixed.size()), 0.5, 0.05);
}

TEST(Picture, ResizesWithABoxWhereItShrinksAndNearestWhereItGrows) {
    RgbaPicture in{4, 2, {}};
    const std::vector<Rgba> pixels = {{255, 0, 0, 0}, {0, 0, 255, 255}, {10, 10, 10, 255}, {30, 30, 30, 255},
                                      {0, 0, 255, 255}, {0, 0, 255, 255}, {20, 20, 20, 255}, {40, 40, 40, 255}};
    for (const Rgba& c : pixels) in.Pixels.insert(in.Pixels.end(), {c.R, c.G, c.B, c.A});
    // The transparent red lends no colour to its box.
    EXPECT_EQ(truecolour::Resize(in, 2, 1).Pixels, (std::vector<uint8_t>{0, 0, 255, 191, 25, 25, 25, 255}));
    const RgbaPicture wide = truecolour::Resize(in, 8, 1);  // grows across, shrinks down
    ASSERT_EQ(wide.Pixels.size(), 32u);
    EXPECT_EQ(std::vector<uint8_t>(wide.Pixels.begin() + 16, wide.Pixels.begin() + 24),
              (std::vector<uint8_t>{15, 15, 15, 255, 15, 15, 15, 255}));
    const RgbaPicture same = truecolour::Resize(in, 4, 2);
    EXPECT_EQ(same.Pixels, in.Pixels);
}

TEST(Picture, DecodesPicturesAndRefusesWhatIsNotOne) {
    RgbaPicture p;
    std::string error;
    const std::string tga = testsupport::TgaPicture(2, 1, {1, 2, 3, 4, 250, 251, 252, 255});
    ASSERT_TRUE(truecolour::DecodePicture(reinterpret_cast<const uint8_t*>(tga.data()), tga.size(), p, error)) << error;
    EXPECT_EQ(p.Width, 2);
    EXPECT_EQ(p.Height, 1);
    EXPECT_EQ(p.Pixels, (std::vector<uint8_t>{1, 2, 3, 4, 250, 251, 252, 255}));

    // An indexed PNG as the tools write them.
    testsupport::TempDir dir;
    const uint8_t indices[] = {0, 1, 1, 0};
    ASSERT_TRUE(image::WriteIndexedPng(dir.Path + "/p.png", 2, 2, indices, {9, 8, 7, 200, 100, 50}));
    const std::string png = testsupport::ReadFile(dir.Path + "/p.png");
    ASSERT_TRUE(truecolour::DecodePicture(reinterpret_cast<const uint8_t*>(png.data()), png.size(), p, error)) << error;
    EXPECT_EQ(p.Pixels, (std::vector<uint8_t>{9, 8, 7, 255, 200, 100, 50, 255, 200, 100, 50, 255, 9, 8, 7, 255}));

    std::string huge = testsupport::TgaPicture(10000, 10000, {});  // claims 100 million pixels
    // A PNG whose header claims 60000x60000: too large for stb_image to say so.
    std::string hugePng = png;
    hugePng.replace(16, 8, std::string("\x00\x00\xea\x60\x00\x00\xea\x60", 8));
    const std::string noise = "not a picture at all, not even close";
    const struct {
        std::string Bytes, Reason;
    } bad[] = {{noise, "not a picture"},
               {huge, "more than"},
               {hugePng, "60000x60000 pixels: more than"},
               {png.substr(0, png.size() - 20), "damaged"}};
    for (const auto& b : bad) {
        EXPECT_FALSE(truecolour::DecodePicture(reinterpret_cast<const uint8_t*>(b.Bytes.data()), b.Bytes.size(), p, error));
        EXPECT_NE(error.find(b.Reason), std::string::npos) << error;
    }
}

TEST(TextureFile, WritesThePaletteAsStoredAndReadsItBack) {
    testsupport::TempDir dir;
    const StoredPalette p = TestPalette();
    const std::vector<uint8_t> indices = {0, 5, 20, 255};
    const std::vector<uint8_t> bytes = truecolour::EncodeTexture(2, 2, indices, p);
    const std::string file = dir.Write("T.PCX", std::vector<unsigned char>(bytes.begin(), bytes.end()));
    StoredPalette back{};
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(truecolour::ReadScenePalette(file, back, error, warnings)) << error;
    EXPECT_EQ(back, p);
    EXPECT_EQ(warnings, std::vector<std::string>{});
    // Any file's last 768 bytes, as the viewer takes them, with what the
    // checker (and pcxinfo) says of the file: a version 3 header has no
    // 256-colour palette, whatever byte stands before the last 768.
    const std::string whatever = ": the scene's colours are its last 768 bytes, whatever they hold";
    std::vector<uint8_t> old = bytes;
    old[1] = 3;
    struct Case {
        std::string Name;
        std::vector<uint8_t> Bytes;
        std::string Warning;
    } cases[] = {
        {"RAW", std::vector<uint8_t>(800, 0x11), "not a PCX picture (a PCX file starts with the byte 10)" + whatever},
        {"OLD.PCX", old, "no 256-colour palette at its end" + whatever},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(truecolour::ReadScenePalette(dir.Write(c.Name, c.Bytes), back, error, warnings)) << c.Name;
        EXPECT_EQ(back[767], c.Bytes.back()) << c.Name;
        EXPECT_EQ(warnings, std::vector<std::string>{c.Warning}) << c.Name;
    }
    EXPECT_FALSE(truecolour::ReadScenePalette(dir.Write("SHORT", std::string(700, 'x')), back, error, warnings));
    EXPECT_NE(error.find("shorter than a palette"), std::string::npos);
    EXPECT_FALSE(truecolour::ReadScenePalette(dir.Path + "/NONE.PCX", back, error, warnings));
    EXPECT_EQ(error, "no such file");
}

}  // namespace
