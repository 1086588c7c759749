// pcxinfo — reads PCX pictures as the viewer does and prints, per file, its
// name, the fifteen header lines and the decoded size; or, with --png,
// writes one decoded picture as an indexed PNG with the file's palette.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "image/pcx.h"
#include "image/picture_io.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace {

const char* Usage =
    "usage: pcxinfo FILE...\n"
    "       pcxinfo --png OUT.png FILE\n"
    "Reads 256-colour PCX pictures as shpview reads its textures.  For each FILE\n"
    "prints its name, the fifteen header fields and the decoded width and height.\n"
    "  --png OUT.png  write the decoded FILE as an 8-bit indexed PNG picture; its\n"
    "                 palette is the file's own last 768 bytes as stored (8 bits\n"
    "                 per component, not reduced to the display's 6 bits)\n"
    "  --help         this text\n"
    "  --version      the version\n"
    "Exit status: 0 when every file was read, 2 for a missing file or a bad\n"
    "option, 100 for a file shorter than its header (or, with --png, than its\n"
    "palette), 1 when the PNG picture cannot be written.\n";

[[noreturn]] void BadUsage(const std::string& message) {
    plat::RaiseFatal(2, "pcxinfo: " + message + "\n" + Usage, false);
}

void ReportFailure(const std::string& name, const plat::RuntimeError& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "pcxinfo: cannot read %s: %s (%s)\n", name.c_str(), e.Reason.c_str(),
                 plat::RuntimeErrorLine(e).c_str());
}

// Prints one file; returns 0 or the run-time error's number.
int Describe(const std::string& name) {
    image::PcxImage* image = nullptr;
    try {
        image::LoadPcx(image, name);
    } catch (const plat::RuntimeError& e) {
        ReportFailure(name, e);
        return e.Code;
    }
    std::printf("%s\n", name.c_str());
    std::fflush(stdout);
    image::DumpPcxHeader(false);
    std::printf("Width:        %u\nHeight:       %u\n", unsigned(image->Width), unsigned(image->Height));
    std::fflush(stdout);
    image::FreeImage(image);
    return 0;
}

int WritePng(const std::string& out, const std::string& name) {
    image::PcxImage* image = nullptr;
    std::vector<uint8_t> rgb;
    try {
        const std::vector<uint8_t> data = plat::ReadWholeFile(name, "pcxinfo.read");
        image::DecodePcx(data.data(), data.size(), image);
        if (data.size() < 768) plat::RaiseRuntimeError(plat::ErrReadPastEnd, "pcxinfo.palette");
        rgb.assign(data.end() - 768, data.end());
    } catch (const plat::RuntimeError& e) {
        image::FreeImage(image);
        ReportFailure(name, e);
        return e.Code;
    }
    int status = 0;
    if (image->Width == 0 || image->Height == 0) {
        std::fprintf(stderr, "pcxinfo: cannot write %s: %s decodes to an empty picture (%ux%u)\n", out.c_str(),
                     name.c_str(), unsigned(image->Width), unsigned(image->Height));
        status = 1;
    } else {
        std::string error;
        if (!image::WriteIndexedPng(out, image->Width, image->Height, image->Pixels, rgb, &error)) {
            std::fprintf(stderr, "pcxinfo: cannot write %s: %s\n", out.c_str(), error.c_str());
            status = 1;
        }
    }
    image::FreeImage(image);
    return status;
}

int Main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<std::string> files;
    std::string png;
    bool wantPng = false, optionsDone = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsDone || a.empty() || a[0] != '-' || a == "-") {
            files.push_back(a);
        } else if (a == "--") {
            optionsDone = true;
        } else if (a == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("pcxinfo %s\n", SHPVIEW_VERSION);
            return 0;
        } else if (a == "--png" || a.rfind("--png=", 0) == 0) {
            if (a == "--png") {
                if (i + 1 >= args.size()) BadUsage("option --png needs a file name");
                png = args[++i];
            } else {
                png = a.substr(6);
            }
            if (png.empty()) BadUsage("--png needs a file name");
            wantPng = true;
        } else {
            BadUsage("unknown option " + a);
        }
    }
    if (files.empty()) BadUsage("no FILE given");
    if (wantPng) {
        if (files.size() != 1) BadUsage("--png takes exactly one FILE");
        return WritePng(png, files[0]);
    }
    int status = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        if (i > 0) std::printf("\n");
        const int code = Describe(files[i]);
        if (code && !status) status = code;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) { return plat::RunProgram(Main, argc, argv); }
