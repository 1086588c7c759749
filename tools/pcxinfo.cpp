// pcxinfo — reads PCX pictures as the viewer does and prints, per file, its
// name, the fifteen header lines and the decoded size; or, with --png,
// writes one decoded picture as an indexed PNG with the file's palette.
// What the viewer shows other than meant gets a warning line on stderr.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "image/pcx.h"
#include "image/picture_io.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/options.h"

namespace {

const char* Usage =
    "usage: pcxinfo FILE...\n"
    "       pcxinfo --png OUT.png FILE\n"
    "Reads 256-colour PCX pictures as shpview reads its textures.  For each FILE\n"
    "prints its name, the fifteen header fields and the decoded width and height,\n"
    "and warns on standard error when the viewer cannot show the picture as meant\n"
    "(more than one plane, not 8 bits per pixel, data that ends inside it).\n"
    "  --png OUT.png  write the decoded FILE as an 8-bit indexed PNG picture; its\n"
    "                 palette is the file's own last 768 bytes as stored (8 bits\n"
    "                 per component, not reduced to the display's 6 bits)\n"
    "  -h, --help     this text\n"
    "  --version      the version\n"
    "Exit status: 0 when every file was read, 1 for a file that is not a PCX\n"
    "file or when the PNG picture cannot be written, 2 for a missing file or a\n"
    "bad option, 100 for a file shorter than its header (or, with --png, than\n"
    "its palette).\n";

const plat::ProgramUsage Program{"pcxinfo", Usage};

constexpr uint8_t PcxManufacturer = 10;  // the first byte of every PCX file
constexpr size_t PaletteSection = 769;   // the byte 12 and 768 palette bytes

void ReportFailure(const std::string& name, const plat::RuntimeError& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "pcxinfo: cannot read %s: %s (%s)\n", name.c_str(), e.Reason.c_str(),
                 plat::RuntimeErrorLine(e).c_str());
}

void Warn(const std::string& name, const std::string& what) {
    std::fflush(stdout);
    std::fprintf(stderr, "pcxinfo: %s: %s\n", name.c_str(), what.c_str());
}

// A file read and decoded as the viewer decodes a texture.
struct Picture {
    std::vector<uint8_t> Data;
    image::PcxHeader Header{};
    image::PcxImage* Image = nullptr;
    ~Picture() { image::FreeImage(Image); }
};

// Reads and decodes name, with one warning line for each way in which the
// viewer shows the picture other than meant.  Returns 0, the run-time
// error's number, or 1 for a file that is not a PCX file at all.
int Read(const std::string& name, Picture& pic) {
    try {
        pic.Data = plat::ReadWholeFile(name, "LoadPcx.open");
        if (pic.Data.size() >= image::PcxHeaderBytes && pic.Data[0] != PcxManufacturer) {
            Warn(name, "not a PCX file");
            return 1;
        }
        pic.Header = image::DecodePcx(pic.Data.data(), pic.Data.size(), pic.Image);
    } catch (const plat::RuntimeError& e) {
        ReportFailure(name, e);
        return e.Code;
    }
    const image::PcxHeader& h = pic.Header;
    if (h.NPlanes != 1)
        Warn(name, std::to_string(h.NPlanes) + " planes: only the first is read, as the viewer reads it");
    if (h.BitsPerPixel != 8)
        Warn(name, std::to_string(h.BitsPerPixel) +
                       " bits per pixel: each byte is read as one pixel, as the viewer reads it");
    // The decoder runs on into the palette section when the lines end
    // early; the lines proper end before it.
    size_t encoded = pic.Data.size() - image::PcxHeaderBytes;
    if (h.Version == 5 && encoded >= PaletteSection && pic.Data[pic.Data.size() - PaletteSection] == 12)
        encoded -= PaletteSection;
    const uint32_t rows = image::PcxCompleteLines(h, pic.Data.data() + image::PcxHeaderBytes, encoded);
    if (rows < image::PcxHeight(h))
        Warn(name, "data ends at row " + std::to_string(rows) + " of " + std::to_string(image::PcxHeight(h)));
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
    std::printf("Width:        %u\nHeight:       %u\n", unsigned(pic.Image->Width), unsigned(pic.Image->Height));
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
    const image::PcxImage& image = *pic.Image;
    if (image.Width == 0 || image.Height == 0) {
        std::fprintf(stderr, "pcxinfo: cannot write %s: %s decodes to an empty picture (%ux%u)\n", out.c_str(),
                     name.c_str(), unsigned(image.Width), unsigned(image.Height));
        return 1;
    }
    std::string error;
    if (!image::WriteIndexedPng(out, image.Width, image.Height, image.Pixels, rgb, &error)) {
        std::fprintf(stderr, "pcxinfo: cannot write %s: %s\n", out.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

int Main(int argc, char** argv) {
    plat::CommandLine line;
    if (!plat::ParseCommandLine(Program, argc, argv, {{"png", 0, true}}, line)) return 0;
    std::string png;
    bool wantPng = false;
    for (const plat::GivenOption& o : line.Options) {
        png = o.Value;  // --png, the only option: the last one counts
        if (png.empty()) plat::UsageError(Program, "--png needs a file name");
        wantPng = true;
    }
    const std::vector<std::string>& files = line.Operands;
    if (files.empty()) plat::UsageError(Program, "no FILE given");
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
