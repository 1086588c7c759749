// shprender — runs the viewer's start-up, loading and frame loop without a
// window and writes the frames as pictures: indexed PNG files, raw frame
// buffers, one animated GIF, or one video (WebP, MP4, WebM).  Frame k is the frame buffer as shown while
// the frame counter is k; the root's vertex and face counts follow on
// standard output, as the viewer prints them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "image/frame.h"
#include "image/picture_io.h"
#include "image/picture_scale.h"
#include "display/frame_sink.h"
#include "display/screen.h"
#include "driver/driver.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/options.h"
#include "platform/staged_file.h"
#include "scene/loader.h"
#include "platform/progress_line.h"
#include "image/gif_writer.h"
#include "tools/shprender/video.h"

namespace {

const char* Usage =
    "usage: shprender [options] [SCENE_DIR]\n"
    "Runs the scene of SCENE_DIR (default: the current directory) as shpview\n"
    "does and writes frames --start .. --start+N-1 as pictures; then prints the\n"
    "root's vertex and face counts.  At least one of --out, --gif and --video is\n"
    "needed.\n"
    "  --frames N     frames to write (default 1)\n"
    "  --start K      run frames 0 .. K-1 first without drawing them (default 0)\n"
    "  --out DIR      write DIR/frame-NNNNN.png (indexed, 320x200)\n"
    "  --raw          with --out: DIR/frame-NNNNN.raw (64000 palette indices)\n"
    "                 and DIR/palette.raw (768 bytes, 0..63) instead of PNG\n"
    "  --gif FILE     write the frames as one looping animated GIF that plays at\n"
    "                 the viewer's speed: frames of 2 centiseconds, each the frame\n"
    "                 due at that moment of the 70 Hz run (the ones between are\n"
    "                 left out)\n"
    "  --gif-delay CS every frame in the GIF, each CS centiseconds (1..65535)\n"
    "  --gif-exact    every frame in the GIF, 70 a second: delays of 1 and 2\n"
    "                 centiseconds in turn (web browsers show delays below 2\n"
    "                 slowly)\n"
    "  --video FILE   write every frame, 70 a second, as one video file of the\n"
    "                 kind FILE's extension names:\n"
    "                   .webp  animated lossless WebP: each frame exactly the PNG\n"
    "                          frame, delays of whole milliseconds at 70 Hz\n"
    "                   .mp4   H.264, yuv420p (made by the ffmpeg program)\n"
    "                   .webm  VP9, yuv420p (made by the ffmpeg program)\n"
    "                 of the PNG frames' size; give --scale for sharp pixels\n"
    "  --scale S      PNG, GIF and video frames enlarged S times (1..8) with the\n"
    "                 4:3 correction of the window: 320*S x 240*S\n"
    "  -q, --quiet    no progress line (shown on standard error when that is a\n"
    "                 terminal, cleared at the end)\n"
    "  -h, --help     this text\n"
    "  --version      the version\n"
    "Relative --out, --gif and --video paths are taken from the directory\n"
    "shprender was started in.\n";

const plat::ProgramUsage Program{"shprender", Usage};

// How GIF frames are timed.
enum class GifPace { RealTime, Fixed, Exact };

// The defaults give one frame at its own size and, for a GIF, the real-time pace. Pace decides how
// GifDelay is used, so the two change together in ParseOptions.
struct Options {
    uint64_t Frames = 1;
    uint64_t Start = 0;
    std::string OutDir;
    bool Raw = false;
    std::string GifPath;
    GifPace Pace = GifPace::RealTime;
    int GifDelay = image::RealTimeGifDelay;  // with Fixed: the delay given
    int Scale = 0;     // 0: frames as they stand, 320x200
    std::string VideoPath;
    render_tool::VideoKind Video = render_tool::VideoKind::None;
    std::string SceneDir;
    bool Quiet = false;
};

// Does not return; callers go straight on to use what they just opened or encoded. The exit status
// is 1.
[[noreturn]] void OutputFailed(const std::string& what, const std::string& why) {
    plat::RaiseCannot(1, "shprender", "write", what, why);
}

std::string Absolute(const std::string& path) { return plat::AbsolutePath(path); }

// Parses the command line; false when --help or --version was answered.
bool ParseOptions(int argc, char** argv, Options& opt) {
    plat::CommandLine line;
    // Each entry is the long name, the short letter (0 for none) and whether the option takes a
    // value.
    if (!plat::ParseCommandLine(Program, argc, argv,
                                {{"frames", 0, true},
                                 {"start", 0, true},
                                 {"out", 0, true},
                                 {"raw", 0, false},
                                 {"gif", 0, true},
                                 {"gif-delay", 0, true},
                                 {"gif-exact", 0, false},
                                 {"scale", 0, true},
                                 {"video", 0, true},
                                 {"quiet", 'q', false}},
                                line))
        return false;
    // Options are taken in the order given, and a repeated one overwrites its earlier value.
    for (const plat::GivenOption& o : line.Options) {
        if (o.Name == "frames") {
            opt.Frames = plat::NumberValue(Program, o, 1, UINT64_MAX);
        } else if (o.Name == "start") {
            opt.Start = plat::NumberValue(Program, o, 0, UINT64_MAX);
        } else if (o.Name == "scale") {
            opt.Scale = int(plat::NumberValue(Program, o, 1, 8));
        } else if (o.Name == "gif-delay") {
            opt.GifDelay = int(plat::NumberValue(Program, o, 1, 65535));
            // Pace remembers which of the two options came first, so the pair is refused in either
            // order, here or in the branch below.
            if (opt.Pace == GifPace::Exact) plat::UsageError(Program, "--gif-delay and --gif-exact exclude each other");
            opt.Pace = GifPace::Fixed;
        } else if (o.Name == "gif-exact") {
            if (opt.Pace == GifPace::Fixed) plat::UsageError(Program, "--gif-delay and --gif-exact exclude each other");
            opt.Pace = GifPace::Exact;
        } else if (o.Name == "out") {
            opt.OutDir = o.Value;
            if (opt.OutDir.empty()) plat::UsageError(Program, "option --out needs a directory");
        } else if (o.Name == "gif") {
            opt.GifPath = o.Value;
            if (opt.GifPath.empty()) plat::UsageError(Program, "option --gif needs a file name");
        } else if (o.Name == "video") {
            opt.VideoPath = o.Value;
            // The kind comes from the file name, before anything is opened; a name that gives none
            // is refused at once.
            opt.Video = render_tool::VideoKindOf(o.Value);
            if (opt.Video == render_tool::VideoKind::None)
                plat::UsageError(Program, "--video makes .webp, .mp4 or .webm files, not '" + o.Value + "'");
        } else if (o.Name == "quiet") {
            opt.Quiet = true;
        } else if (o.Name == "raw") {
            opt.Raw = true;
        }
    }
    opt.SceneDir = plat::OptionalOperand(Program, line, "scene directory");
    // These rules concern several options, so they are checked after the loop, whatever the order
    // on the command line.
    if (opt.Raw && opt.OutDir.empty()) plat::UsageError(Program, "--raw needs --out DIR");
    if (opt.Pace == GifPace::Fixed && opt.GifPath.empty()) plat::UsageError(Program, "--gif-delay needs --gif FILE");
    if (opt.Pace == GifPace::Exact && opt.GifPath.empty()) plat::UsageError(Program, "--gif-exact needs --gif FILE");
    if (opt.OutDir.empty() && opt.GifPath.empty() && opt.VideoPath.empty())
        plat::UsageError(Program, "nothing to write: give --out DIR, --gif FILE or --video FILE");
    // Start + Frames is the loop count in RenderMain and must not wrap. Frames is at least 1, so
    // with one frame the last start allowed is UINT64_MAX - 1.
    if (opt.Start > UINT64_MAX - opt.Frames) plat::UsageError(Program, "--start plus --frames is too large");
    return true;
}

// The GIF being written: left unfinished, it leaves nothing behind.
struct GifFile {
    image::GifOutput* Gif = nullptr;
    GifFile() = default;
    // Runs with a null Gif too: when no GIF was opened, and after RenderMain has taken the pointer
    // out to close it.
    ~GifFile() { image::DropGif(Gif); }
    // Not copyable, as two copies would drop the same output twice.
    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;
};

// Where the frames go; the frame sink writes each frame shown from Start on.
struct Writer {
    // Opt and Video point to locals of RenderMain, which outlive the Writer; Video is null without
    // --video. Scaled and Png are kept here so that they last from frame to frame.
    const Options* Opt = nullptr;
    uint64_t Shown = 0;  // frames shown so far
    bool PaletteWritten = false;
    GifFile Gif;
    uint64_t GifFrames = 0;
    std::vector<uint8_t> GifRgb;
    std::vector<uint8_t> Scaled;
    std::vector<uint8_t> Png;  // the frame's PNG file
    render_tool::VideoOutput* Video = nullptr;
};

std::string FramePath(const Options& opt, uint64_t k, const char* extension) {
    char name[64];
    // Five digits or more: 42 gives "/frame-00042.png", and a number of six digits is written in
    // full.
    std::snprintf(name, sizeof name, "/frame-%05llu.%s", static_cast<unsigned long long>(k), extension);
    return opt.OutDir + name;
}

// A frame file appears whole or not at all, also when the run is
// interrupted while it is written.
void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
    plat::StagedFile file;
    file.Sync = false;
    std::string why;
    // The steps stop at the first failure, which leaves its reason in why. The commit comes last,
    // so the name appears after all the bytes were accepted.
    if (!plat::StageFile(file, path, &why) || !plat::WriteStaged(file, data, size, &why) ||
        !plat::CommitStaged(file, &why))
        OutputFailed(path, why);
}

// Called by the display for a frame shown. One frame can go to a folder, the video and the GIF in
// the same call, and these share one scaled picture.
void WriteFrame(const uint8_t* frame, const display::Palette& palette, void* context) {
    Writer& w = *static_cast<Writer*>(context);
    const Options& opt = *w.Opt;
    // RenderMain starts Shown at opt.Start, since the frames before it are run unseen. The number
    // taken here is the one in the file name.
    uint64_t k = w.Shown++;
    if (k < opt.Start) return;

    const uint8_t* picture = frame;
    int width = display::ScreenWidth, height = display::ScreenHeight;
    // Raw files take the frame unscaled, so with --raw the enlarging is done just for a GIF or a
    // video.
    if (opt.Scale > 0 && (!opt.Raw || !opt.GifPath.empty() || w.Video)) {
        w.Scaled = image::ScaleFrame(frame, opt.Scale);
        // From here picture, width and height belong together; picture points into w.Scaled, which
        // must not change before the outputs below have used it.
        picture = w.Scaled.data();
        width = image::ScaledWidth(opt.Scale);
        height = image::ScaledHeight(opt.Scale);
    }
    std::vector<uint8_t> rgb;
    if (!opt.OutDir.empty() && !opt.Raw) rgb = image::ShownPalette(palette);

    if (!opt.OutDir.empty()) {
        if (opt.Raw) {
            // One palette file for the run, from the first frame written.
            if (!w.PaletteWritten) {
                WriteBytes(opt.OutDir + "/palette.raw", palette.data(), palette.size());
                w.PaletteWritten = true;
            }
            WriteBytes(FramePath(opt, k, "raw"), frame, display::FrameBytes);
        } else {
            std::string path = FramePath(opt, k, "png"), why;
            // Encoded in memory first, so that WriteBytes can put the finished PNG into place in
            // one go.
            if (!image::EncodeIndexedPng(width, height, picture, rgb, w.Png, &why)) OutputFailed(path, why);
            WriteBytes(path, w.Png.data(), w.Png.size());
        }
    }
    if (w.Video) {
        std::string why;
        // The video was opened for a size that RenderMain worked out from opt.Scale, and picture
        // must have that size. The scaling test above includes w.Video so that this holds with
        // --raw too.
        if (!render_tool::AddVideoFrame(*w.Video, picture, image::ShownPalette(palette), &why))
            OutputFailed(opt.VideoPath, why);
    }
    // In real time, only the frames due when a GIF frame starts.
    const bool gifFrame = !opt.GifPath.empty() &&
                          (opt.Pace != GifPace::RealTime ||
                           k - opt.Start == image::DueFrame(w.GifFrames, image::FramesPerSecond, opt.GifDelay));
    if (gifFrame) {
        std::string why;
        // Opened with the first frame it takes, whose palette gives the colours. In real time too
        // that is frame Start, as GIF frame 0 is due at once.
        if (!w.Gif.Gif) {
            w.Gif.Gif = image::OpenGif(opt.GifPath, width, height, image::ShownPalette(palette), &why);
            if (!w.Gif.Gif) OutputFailed(opt.GifPath, why);
        }
        // Exact pacing works out a delay for each frame; the two other paces use opt.GifDelay,
        // either the number given or the default.
        const int delay = opt.Pace == GifPace::Exact ? image::PacedDelay(w.GifFrames, image::FramesPerSecond)
                                                     : opt.GifDelay;
        // Raised after the delay is worked out: DueFrame and PacedDelay both expect the number of
        // GIF frames before this one.
        ++w.GifFrames;
        if (!image::AddGifFrame(w.Gif.Gif, picture, delay, &why)) OutputFailed(opt.GifPath, why);
    }
}

// The order matters: outputs are made absolute and the video opened, then the scene directory is
// entered, then the frames run, and last the outputs are closed and the counts printed.
int RenderMain(int argc, char** argv) {
    Options opt;
    // --help and --version were answered, which is a success.
    if (!ParseOptions(argc, argv, opt)) return 0;
    // Interrupted, the run leaves the frames it finished and nothing else.
    plat::CatchInterrupts();

    // Output paths are taken from where we were started, not from the scene.
    if (!opt.OutDir.empty()) {
        opt.OutDir = Absolute(opt.OutDir);
        // CreateFolders gives the reason as text; an empty one means that the folder is there.
        if (const std::string why = plat::CreateFolders(opt.OutDir); !why.empty()) OutputFailed(opt.OutDir, why);
    }
    if (!opt.GifPath.empty()) opt.GifPath = Absolute(opt.GifPath);
    // The video file is made ready first, so that a name that cannot be
    // written, or a missing encoder, stops the run before any frame.
    render_tool::VideoOutput video;
    if (!opt.VideoPath.empty()) {
        opt.VideoPath = Absolute(opt.VideoPath);
        // The same choice as in WriteFrame: --scale 2 gives 640x480, no --scale the frame as it
        // stands. The two must agree, as the encoder is told the size before it sees a picture.
        const int width = opt.Scale > 0 ? image::ScaledWidth(opt.Scale) : display::ScreenWidth;
        const int height = opt.Scale > 0 ? image::ScaledHeight(opt.Scale) : display::ScreenHeight;
        std::string why;
        if (!render_tool::OpenVideo(video, opt.Video, opt.VideoPath, width, height, &why))
            OutputFailed(opt.VideoPath, why);
    }
    // From here relative paths are the scene's, so every output path has to be absolute by now.
    plat::EnterSceneDirectory(Program, opt.SceneDir, scene::SceneFileName);

    Writer writer;
    writer.Opt = &opt;
    // WriteFrame takes a null Video as "no video", so the pointer is set just when one was opened.
    if (!opt.VideoPath.empty()) writer.Video = &video;
    // The display keeps the address of writer until the sink is taken out after the loop.
    display::SetFrameSink(WriteFrame, &writer);

    driver::StartUp();
    driver::Viewer viewer;
    driver::LoadScene(viewer);
    const uint64_t total = opt.Start + opt.Frames;
    plat::Progress progress;
    plat::StartProgress(progress, "frame", total, opt.Quiet);
    // The frames before --start are not drawn: what carries from frame to
    // frame is the particles and the face order, not the pixels.
    writer.Shown = opt.Start;
    // With --start 10 and --frames 3 the loop runs 13 times: 0 to 9 unseen, then 10, 11 and 12
    // drawn and written under those numbers.
    for (uint64_t k = 0; k < total; ++k) {
        if (k < opt.Start)
            driver::RunUnseenFrame(viewer);
        else
            driver::RunFrame(viewer);
        // Counts finished frames, hence k + 1: the last call reaches total.
        plat::UpdateProgress(progress, k + 1);
    }
    // Taken out before the outputs are closed, so that no later frame can reach them.
    display::SetFrameSink(nullptr, nullptr);

    // The pointer is taken out of writer before CloseGif, or the GifFile destructor would drop an
    // output already handed over, also when closing fails and OutputFailed leaves this function.
    if (writer.Gif.Gif) {
        std::string why;
        image::GifOutput* gif = writer.Gif.Gif;
        writer.Gif.Gif = nullptr;
        if (!image::CloseGif(gif, &why)) OutputFailed(opt.GifPath, why);
    }
    if (writer.Video) {
        std::string why;
        // A video that cannot be finished fails the run here, before the counts are printed.
        if (!render_tool::CloseVideo(video, &why)) OutputFailed(opt.VideoPath, why);
    }
    // Cleared before the counts, so that on a terminal they do not run into the progress line.
    plat::EndProgress(progress);
    display::SetTextMode();
    // Printed last, so these two lines on standard output mean that the outputs were closed
    // without an error.
    plat::WriteLine(std::to_string(viewer.Scene.Root.Vertices.Count));
    plat::WriteLine(std::to_string(viewer.Scene.Root.Faces.Count));
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return plat::RunProgram(RenderMain, argc, argv); }
