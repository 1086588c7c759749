// shptex as a user runs it: a picture becomes a PCX texture the viewer
// reads, in the scene palette's own numbers; bad input writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "image/pcx.h"
#include "image/pcx_writer.h"
#include "tests/support/run_program.h"
#include "tests/support/scene_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_match.h"

using namespace testsupport;

namespace {

// Entry i is (i, 255 - i, 7) as stored in the file.
std::vector<uint8_t> Palette() {
    // 256 entries of three bytes make 768 in all. The third byte is 7 throughout, so a colour with
    // another value there, such as (255, 0, 255), has no exact match.
    std::vector<uint8_t> p;
    for (int i = 0; i < 256; ++i) p.insert(p.end(), {uint8_t(i), uint8_t(255 - i), 7});
    return p;
}

// The one pixel is filler to make a valid picture; the tests use the file for its palette alone.
std::string PaletteFile() {
    const uint8_t pixel = 1;
    const std::vector<uint8_t> palette = Palette();
    const std::vector<uint8_t> f = image::EncodePcx(1, 1, &pixel, palette.data());
    return std::string(f.begin(), f.end());
}

TEST(Shptex, WritesATextureInTheScenePalettesNumbers) {
    TempDir dir;
    dir.Write("GRAPHICS/HOUSE.PCX", PaletteFile());
    // Entry 40 exactly, transparent, something no entry holds, entry 200.
    dir.Write("in.tga", TgaPicture(2, 2, {40, 215, 7, 255, 9, 9, 9, 0, 255, 0, 255, 255, 200, 55, 7, 255}));
    ProgramResult r = RunTool("shptex", {"in.tga", "OUT.PCX"}, {.WorkDir = dir.Path});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout, "");
    EXPECT_NE(r.Stderr.find("wrote OUT.PCX, 2x2, in the palette of GRAPHICS/HOUSE.PCX\n"), std::string::npos) << r.Stderr;
    // The opaque pixels are the first, third and fourth. (40, 215, 7) and (200, 55, 7) are entries
    // 40 and 200, since 255 - 40 = 215 and 255 - 200 = 55; magenta misses, hence 2 of 3.
    EXPECT_NE(r.Stderr.find("2 of 3 opaque pixels kept their colour exactly; 1 transparent (index 0)\n"),
              std::string::npos) << r.Stderr;
    // The report must name the colour that was replaced. What it became is left open, so the
    // matching rule can change without breaking this line.
    EXPECT_NE(r.Stderr.find("  #FF00FF -> "), std::string::npos) << r.Stderr;

    const std::string out = ReadFile(dir.Path + "/OUT.PCX");
    image::PcxImage* image = nullptr;
    // The header comes back by value and the picture through the pointer, which FreeImage releases
    // below.
    const image::PcxHeader h = image::DecodePcx(reinterpret_cast<const uint8_t*>(out.data()), out.size(), image);
    EXPECT_EQ(h.BitsPerPixel, 8);
    EXPECT_EQ(h.NPlanes, 1);
    EXPECT_EQ(h.Encoding, 1);
    ASSERT_EQ(image->Width * image->Height, 4);
    EXPECT_EQ(image->Pixels[0], 40);
    EXPECT_EQ(image->Pixels[1], 0);
    // Index 0 means transparent, so an opaque colour without an exact match must still land on
    // some other index.
    EXPECT_NE(image->Pixels[2], 0);
    EXPECT_EQ(image->Pixels[3], 200);
    image::FreeImage(image);
    const std::vector<uint8_t> palette = Palette();
    // A PCX file ends with the marker byte 0x0C and 768 palette bytes, 769 together. The palette
    // must come through unchanged.
    EXPECT_EQ(out.substr(out.size() - 769), "\x0C" + std::string(palette.begin(), palette.end()));

    // --size and --palette: a 1x1 of the mean of the opaque pixels.
    dir.Write("pal/P.PCX", PaletteFile());
    r = RunTool("shptex", {"--size", "1x1", "--palette", "pal/P.PCX", "--dither", "in.tga", "small.pcx"}, {.WorkDir = dir.Path});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_NE(r.Stderr.find("wrote small.pcx, 1x1, in the palette of pal/P.PCX\n"), std::string::npos) << r.Stderr;
}

TEST(Shptex, BadInputGetsAReasonAndWritesNothing) {
    TempDir dir;
    dir.Write("GRAPHICS/HOUSE.PCX", PaletteFile());
    dir.Write("in.tga", TgaPicture(1, 1, {1, 2, 3, 255}));
    dir.Write("note.txt", "not a picture\n");
    // This makes a directory with no GRAPHICS in it. The case run there lacks in.tga as well, yet
    // expects the palette message, so the palette has to be reported first.
    dir.Write("empty/keep", "");
    // An empty WorkDir means the temporary directory itself. Exit is 1 when a file cannot be read
    // or written and 2 when the command line is wrong; the latter also adds the hint about --help.
    const struct {
        std::vector<std::string> Args;
        std::string WorkDir, Stderr;
        int Exit;
    } cases[] = {
        {{"in.tga", "out.pcx"}, "empty", "shptex: cannot read the palette GRAPHICS/HOUSE.PCX: no such file\n", 1},
        {{"missing.png", "out.pcx"}, "", "shptex: cannot read missing.png: no such file\n", 1},
        {{"note.txt", "out.pcx"}, "", "shptex: cannot read note.txt: not a picture that can be read (*)\n", 1},
        {{"--palette", "note.txt", "in.tga", "out.pcx"}, "", "shptex: cannot read the palette note.txt: shorter than a palette (14 bytes)\n", 1},
        {{"in.tga", "no/dir/out.pcx"}, "", "shptex: cannot write no/dir/out.pcx: no such file\n", 1},
        {{"--size", "0x5", "in.tga", "out.pcx"}, "", "shptex: --size wants WxH, each from 1 to 8192, not '0x5'\nTry 'shptex --help'.\n", 2},
        {{"--size", "9000x5", "in.tga", "out.pcx"}, "", "shptex: --size wants WxH, each from 1 to 8192, not '9000x5'\nTry 'shptex --help'.\n", 2},
        {{"in.tga"}, "", "shptex: wants IN and OUT.PCX\nTry 'shptex --help'.\n", 2},
    };
    for (const auto& c : cases) {
        const std::string work = c.WorkDir.empty() ? dir.Path : dir.Path + "/" + c.WorkDir;
        ProgramResult r = RunTool("shptex", c.Args, {.WorkDir = work});
        const std::string what = c.Args[0] + " " + c.Args.back();
        EXPECT_EQ(r.ExitCode, c.Exit) << what;
        EXPECT_TRUE(Matches(r.Stderr, c.Stderr)) << what << ": " << r.Stderr;
        EXPECT_FALSE(std::filesystem::exists(work + "/out.pcx")) << what;
    }
}

}  // namespace
