// pcxinfo — reads PCX pictures as the viewer does and prints, per file, its
// name, the fifteen header lines and the decoded size; or, with --png,
// writes one decoded picture as an indexed PNG with the file's palette; or,
// with --palette, lists a file's 256 colours (and with --png draws them).
// What the viewer shows other than meant gets a warning line on stderr.
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "check/picture_findings.h"
#include "display/overlay_text.h"
#include "image/pcx.h"
#include "image/picture_io.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/options.h"

namespace {

const char* Usage =
    "usage: pcxinfo FILE...\n"
    "       pcxinfo --png OUT.png FILE\n"
    "       pcxinfo --palette [--png SWATCH.png] FILE\n"
    "Reads 256-colour PCX pictures as shpview reads its textures.  For each FILE\n"
    "prints its name, the fifteen header fields and the decoded width and height,\n"
    "and warns on standard error when the viewer cannot show the picture as meant\n"
    "(more than one plane, not 8 bits per pixel, data that ends inside it).\n"
    "  --png OUT.png  write the decoded FILE as an 8-bit indexed PNG picture; its\n"
    "                 palette is the file's own last 768 bytes as stored (8 bits\n"
    "                 per component, not reduced to the display's 6 bits)\n"
    "  --palette      list the 256 colours of FILE's palette (its last 768 bytes,\n"
    "                 as the viewer takes them), one line each: INDEX R G B, the\n"
    "                 components 0-255 as the file stores them; with --png, also\n"
    "                 draw them into SWATCH.png, 16x16 cells with their numbers\n"
    "  -h, --help     this text\n"
    "  --version      the version\n"
    "Exit status: 0 when every file was read, 1 for a file that is not a PCX\n"
    "file or when the PNG picture cannot be written, 2 for a missing file or a\n"
    "bad option, 100 for a file shorter than its header (or, with --png or\n"
    "--palette, than its palette).\n";

const plat::ProgramUsage Program{"pcxinfo", Usage};

void ReportFailure(const std::string& name, const plat::RuntimeError& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", plat::CannotLine("pcxinfo", "read", name, e.Reason, e).c_str());
}

void Warn(const std::string& name, const std::string& what) {
    std::fflush(stdout);
    std::fprintf(stderr, "pcxinfo: %s: %s\n", name.c_str(), what.c_str());
}

// A file read and decoded as the viewer decodes a texture.
struct Picture {
    std::vector<uint8_t> Data;
    image::PcxHeader Header{};
    image::OwnedImage Decoded;
};

// Reads and decodes name, with one warning line for each way in which the
// viewer shows the picture other than meant.  Returns 0, the run-time
// error's number, or 1 for a file that is not a PCX file at all.
int Read(const std::string& name, Picture& pic) {
    check::PictureFindings f;
    try {
        pic.Data = plat::ReadWholeFile(name, "LoadPcx.open");
        f = check::FindPictureFindings(pic.Data);
        if (!f.NotPcx.empty()) {
            Warn(name, f.NotPcx);
            return 1;
        }
        pic.Header = image::DecodePcx(pic.Data.data(), pic.Data.size(), pic.Decoded.Image);
    } catch (const plat::RuntimeError& e) {
        ReportFailure(name, e);
        return e.Code;
    }
    if (!f.Form.empty()) Warn(name, f.Form + ": " + f.FormEffect);
    if (!f.DataEnds.empty()) Warn(name, f.DataEnds);
    return 0;
}

// Prints one file's listing (after a blank line when one came before);
// returns 0 or the reason it has none.
int Describe(const std::string& name, bool& listed) {
    Picture pic;
    if (const int code = Read(name, pic)) return code;
    if (listed) std::printf("\n");
    listed = true;
    std::printf("%s\n", name.c_str());
    std::fflush(stdout);
    image::WritePcxHeader(pic.Header);
    std::printf("Width:        %u\nHeight:       %u\n", unsigned(pic.Decoded.Image->Width), unsigned(pic.Decoded.Image->Height));
    std::fflush(stdout);
    return 0;
}

int WritePng(const std::string& out, const std::string& name) {
    Picture pic;
    if (const int code = Read(name, pic)) return code;
    if (pic.Data.size() < 768) {
        ReportFailure(name, plat::RuntimeError{plat::ErrReadPastEnd, plat::SiteAddress("pcxinfo.palette")});
        return plat::ErrReadPastEnd;
    }
    const std::vector<uint8_t> rgb(pic.Data.end() - 768, pic.Data.end());
    const image::PcxImage& image = *pic.Decoded.Image;
    if (image.Width == 0 || image.Height == 0) {
        const std::string size = std::to_string(image.Width) + "x" + std::to_string(image.Height);
        std::fprintf(stderr, "%s\n",
                     plat::CannotLine("pcxinfo", "write", out, name + " decodes to an empty picture (" + size + ")").c_str());
        return 1;
    }
    std::string error;
    if (!image::WriteIndexedPng(out, image.Width, image.Height, image.Pixels, rgb, &error)) {
        std::fprintf(stderr, "%s\n", plat::CannotLine("pcxinfo", "write", out, error).c_str());
        return 1;
    }
    return 0;
}

// The swatch: 16 x 16 cells of Cell pixels, colour i at row i / 16, column
// i % 16, its number in the top left corner in the palette's darkest or
// brightest colour, whichever stands out more.
constexpr int Cell = 24;

std::vector<uint8_t> Swatch(const uint8_t* rgb) {
    auto lightness = [&](int i) { return 299 * rgb[3 * i] + 587 * rgb[3 * i + 1] + 114 * rgb[3 * i + 2]; };
    int darkest = 0, brightest = 0;
    for (int i = 1; i < 256; ++i) {
        if (lightness(i) < lightness(darkest)) darkest = i;
        if (lightness(i) > lightness(brightest)) brightest = i;
    }
    const int side = 16 * Cell;
    std::vector<uint8_t> pixels(size_t(side) * side);
    for (int i = 0; i < 256; ++i) {
        const int left = (i % 16) * Cell, top = (i / 16) * Cell;
        for (int y = 0; y < Cell; ++y)
            std::fill_n(pixels.begin() + (top + y) * side + left, Cell, uint8_t(i));
        const int mid = (lightness(darkest) + lightness(brightest)) / 2;
        const uint8_t ink = uint8_t(lightness(i) >= mid ? darkest : brightest);
        for (const display::OverlayRect& r : display::OverlayRects({std::to_string(i)}, Cell, Cell)) {
            if (!r.Lit) continue;
            for (int y = 0; y < r.H; ++y)
                std::fill_n(pixels.begin() + (top + r.Y + y) * side + left + r.X, r.W, ink);
        }
    }
    return pixels;
}

// Lists the palette of name; with a swatch name, also draws it there.
int ListPalette(const std::string& name, const std::string& swatch) {
    std::vector<uint8_t> data;
    check::PictureFindings f;
    try {
        data = plat::ReadWholeFile(name, "LoadPcxPalette.open");
        f = check::FindPictureFindings(data);
        if (!f.NotPcx.empty()) {
            Warn(name, f.NotPcx);
            return 1;
        }
        if (data.size() < 768)
            plat::RaiseRuntimeError(plat::ErrReadPastEnd, "pcxinfo.palette",
                                    "the file is " + std::to_string(data.size()) +
                                        " bytes, shorter than the 768-byte palette");
    } catch (const plat::RuntimeError& e) {
        ReportFailure(name, e);
        return e.Code;
    }
    if (f.NoPalette)
        Warn(name, std::string(check::NoPaletteWords) + ": these are its last 768 bytes, which the viewer takes as one");
    const uint8_t* rgb = data.data() + data.size() - 768;
    for (int i = 0; i < 256; ++i)
        std::printf("%d %u %u %u\n", i, unsigned(rgb[3 * i]), unsigned(rgb[3 * i + 1]), unsigned(rgb[3 * i + 2]));
    std::fflush(stdout);
    if (swatch.empty()) return 0;
    std::string error;
    const std::vector<uint8_t> pixels = Swatch(rgb);
    if (!image::WriteIndexedPng(swatch, 16 * Cell, 16 * Cell, pixels.data(), std::vector<uint8_t>(rgb, rgb + 768),
                                &error)) {
        std::fprintf(stderr, "%s\n", plat::CannotLine("pcxinfo", "write", swatch, error).c_str());
        return 1;
    }
    return 0;
}

int Main(int argc, char** argv) {
    plat::CommandLine line;
    if (!plat::ParseCommandLine(Program, argc, argv, {{"png", 0, true}, {"palette", 0, false}}, line)) return 0;
    std::string png;
    bool wantPng = false, wantPalette = false;
    for (const plat::GivenOption& o : line.Options) {
        if (o.Name == "palette") {
            wantPalette = true;
            continue;
        }
        png = o.Value;  // --png: the last one counts
        if (png.empty()) plat::UsageError(Program, "--png needs a file name");
        wantPng = true;
    }
    const std::vector<std::string>& files = line.Operands;
    if (files.empty()) plat::UsageError(Program, "no FILE given");
    if (wantPalette) {
        if (files.size() != 1) plat::UsageError(Program, "--palette takes exactly one FILE");
        return ListPalette(files[0], png);
    }
    if (wantPng) {
        if (files.size() != 1) plat::UsageError(Program, "--png takes exactly one FILE");
        return WritePng(png, files[0]);
    }
    int status = 0;
    bool listed = false;
    for (const std::string& file : files) {
        const int code = Describe(file, listed);
        if (code && !status) status = code;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) { return plat::RunProgram(Main, argc, argv); }
