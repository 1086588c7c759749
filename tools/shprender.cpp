// shprender — runs the viewer's start-up, loading and frame loop without a
// window and writes the frames as pictures: indexed PNG files, raw frame
// buffers, or one animated GIF.  Frame k is the frame buffer as shown while
// the frame counter is k; the root's vertex and face counts follow on
// standard output, as the viewer prints them.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "image/picture_io.h"
#include "display/screen.h"
#include "driver/driver.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "image/gif_writer.h"

namespace {

const char* Usage =
    "usage: shprender [options] [SCENE_DIR]\n"
    "Runs the scene of SCENE_DIR (default: the current directory) as shpview\n"
    "does and writes frames --start .. --start+N-1 as pictures; then prints the\n"
    "root's vertex and face counts.\n"
    "  --frames N     frames to write (default 1)\n"
    "  --start K      run frames 0 .. K-1 first without writing them (default 0)\n"
    "  --out DIR      write DIR/frame-NNNNN.png (indexed, 320x200)\n"
    "  --raw          with --out: DIR/frame-NNNNN.raw (64000 palette indices)\n"
    "                 and DIR/palette.raw (768 bytes, 0..63) instead of PNG\n"
    "  --gif FILE     write the frames as one looping animated GIF, paced at\n"
    "                 70 frames per second (delays of 1 and 2 centiseconds)\n"
    "  --gif-delay CS a fixed delay of CS centiseconds per GIF frame instead\n"
    "                 (web browsers show delays below 2 slowly)\n"
    "  --scale S      PNG and GIF frames enlarged S times (1..8) with the 4:3\n"
    "                 correction of the window: 320*S x 240*S\n"
    "  --help         this text\n"
    "  --version      the version\n"
    "Relative --out and --gif paths are taken from the directory shprender was\n"
    "started in.\n";

// Zero or an empty string means "not given". That works for GifDelay and Scale because the parser
// accepts them from 1 up.
struct Options {
    uint64_t Frames = 1;
    uint64_t Start = 0;
    std::string OutDir;
    bool Raw = false;
    std::string GifPath;
    int GifDelay = 0;  // 0: the 70 Hz pace
    int Scale = 0;     // 0: frames as they stand, 320x200
    std::string SceneDir;
};

// Ends the run with status 2. Callers depend on its not returning: takeValue and takeNumber go on
// as if the value were good.
[[noreturn]] void BadUsage(const std::string& message) {
    plat::RaiseFatal(2, "shprender: " + message + "\nTry 'shprender --help'.", false);
}

[[noreturn]] void OutputFailed(const std::string& what, const std::string& why) {
    plat::RaiseFatal(1, "shprender: cannot write " + what + ": " + why, false);
}

// Reads a decimal number of at most max. Signs, spaces and an empty text are refused, and value is
// left alone on failure.
bool ParseCount(const std::string& text, uint64_t max, uint64_t& value) {
    // UINT64_MAX has 20 digits, so a longer text is refused unread, even one made longer by
    // leading zeros.
    if (text.empty() || text.size() > 20) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        uint64_t d = uint64_t(c - '0');
        // Tested before multiplying, so v cannot overflow. With max 8 and "12", v is 1 and d is 2:
        // (8 - 2) / 10 is 0, 1 is above it, and the text is refused. The test of d comes first
        // because max - d would wrap otherwise.
        if (d > max || v > (max - d) / 10) return false;
        v = v * 10 + d;
    }
    value = v;
    return true;
}

std::string Absolute(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    // When no absolute path can be made, the path goes on as given.
    return ec ? path : p.string();
}

// Parses the command line; returns -1 to go on, or an exit code (--help).
int ParseOptions(int argc, char** argv, Options& opt) {
    bool haveScene = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            // Split at the first equals sign, so "--out=a=b" has the value "a=b". inlineValue
            // tells "--out=", with an empty value, from "--out", whose value is the next argument.
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                inlineValue = true;
            }
        }
        auto takeValue = [&]() -> std::string {
            if (inlineValue) return value;
            if (i + 1 >= argc) BadUsage("option " + arg + " needs a value");
            // Moves the outer loop's i on, so that the value is not read again as an argument. It
            // is taken as it stands, also when it starts with a dash.
            return argv[++i];
        };
        auto takeNumber = [&](uint64_t min, uint64_t max) -> uint64_t {
            std::string text = takeValue();
            uint64_t v = 0;
            if (!ParseCount(text, max, v) || v < min)
                BadUsage("option " + arg + " wants a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max) + ", not '" + text + "'");
            return v;
        };
        auto noValue = [&]() {
            if (inlineValue) BadUsage("option " + arg + " takes no value");
        };

        if (arg == "--help" || arg == "-h") {
            noValue();
            // Answered at once: arguments after --help are not looked at.
            std::printf("%s", Usage);
            return 0;
        } else if (arg == "--version") {
            noValue();
            std::printf("shprender %s\n", SHPVIEW_VERSION);
            return 0;
        } else if (arg == "--frames") {
            opt.Frames = takeNumber(1, UINT64_MAX);
        } else if (arg == "--start") {
            opt.Start = takeNumber(0, UINT64_MAX);
        } else if (arg == "--scale") {
            opt.Scale = int(takeNumber(1, 8));
        } else if (arg == "--gif-delay") {
            opt.GifDelay = int(takeNumber(1, 65535));
        } else if (arg == "--out") {
            opt.OutDir = takeValue();
            if (opt.OutDir.empty()) BadUsage("option --out needs a directory");
        } else if (arg == "--gif") {
            opt.GifPath = takeValue();
            if (opt.GifPath.empty()) BadUsage("option --gif needs a file name");
        } else if (arg == "--raw") {
            noValue();
            opt.Raw = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            BadUsage("unknown option " + arg);
        } else {
            // Kept apart from SceneDir, as an empty argument counts as a scene directory too and a
            // second one must still be refused.
            if (haveScene) BadUsage("more than one scene directory: " + opt.SceneDir + " and " + arg);
            opt.SceneDir = arg;
            haveScene = true;
        }
    }
    // These rules tie options together, so they wait until the whole line is read and the order of
    // options is free.
    if (opt.Raw && opt.OutDir.empty()) BadUsage("--raw needs --out DIR");
    if (opt.GifDelay && opt.GifPath.empty()) BadUsage("--gif-delay needs --gif FILE");
    // Keeps the sum in RenderMain from wrapping: with one frame, a start of UINT64_MAX is refused.
    if (opt.Start > UINT64_MAX - opt.Frames) BadUsage("--start plus --frames is too large");
    return -1;
}

// Where the frames go; the frame sink writes each frame shown from Start on.
struct Writer {
    // One Writer serves the whole run. It reaches WriteFrame as the sink's context pointer and
    // carries the frame count and the open GIF from call to call.
    const Options* Opt = nullptr;
    uint64_t Shown = 0;  // frames shown so far
    bool PaletteWritten = false;
    image::GifOutput* Gif = nullptr;
    uint64_t GifFrames = 0;
    std::vector<uint8_t> GifRgb;
    std::vector<uint8_t> Scaled;
};

std::string FramePath(const Options& opt, uint64_t k, const char* extension) {
    char name[64];
    // At least five digits: 7 gives "/frame-00007.png", 123456 keeps its six. The longest number
    // has 20 digits, which fits the buffer with the short extensions used.
    std::snprintf(name, sizeof name, "/frame-%05llu.%s", static_cast<unsigned long long>(k), extension);
    return opt.OutDir + name;
}

void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) OutputFailed(path, std::strerror(errno));
    bool ok = std::fwrite(data, 1, size, f) == size;
    // errno is kept before fclose can change it. A failed fclose counts as a failed write, since
    // buffered bytes may reach the disk just then; after a failed fwrite the first reason stands.
    int err = errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) OutputFailed(path, std::strerror(err));
}

void WriteFrame(const uint8_t* frame, const display::Palette& palette, void* context) {
    Writer& w = *static_cast<Writer*>(context);
    const Options& opt = *w.Opt;
    // Counted before the test below, so the frames run ahead of Start are numbered too. The file
    // names are right as long as the sink is called once per RunFrame.
    uint64_t k = w.Shown++;
    if (k < opt.Start) return;

    const uint8_t* picture = frame;
    int width = display::ScreenWidth, height = display::ScreenHeight;
    // Raw files hold the frame as it stands, so with --raw the scaling is done just for a GIF.
    if (opt.Scale > 0 && (!opt.Raw || !opt.GifPath.empty())) {
        w.Scaled = image::ScaleFrame(frame, opt.Scale);
        // Points into w.Scaled, which must stay unchanged until the PNG and the GIF have taken the
        // picture.
        picture = w.Scaled.data();
        width = image::ScaledWidth(opt.Scale);
        height = image::ScaledHeight(opt.Scale);
    }
    std::vector<uint8_t> rgb;
    if (!opt.OutDir.empty() && !opt.Raw) rgb = image::ShownPalette(palette);

    if (!opt.OutDir.empty()) {
        if (opt.Raw) {
            // Written once, with the palette of the first frame that is written.
            if (!w.PaletteWritten) {
                WriteBytes(opt.OutDir + "/palette.raw", palette.data(), palette.size());
                w.PaletteWritten = true;
            }
            WriteBytes(FramePath(opt, k, "raw"), frame, display::FrameBytes);
        } else {
            std::string path = FramePath(opt, k, "png"), why;
            if (!image::WriteIndexedPng(path, width, height, picture, rgb, &why)) OutputFailed(path, why);
        }
    }
    if (!opt.GifPath.empty()) {
        std::string why;
        // Opened at the first frame written, because its colours come from the palette shown with
        // that frame.
        if (!w.Gif) {
            w.Gif = image::OpenGif(opt.GifPath, width, height, image::ShownPalette(palette), &why);
            if (!w.Gif) OutputFailed(opt.GifPath, why);
        }
        // At 70 a second a frame lasts 100/70, about 1.43 centiseconds, so the paced delays are a
        // mix of 1 and 2. PacedDelay gets the number of frames before this one, hence the
        // increment after it.
        int delay = opt.GifDelay ? opt.GifDelay : image::PacedDelay(w.GifFrames, 70);
        ++w.GifFrames;
        if (!image::AddGifFrame(w.Gif, picture, delay, &why)) OutputFailed(opt.GifPath, why);
    }
}

int RenderMain(int argc, char** argv) {
    Options opt;
    int code = ParseOptions(argc, argv, opt);
    // A code of 0 or more ends the run here; -1 goes on.
    if (code >= 0) return code;

    // Output paths are taken from where we were started, not from the scene.
    if (!opt.OutDir.empty()) {
        // Made absolute before ChangeDirectory below, after which a relative path would point into
        // the scene.
        opt.OutDir = Absolute(opt.OutDir);
        std::error_code ec;
        std::filesystem::create_directories(opt.OutDir, ec);
        // Whether the directory is there decides, not ec, which just supplies the reason.
        if (!std::filesystem::is_directory(opt.OutDir)) OutputFailed(opt.OutDir, ec ? ec.message() : "not a directory");
    }
    if (!opt.GifPath.empty()) opt.GifPath = Absolute(opt.GifPath);
    std::string reason;
    if (!opt.SceneDir.empty() && !plat::ChangeDirectory(opt.SceneDir, &reason))
        BadUsage("cannot enter " + opt.SceneDir + ": " + reason);

    Writer writer;
    writer.Opt = &opt;
    // The sink keeps the address of writer, a local, so it is taken out again below before writer
    // goes.
    display::SetFrameSink(WriteFrame, &writer);

    driver::StartUp();
    driver::LoadScene();
    const uint64_t total = opt.Start + opt.Frames;
    // With --start 10 and --frames 3 this runs 13 frames, and WriteFrame writes 10, 11 and 12.
    for (uint64_t k = 0; k < total; ++k) driver::RunFrame();
    display::SetFrameSink(nullptr, nullptr);

    // Closed after the last frame. A failure ends the run with status 1 before the counts are
    // printed.
    if (writer.Gif) {
        std::string why;
        image::GifOutput* gif = writer.Gif;
        writer.Gif = nullptr;
        if (!image::CloseGif(gif, &why)) OutputFailed(opt.GifPath, why);
    }
    display::SetTextMode();
    plat::WriteLine(std::to_string(driver::RootObject.Vertices.Count));
    plat::WriteLine(std::to_string(driver::RootObject.Faces.Count));
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return plat::RunProgram(RenderMain, argc, argv); }
