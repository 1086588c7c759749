// shptex — makes a texture for a scene out of any picture: reads PNG, JPEG,
// GIF, BMP or TGA, maps its colours to the scene's palette (by the palette's
// own numbers, which the viewer draws with) and writes an 8-bit run-length
// PCX with that palette at its end.  What changed goes to standard error.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/options.h"
#include "scene/loader.h"
#include "tools/truecolour/palette_map.h"
#include "tools/truecolour/rgba_picture.h"
#include "tools/truecolour/texture_file.h"

namespace {

// The size limits and the default palette are spelled out in this text, so a change to MaxSide,
// MaxPcxSide or the default path must be made here too.
const char* Usage =
    "usage: shptex [--palette PCX] [--dither] [--size WxH] IN OUT.PCX\n"
    "Makes the picture IN (PNG, JPEG, GIF, BMP or TGA) a texture in the scene's\n"
    "palette: OUT.PCX, 8 bits per pixel in one plane, run-length encoded, with\n"
    "the palette at its end.  A colour the palette holds keeps that entry's\n"
    "number (the lowest other than 0); any other colour becomes the nearest\n"
    "entry in OKLab.  Pixels with alpha below half become 0, which a texture\n"
    "leaves transparent; an opaque pixel never becomes 0.  Standard error tells\n"
    "how many pixels kept their colour exactly and which colours moved most.\n"
    "  --palette PCX  the palette: the last 768 bytes of PCX, as the viewer reads\n"
    "                 GRAPHICS\\HOUSE.PCX (default: GRAPHICS/HOUSE.PCX of the\n"
    "                 current directory)\n"
    "  --dither       spread each pixel's colour error to its neighbours\n"
    "                 (Floyd-Steinberg) in place of the nearest colour alone\n"
    "  --size WxH     resize first, to W x H pixels (1..8192 each): a box filter\n"
    "                 (the mean of the pixels covered) where the picture\n"
    "                 shrinks, nearest neighbour where it grows.  The viewer\n"
    "                 shows a texture at 256x256 (320x200 pictures folded into\n"
    "                 it, any other size scaled)\n"
    "  -h, --help     this text\n"
    "  --version      the version\n"
    "Exit status: 0 when OUT.PCX was written, 1 when IN or the palette cannot be\n"
    "read or OUT.PCX cannot be written, 2 for a bad command line.\n";

const plat::ProgramUsage Program{"shptex", Usage};

constexpr int MaxSide = 8192;
// Matters for pictures kept at their own size, because --size already stops at MaxSide.
constexpr int MaxPcxSide = 65535;

// Splits at the first x, so "640x480" gives 640 and 480, while in "1x2x3" the height "2x3" fails
// the digit test. w may already be changed when the height fails, so neither value may be used
// after false.
bool ParseSize(const std::string& text, int& w, int& h) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    const auto number = [](const std::string& s, int& v) {
        // The digit test shuts out the signs and spaces that stoi would accept, and the length
        // limit keeps it from overflowing: "99999" converts and then fails the range test.
        if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return false;
        v = std::stoi(s);
        return v >= 1 && v <= MaxSide;
    };
    return number(text.substr(0, x), w) && number(text.substr(x + 1), h);
}

std::string Hex(uint32_t rgb) {
    // Room for the number sign, six digits and the closing zero; the mask below keeps the value to
    // six digits.
    char s[8];
    std::snprintf(s, sizeof s, "#%06X", unsigned(rgb & 0xFFFFFF));
    return s;
}

// Exact pixels are counted among the opaque ones. With 100 pixels, 10 transparent and 80 exact, it
// prints 80 of 90 and then 10 moved.
void Report(const truecolour::MapReport& r) {
    const uint64_t opaque = r.Pixels - r.Transparent;
    std::fprintf(stderr, "shptex: %llu of %llu opaque pixels kept their colour exactly",
                 (unsigned long long)r.Exact, (unsigned long long)opaque);
    if (r.Transparent) std::fprintf(stderr, "; %llu transparent (index 0)", (unsigned long long)r.Transparent);
    std::fprintf(stderr, "\n");
    // Empty means that no pixel moved, so there is no average to give.
    if (r.Largest.empty()) return;
    std::fprintf(stderr, "shptex: %llu moved to the nearest colour, by %.1f on average (OKLab x 100); most:\n",
                 (unsigned long long)(opaque - r.Exact), r.MeanDifference);
    for (const truecolour::ColourMiss& m : r.Largest)
        std::fprintf(stderr, "  %s -> %3u %s  difference %.1f\n", Hex(m.Rgb).c_str(), unsigned(m.Index),
                     Hex(m.Shown).c_str(), m.Difference);
}

// Returns the exit status for files that cannot be read or written, so that Main can return the
// call itself. Command line errors go through UsageError instead.
int Fail(const std::string& what, const std::string& name, const std::string& reason) {
    std::fprintf(stderr, "%s\n", plat::CannotLine("shptex", what, name, reason).c_str());
    return 1;
}

// Checks the whole command line before opening a file, then reads the palette and the picture,
// resizes, maps, encodes and writes. The output is touched only after all the earlier steps have
// succeeded.
int Main(int argc, char** argv) {
    plat::CommandLine line;
    if (!plat::ParseCommandLine(Program, argc, argv, {{"palette", 0, true}, {"dither", 0, false}, {"size", 0, true}},
                                line))
        return 0;
    // Set before the options are read, so --palette replaces it; of repeated options the last one
    // counts.
    std::string palettePath = plat::Slashes(scene::PaletteFileName);
    bool dither = false;
    // Zero stands for no --size, which is unambiguous because ParseSize accepts nothing below 1.
    int width = 0, height = 0;
    // The last branch takes whatever is neither palette nor dither as size, so an option added to
    // the table above needs a branch of its own before it.
    for (const plat::GivenOption& o : line.Options) {
        if (o.Name == "palette") {
            if (o.Value.empty()) plat::UsageError(Program, "--palette needs a file name");
            palettePath = o.Value;
        } else if (o.Name == "dither") {
            dither = true;
        } else if (!ParseSize(o.Value, width, height)) {
            plat::UsageError(Program, "--size wants WxH, each from 1 to " + std::to_string(MaxSide) + ", not '" +
                                          o.Value + "'");
        }
    }
    // Both operands must exist before the references below are taken.
    if (line.Operands.size() != 2) plat::UsageError(Program, "wants IN and OUT.PCX");
    const std::string& in = line.Operands[0];
    const std::string& out = line.Operands[1];
    if (in.empty() || out.empty()) plat::UsageError(Program, "an empty file name");

    truecolour::StoredPalette palette{};
    std::string error;
    std::vector<std::string> warnings;
    if (!truecolour::ReadScenePalette(palettePath, palette, error, warnings))
        return Fail("read the palette", palettePath, error);
    // Warnings do not stop the run: the palette was read and is used.
    for (const std::string& w : warnings) std::fprintf(stderr, "shptex: %s: %s\n", palettePath.c_str(), w.c_str());
    truecolour::RgbaPicture picture;
    if (!truecolour::ReadPicture(in, picture, error)) return Fail("read", in, error);
    // Testing the width is enough, since ParseSize sets both sides or the command line is refused.
    if (width) picture = truecolour::Resize(picture, width, height);
    // Checked after resizing, so a picture 70000 pixels wide is refused as it stands but accepted
    // with --size 256x256.
    if (picture.Width > MaxPcxSide || picture.Height > MaxPcxSide)
        return Fail("write", out, std::to_string(picture.Width) + "x" + std::to_string(picture.Height) +
                                      " is larger than a PCX picture can be (65535 a side): use --size");

    truecolour::MapReport report;
    // One index for each pixel, row by row, matching the width and height passed to the encoder.
    // The mapping also fills report, which is printed at the end.
    const std::vector<uint8_t> indices = truecolour::MapToPalette(picture, palette, dither, report);
    const std::vector<uint8_t> bytes = truecolour::EncodeTexture(picture.Width, picture.Height, indices, palette);
    // This write tells of failure by throwing, unlike the readers above, which return false; the
    // catch turns it into the same error line and status.
    try {
        plat::WriteWholeFile(out, std::string(bytes.begin(), bytes.end()), "shptex.write");
    } catch (const plat::RuntimeError& e) {
        return Fail("write", out, e.Reason);
    }
    // Printed after the write, so the figures describe a file that exists.
    std::fprintf(stderr, "shptex: wrote %s, %dx%d, in the palette of %s\n", out.c_str(), picture.Width,
                 picture.Height, palettePath.c_str());
    Report(report);
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return plat::RunProgram(Main, argc, argv); }
