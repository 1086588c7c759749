// shprender as a user runs it: frames of small scenes whose pixels are
// worked out by hand, the same frames read back from PNG, GIF and WebP
// files and as ffprobe sees MP4 and WebM files, the counts, run-time errors
// and bad command lines.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <webp/demux.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <tuple>

#include "tests/support/run_program.h"
#include "tests/support/scene_files.h"
#include "tests/support/text_match.h"

using namespace testsupport;

namespace {

constexpr int W = 320, H = 200;

std::string RawFrame(const std::string& dir, int k) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%05d.raw", k);
    return ReadFile(dir + name);
}

// Three particles on a circle of radius 40 around the y axis, at the
// directions 0, 90 and 180 degrees, colour 77, never moving:
// model points (40, 0, 0), (0, 0, -40) and (-40, 0, 0).
const char* ThreeParticles =
    "#object\r\n"
    "pixelcyl r1l4 (0,0,0) (0,0,0) 1 3 0 77 (40,0,0) (40,0,0) (0,0,0) (0,0,0)\r\n"
    "#end\r\n";

// Where they land.  At frame 0 the scene is only tilted by 30 degrees about
// x (sin 8192, cos 14189 in 1/16384): (40, 0, 0) stays at depth 0 and shows
// at column 160 + round(40 * 361 / 160) = 250, row 100; (-40, 0, 0) at
// column 70; (0, 0, -40) gets y = -(8192 * -40 >> 14) = 20 and
// z = 14189 * -40 >> 14 = -35, so 161 - d = 396 and the row is
// 100 + round(396 * (20 * 5/6) / 160) = 141, column 160.  At frame 90 the
// turn about y first takes (40,0,0) to (0,0,-40), (0,0,-40) to (-40,0,0)
// and (-40,0,0) to (0,0,40), which shows at row 100 + round(327 * (-20 * 5/6) / 160) = 66
// (z = 14189 * 40 >> 14 = 34, d = -166).
using Pixels = std::set<std::tuple<int, int>>;
const Pixels AtFrame0 = {{250, 100}, {160, 141}, {70, 100}};
const Pixels AtFrame90 = {{160, 141}, {70, 100}, {160, 66}};

void ExpectOnly(const std::string& frame, const Pixels& lit, uint8_t colour, const std::string& what) {
    ASSERT_EQ(frame.size(), size_t(W * H)) << what;
    Pixels found;
    for (int i = 0; i < W * H; ++i) {
        if (frame[size_t(i)] == 0) continue;
        EXPECT_EQ(uint8_t(frame[size_t(i)]), colour) << what;
        found.insert({i % W, i / W});
    }
    EXPECT_EQ(found, lit) << what;
}

struct Png {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Pixels;
    std::vector<uint8_t> Palette;  // 3 bytes per entry
};

bool DecodePng(FILE* f, Png& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png_get_bit_depth(png, info), 8);
    out.Width = int(png_get_image_width(png, info));
    out.Height = int(png_get_image_height(png, info));
    png_colorp colors = nullptr;
    int n = 0;
    png_get_PLTE(png, info, &colors, &n);
    for (int i = 0; i < n; ++i) out.Palette.insert(out.Palette.end(), {colors[i].red, colors[i].green, colors[i].blue});
    out.Pixels.resize(size_t(out.Width) * out.Height);
    for (int y = 0; y < out.Height; ++y) png_read_row(png, out.Pixels.data() + size_t(y) * out.Width, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

Png ReadPng(const std::string& path) {
    Png out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    bool ok = DecodePng(f, out);
    std::fclose(f);
    return ok ? out : Png{};
}

struct Gif {
    int Width = 0, Height = 0;
    std::vector<std::vector<uint8_t>> Frames;  // the picture shown after each frame
    std::vector<int> Delays;
    std::vector<uint8_t> Palette;
    bool Loops = false;
};

// Decodes every frame and lays it over the previous picture, as a viewer
// shows it (the frames keep what they do not cover or leave transparent).
Gif ReadGif(const std::string& path) {
    Gif out;
    int err = 0;
    GifFileType* g = DGifOpenFileName(path.c_str(), &err);
    if (!g) return out;
    if (DGifSlurp(g) != GIF_OK) {
        DGifCloseFile(g, &err);
        return out;
    }
    out.Width = g->SWidth;
    out.Height = g->SHeight;
    if (g->SColorMap)
        for (int i = 0; i < g->SColorMap->ColorCount; ++i) {
            const GifColorType& c = g->SColorMap->Colors[i];
            out.Palette.insert(out.Palette.end(), {c.Red, c.Green, c.Blue});
        }
    std::vector<uint8_t> canvas(size_t(out.Width) * out.Height, 0);
    for (int i = 0; i < g->ImageCount; ++i) {
        const SavedImage& img = g->SavedImages[i];
        GraphicsControlBlock gcb{};
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(g, i, &gcb);
        out.Delays.push_back(gcb.DelayTime);
        const GifImageDesc& d = img.ImageDesc;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                uint8_t v = img.RasterBits[size_t(y) * d.Width + x];
                if (v != gcb.TransparentColor) canvas[size_t(d.Top + y) * out.Width + d.Left + x] = v;
            }
        out.Frames.push_back(canvas);
        for (int e = 0; e < img.ExtensionBlockCount; ++e) {
            const ExtensionBlock& b = img.ExtensionBlocks[e];
            if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                std::string(reinterpret_cast<char*>(b.Bytes), 11) == "NETSCAPE2.0")
                out.Loops = true;
        }
    }
    DGifCloseFile(g, &err);
    return out;
}

// The 4:3 enlargement: S columns per pixel, and the 240*S rows spread
// evenly over the 200 rows of the frame.
std::vector<uint8_t> Enlarged(const std::string& frame, int s) {
    std::vector<uint8_t> out(size_t(W * s) * 240 * s);
    for (int y = 0; y < 240 * s; ++y)
        for (int x = 0; x < W * s; ++x) out[size_t(y) * W * s + x] = uint8_t(frame[size_t(y * 200 / (240 * s)) * W + x / s]);
    return out;
}

// The palette picture of the fixture scenes holds entry i = (i, i, i), which
// loads as i >> 2 and shows as ((i >> 2) << 2) | (i >> 6).
std::vector<uint8_t> ShownGreys() {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 256; ++i) rgb.insert(rgb.end(), 3, uint8_t(((i >> 2) << 2) | (i >> 6)));
    return rgb;
}

TEST(Render, EmptySceneGivesBlackFramesTheUploadedPaletteAndTheCounts) {
    TempDir dir;
    WriteScene(dir, "#object\r\n#end\r\n");
    ProgramResult r = RunTool("shprender", {"--frames", "2", "--out", "out", "--raw"}, {.WorkDir = dir.Path});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout, "0\n0\n");
    EXPECT_EQ(RawFrame(dir.Path + "/out", 0), std::string(W * H, '\0'));
    EXPECT_EQ(RawFrame(dir.Path + "/out", 1), std::string(W * H, '\0'));
    EXPECT_FALSE(std::filesystem::exists(dir.Path + "/out/frame-00002.raw"));
    std::string palette = ReadFile(dir.Path + "/out/palette.raw");
    ASSERT_EQ(palette.size(), 768u);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(uint8_t(palette[size_t(i)]), (i / 3) >> 2) << i;
}

TEST(Render, ParticlesLandWhereWorkedOutAndStartSkipsFrames) {
    TempDir dir;
    WriteScene(dir, ThreeParticles);
    ProgramResult r = RunTool("shprender", {"--out", "a", "--raw"}, {.WorkDir = dir.Path});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout, "3\n1\n");
    ExpectOnly(RawFrame(dir.Path + "/a", 0), AtFrame0, 77, "frame 0");

    r = RunTool("shprender", {"--start", "90", "--frames", "1", "--out", "b", "--raw"}, {.WorkDir = dir.Path});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_FALSE(std::filesystem::exists(dir.Path + "/b/frame-00089.raw"));
    ExpectOnly(RawFrame(dir.Path + "/b", 90), AtFrame90, 77, "frame 90");

    // The frame counter has 16 bits: frame 65536 + 90 is drawn like frame 90.
    r = RunTool("shprender", {"--start", "65626", "--out", "c", "--raw"}, {.WorkDir = dir.Path});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    ExpectOnly(RawFrame(dir.Path + "/c", 65626), AtFrame90, 77, "frame 65626");
}

// The frames before --start are run without drawing; the frames after are
// those of a run that drew all of them (the demo: sub-objects, particles,
// faces of equal depth).
TEST(Render, FramesAfterAStartAreThoseOfAWholeRun) {
    TempDir out;
    const std::string demo = BinDir() + "/demo/scene";
    ProgramResult r = RunTool("shprender", {"--frames", "702", "--out", "all", "--raw", demo}, {.WorkDir = out.Path});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    for (int start : {1, 77, 700}) {
        const std::string dir = "from" + std::to_string(start);
        r = RunTool("shprender", {"--start", std::to_string(start), "--frames", "2", "--out", dir, "--raw", demo},
                    {.WorkDir = out.Path});
        ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
        for (int k : {start, start + 1})
            EXPECT_TRUE(RawFrame(out.Path + "/" + dir, k) == RawFrame(out.Path + "/all", k)) << "frame " << k;
    }
}

TEST(Render, PngFramesAreTheRawFramesWithTheShownPalette) {
    TempDir dir;
    WriteScene(dir, ThreeParticles);
    ASSERT_EQ(RunTool("shprender", {"--start", "89", "--frames", "2", "--out", "raw", "--raw"}, {.WorkDir = dir.Path}).ExitCode, 0);
    ProgramResult r = RunTool("shprender", {"--start", "89", "--frames", "2", "--out", "png"}, {.WorkDir = dir.Path});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    r = RunTool("shprender", {"--start", "90", "--out", "big", "--scale", "3"}, {.WorkDir = dir.Path});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;

    for (int k : {89, 90}) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%05d.png", k);
        Png png = ReadPng(dir.Path + "/png" + name);
        std::string raw = RawFrame(dir.Path + "/raw", k);
        ASSERT_EQ(png.Width, W);
        ASSERT_EQ(png.Height, H);
        EXPECT_EQ(std::string(png.Pixels.begin(), png.Pixels.end()), raw) << k;
        EXPECT_EQ(png.Palette, ShownGreys());
    }
    Png big = ReadPng(dir.Path + "/big/frame-00090.png");
    ASSERT_EQ(big.Width, 960);
    ASSERT_EQ(big.Height, 720);
    EXPECT_EQ(big.Pixels, Enlarged(RawFrame(dir.Path + "/raw", 90), 3));
}

TEST(Render, GifsPlayAtTheViewersSpeed) {
    TempDir dir;
    // Particles that move: the angle advances 30 degrees a frame, so every
    // frame differs from the one before.
    WriteScene(dir,
               "#object\r\n"
               "pixelcyl r1l4 (0,0,0) (0,0,0) 1 3 0 77 (40,0,0) (40,0,0) (0,0,3000) (0,0,0)\r\n"
               "pixelcyl random (0,-20,0) (0,0,0) 10 29 0 200 (30,5,0) (10,-5,0) (0,100,500) (0,0,0)\r\n"
               "#end\r\n");
    ASSERT_EQ(RunTool("shprender", {"--frames", "20", "--out", "raw", "--raw"}, {.WorkDir = dir.Path}).ExitCode, 0);
    auto expectFrames = [&](const Gif& gif, const std::vector<int>& frames, const std::string& what) {
        ASSERT_EQ(gif.Frames.size(), frames.size()) << what;
        for (size_t j = 0; j < frames.size(); ++j) {
            std::string raw = RawFrame(dir.Path + "/raw", frames[j]);
            EXPECT_EQ(std::string(gif.Frames[j].begin(), gif.Frames[j].end()), raw) << what << " frame " << j;
        }
    };

    // By default 2-centisecond frames, each the frame due at its start:
    // GIF frame j shows frame floor(1.4 j), so 14 frames (0.2 s) are 10.
    ProgramResult r = RunTool("shprender", {"--frames", "14", "--gif", "a.gif"}, {.WorkDir = dir.Path});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout, "23\n2\n");
    Gif gif = ReadGif(dir.Path + "/a.gif");
    EXPECT_EQ(gif.Width, W);
    EXPECT_EQ(gif.Height, H);
    EXPECT_TRUE(gif.Loops);
    EXPECT_EQ(gif.Palette, ShownGreys());
    expectFrames(gif, {0, 1, 2, 4, 5, 7, 8, 9, 11, 12}, "real time");
    EXPECT_EQ(gif.Delays, std::vector<int>(10, 2));

    // From --start on, counted from the first frame written.
    ASSERT_EQ(RunTool("shprender", {"--start", "3", "--frames", "6", "--gif", "s.gif"}, {.WorkDir = dir.Path}).ExitCode, 0);
    expectFrames(ReadGif(dir.Path + "/s.gif"), {3, 4, 5, 7, 8}, "from frame 3");

    // --gif-exact: every frame, 70 a second in delays of 1 and 2.
    ASSERT_EQ(RunTool("shprender", {"--frames", "14", "--gif", "x.gif", "--gif-exact"}, {.WorkDir = dir.Path}).ExitCode, 0);
    gif = ReadGif(dir.Path + "/x.gif");
    expectFrames(gif, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, "exact");
    EXPECT_EQ(gif.Delays, (std::vector<int>{1, 2, 1, 2, 1, 2, 1, 1, 2, 1, 2, 1, 2, 1}));

    // --gif-delay: every frame at that delay, enlarged with --scale.
    r = RunTool("shprender", {"--start", "3", "--frames", "2", "--gif", "big.gif", "--scale", "2", "--gif-delay", "4"}, {.WorkDir = dir.Path});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    Gif big = ReadGif(dir.Path + "/big.gif");
    ASSERT_EQ(big.Frames.size(), 2u);
    ASSERT_EQ(big.Width, 640);
    ASSERT_EQ(big.Height, 480);
    EXPECT_EQ(big.Frames[1], Enlarged(RawFrame(dir.Path + "/raw", 4), 2));
    EXPECT_EQ(big.Delays, (std::vector<int>{4, 4}));
}

struct Webp {
    int Width = 0, Height = 0, Loops = -1;
    std::vector<std::vector<uint8_t>> Frames;  // RGBA canvases as shown
    std::vector<int> Ends;                     // when each frame ends, in ms
};

Webp ReadWebp(const std::string& path) {
    Webp out;
    const std::string bytes = ReadFile(path);
    WebPData data{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* dec = WebPAnimDecoderNew(&data, &options);
    if (!dec) return out;
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(dec, &info);
    out.Width = int(info.canvas_width);
    out.Height = int(info.canvas_height);
    out.Loops = int(info.loop_count);
    while (WebPAnimDecoderHasMoreFrames(dec)) {
        uint8_t* rgba = nullptr;
        int end = 0;
        if (!WebPAnimDecoderGetNext(dec, &rgba, &end)) break;
        out.Frames.emplace_back(rgba, rgba + size_t(out.Width) * out.Height * 4);
        out.Ends.push_back(end);
    }
    WebPAnimDecoderDelete(dec);
    return out;
}

// The PNG's pixels in the colours of its palette, opaque.
std::vector<uint8_t> Rgba(const Png& png) {
    std::vector<uint8_t> out;
    for (uint8_t i : png.Pixels)
        out.insert(out.end(), {png.Palette[3 * i], png.Palette[3 * i + 1], png.Palette[3 * i + 2], 255});
    return out;
}

// A scene whose every frame differs from the one before, in colours that
// are not grey (an encoder that mixed up the channels would show).
const char* MovingParticles =
    "#object\r\n"
    "pixelcyl r1l4 (0,0,0) (0,0,0) 1 3 0 77 (40,0,0) (40,0,0) (0,0,3000) (0,0,0)\r\n"
    "pixelcyl random (0,-20,0) (0,0,0) 10 29 0 200 (30,5,0) (10,-5,0) (0,100,500) (0,0,0)\r\n"
    "#end\r\n";

// Every frame, exactly the PNG frame of the same --scale, 70 a second in
// whole milliseconds that never drift (frame i ends at (i+1)/70 s rounded).
TEST(Render, WebpFramesAreThePngFramesAtTheViewersSpeed) {
    TempDir dir;
    WriteScene(dir, MovingParticles);
    for (int scale : {1, 2}) {
        const std::string s = std::to_string(scale);
        std::vector<std::string> args = {"--start", "3", "--frames", "15", "--video", "a" + s + ".webp", "--out", "png" + s};
        if (scale > 1) args.insert(args.end(), {"--scale", s});
        const ProgramResult r = RunTool("shprender", args, {.WorkDir = dir.Path});
        ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
        EXPECT_EQ(r.Stdout, "23\n2\n");
        const Webp webp = ReadWebp(dir.Path + "/a" + s + ".webp");
        ASSERT_EQ(webp.Frames.size(), 15u) << scale;
        EXPECT_EQ(webp.Width, scale == 1 ? W : 320 * scale);
        EXPECT_EQ(webp.Height, scale == 1 ? H : 240 * scale);
        EXPECT_EQ(webp.Loops, 0) << "loops forever";
        for (int j = 0; j < 15; ++j) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%05d.png", 3 + j);
            const Png png = ReadPng(dir.Path + "/png" + s + name);
            ASSERT_EQ(png.Width, webp.Width);
            EXPECT_TRUE(Rgba(png) == webp.Frames[size_t(j)]) << "scale " << scale << " frame " << j;
            EXPECT_EQ(webp.Ends[size_t(j)], ((j + 1) * 2000 + 70) / 140) << "end of frame " << j;
        }
    }
}

// What a player sees: the codec, the PNG frames' size, yuv420p, 70 frames
// a second and every frame.
TEST(Render, Mp4AndWebmAsPlayersSeeThem) {
    TempDir dir;
    WriteScene(dir, MovingParticles);
    const struct {
        std::string File, Scale, Codec, Size;
    } cases[] = {
        {"a.mp4", "1", "h264", "320x200"},
        {"b.mp4", "2", "h264", "640x480"},
        {"c.webm", "2", "vp9", "640x480"},
        {"d.WEBM", "1", "vp9", "320x200"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--frames", "12", "--video", c.File};
        if (c.Scale != "1") args.insert(args.end(), {"--scale", c.Scale});
        const ProgramResult r = RunTool("shprender", args, {.WorkDir = dir.Path});
        ASSERT_EQ(r.ExitCode, 0) << c.File << ": " << r.Stderr;
        EXPECT_EQ(r.Stdout, "23\n2\n") << c.File;
        ProgramRun ffprobe;
        ffprobe.Args = {"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                        "-show_entries", "stream=codec_name,width,height,pix_fmt,r_frame_rate,nb_read_frames",
                        "-of", "default=noprint_wrappers=1", dir.Path + "/" + c.File};
        const ProgramResult probe = testsupport::Run(ffprobe);
        ASSERT_EQ(probe.ExitCode, 0) << "ffprobe (scripts/deps.sh installs it): " << probe.Stderr;
        const std::string w = c.Size.substr(0, 3), h = c.Size.substr(4);
        EXPECT_EQ(probe.Stdout, "codec_name=" + c.Codec + "\nwidth=" + w + "\nheight=" + h +
                                    "\npix_fmt=yuv420p\nr_frame_rate=70/1\nnb_read_frames=12\n")
            << c.File;
    }
    for (const auto& e : std::filesystem::directory_iterator(dir.Path))
        EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << "left behind: " << e.path();
}

// A run that fails leaves no file under the name, nor a temporary one, and
// an older file of that name as it was; a missing ffmpeg is named with the
// package to install.
TEST(Render, VideosThatCannotBeMadeLeaveNothingHalfWritten) {
    TempDir scene, broken, here;
    WriteScene(scene, MovingParticles);
    broken.Write("GRAPHICS/HOUSE.PCX", PalettePicture());  // no SCENE.SHP: run-time error 2
    here.Write("old.webp", "old");
    here.Write("old.mp4", "old");
    const struct {
        std::vector<std::string> Args;
        std::vector<std::string> Env;
        int ExitCode;
        std::string Stderr;  // a part of it
    } cases[] = {
        {{"--video", "x.mp4", scene.Path}, {"PATH=/nonexistent"}, 1, "apt-get install ffmpeg"},
        {{"--video", "x.webm", scene.Path}, {"PATH=/nonexistent"}, 1, "ffmpeg"},
        {{"--video", "no/x.webp", scene.Path}, {}, 1, "cannot write " + here.Path + "/no/x.webp: no such file"},
        {{"--video", "old.webp", broken.Path}, {}, 2, "SCENE.SHP"},
        {{"--video", "old.mp4", broken.Path}, {}, 2, "SCENE.SHP"},
    };
    for (const auto& c : cases) {
        const ProgramResult r = RunTool("shprender", c.Args, {.WorkDir = here.Path, .Env = c.Env});
        EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Args[1] << ": " << r.Stderr;
        EXPECT_NE(r.Stderr.find(c.Stderr), std::string::npos) << c.Args[1] << ": " << r.Stderr;
        std::set<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(here.Path)) left.insert(e.path().filename().string());
        EXPECT_EQ(left, (std::set<std::string>{"old.mp4", "old.webp"})) << c.Args[1];
        EXPECT_EQ(ReadFile(here.Path + "/old.webp"), "old");
        EXPECT_EQ(ReadFile(here.Path + "/old.mp4"), "old");
    }
}

// The frame the progress line last showed ("frame 25 of ..."), -1 before
// any.
long ShownFrame(const std::string& err) {
    const size_t at = err.rfind("frame ");
    if (at == std::string::npos) return -1;
    const size_t end = err.find(" of ", at);
    if (end == std::string::npos) return -1;
    return std::strtol(err.c_str() + at + 6, nullptr, 10);
}

// The names in dir (hidden ones too).
std::set<std::string> Entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Ctrl-C or SIGTERM in the middle of a run ends it as the signal ends a
// program (a shell sees 130 or 143) and leaves nothing half-made: no
// video or GIF, no hidden part file, no half-written frame; the frames
// finished stay, each a whole PNG.  The progress line is cleared and
// nothing else is said (ffmpeg, which loses its input, neither).
TEST(Render, AnInterruptedRunLeavesNothingHalfMade) {
    TempDir scene;
    WriteScene(scene, MovingParticles);
    const struct {
        std::vector<std::string> Args;
        int Signal;
    } cases[] = {
        {{"--video", "a.webp"}, SIGINT},
        {{"--video", "a.mp4"}, SIGTERM},
        {{"--video", "a.webm"}, SIGINT},
        {{"--gif", "a.gif", "--scale", "2"}, SIGTERM},
        {{"--out", "frames"}, SIGINT},
        {{"--out", "frames", "--raw"}, SIGTERM},
    };
    for (const auto& c : cases) {
        TempDir here;
        std::vector<std::string> args = c.Args;
        args.insert(args.end(), {"--frames", "100000000", scene.Path});
        const ProgramResult r =
            RunTool("shprender", args,
                    {.WorkDir = here.Path, .StderrOnTerminal = true, .SendSignal = c.Signal,
                     .SignalWhen = [](const std::string& err) { return ShownFrame(err) >= 30; }});
        const std::string what = c.Args[1] + (c.Signal == SIGINT ? " on SIGINT" : " on SIGTERM");
        EXPECT_EQ(r.ExitCode, -1) << what << ": " << r.Stderr;
        EXPECT_EQ(r.Signal, c.Signal) << what;
        EXPECT_GE(ShownFrame(r.Stderr), 30) << what;
        const std::string clear = "\r\033[K";
        ASSERT_GE(r.Stderr.size(), clear.size()) << what;
        EXPECT_EQ(r.Stderr.substr(r.Stderr.size() - clear.size()), clear) << what << ": " << r.Stderr;
        EXPECT_EQ(r.Stderr.find('\n'), std::string::npos) << what << ": " << r.Stderr;
        if (c.Args[0] != "--out") {
            EXPECT_EQ(Entries(here.Path), std::set<std::string>{}) << what;
            continue;
        }
        const bool raw = c.Args.size() > 2;
        const std::set<std::string> frames = Entries(here.Path + "/frames");
        EXPECT_GE(frames.size(), 30u) << what;
        for (const std::string& name : frames) {
            const std::string path = here.Path + "/frames/" + name;
            if (raw) {
                EXPECT_TRUE(name == "palette.raw" || (name.rfind("frame-", 0) == 0 && name.size() == 15 &&
                                                      name.substr(11) == ".raw"))
                    << what << ": " << name;
                EXPECT_EQ(std::filesystem::file_size(path), name == "palette.raw" ? 768u : 64000u) << what << ": " << name;
            } else {
                EXPECT_TRUE(name.rfind("frame-", 0) == 0 && name.size() == 15 && name.substr(11) == ".png")
                    << what << ": " << name;
                EXPECT_EQ(ReadPng(path).Width, W) << what << ": " << name << " is no whole PNG";
            }
        }
    }
}

// On a terminal one line, rewritten in place and cleared before anything
// else is said; in a pipe, or with --quiet, not a byte more than before.
TEST(Render, ProgressOnATerminalOnlyAndClearedAtTheEnd) {
    TempDir dir;
    WriteScene(dir, MovingParticles);
    dir.Write("file", "x");
    const std::string clear = "\r\033[K";
    const struct {
        std::vector<std::string> Args;
        bool Terminal;
        int ExitCode;
        std::string Stderr;  // "" or what follows the progress line
        bool Line;
    } cases[] = {
        {{"--frames", "5", "--out", "png"}, true, 0, "", true},
        {{"--frames", "5", "--out", "png", "--quiet"}, true, 0, "", false},
        {{"--frames", "5", "--out", "png", "-q"}, true, 0, "", false},
        {{"--frames", "5", "--out", "png"}, false, 0, "", false},
        {{"--start", "2", "--frames", "3", "--video", "file/a.webp"}, true, 1,
         "shprender: cannot write " + dir.Path + "/file/a.webp: no such file (a part of the path is not a directory)\r\n",
         false},
        {{"--frames", "5", "--out", "png", "--gif", "file/a.gif"}, true, 1,
         "shprender: cannot write " + dir.Path + "/file/a.gif: no such file (a part of the path is not a directory)\r\n",
         true},
    };
    for (const auto& c : cases) {
        const ProgramResult r = RunTool("shprender", c.Args, {.WorkDir = dir.Path, .StderrOnTerminal = c.Terminal});
        const std::string what = c.Args.back() + (c.Terminal ? " on a terminal" : " in a pipe");
        EXPECT_EQ(r.ExitCode, c.ExitCode) << what << ": " << r.Stderr;
        if (c.ExitCode == 0) {
            EXPECT_EQ(r.Stdout, "23\n2\n") << what;
        }
        if (!c.Line) {
            EXPECT_EQ(r.Stderr, c.Stderr) << what;
            continue;
        }
        // It appears at once, counts the whole run, and is gone at the end.
        EXPECT_EQ(r.Stderr.rfind("frame 0 of 5, 0 %", 0), 0u) << what << ": " << r.Stderr;
        ASSERT_GE(r.Stderr.size(), clear.size() + c.Stderr.size()) << what;
        EXPECT_EQ(r.Stderr.substr(r.Stderr.size() - c.Stderr.size() - clear.size()), clear + c.Stderr) << what;
        EXPECT_EQ(r.Stderr.find('\n'), c.Stderr.empty() ? std::string::npos : r.Stderr.size() - 1) << what;
    }
}

TEST(Render, OutputPathsAreTakenFromTheStartingDirectory) {
    TempDir scene, here;
    WriteScene(scene, ThreeParticles);
    ProgramResult r = RunTool("shprender", {"--out", "frames", "--gif", "anim.gif", scene.Path}, {.WorkDir = here.Path});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_TRUE(std::filesystem::exists(here.Path + "/frames/frame-00000.png"));
    EXPECT_TRUE(std::filesystem::exists(here.Path + "/anim.gif"));
    EXPECT_FALSE(std::filesystem::exists(scene.Path + "/frames"));
}

// An --out or --gif that cannot be written gives exit code 1 and one line
// with the reason, whatever the file system answers (a loop of symbolic
// links or a name too long made the check of --out throw and abort).
TEST(Render, OutputsThatCannotBeWrittenGiveTheReason) {
    TempDir scene, here;
    WriteScene(scene, ThreeParticles);
    here.Write("file", "x");
    std::filesystem::create_symlink("loop", here.Path + "/loop");
    const std::string longName(300, 'a');
    const struct {
        std::vector<std::string> Args;
        std::string Path, Reason;
    } cases[] = {
        {{"--out", "file"}, "file", "not a directory"},
        {{"--out", "file/x"}, "file/x", "no such file (a part of the path is not a directory)"},
        {{"--out", "loop/x"}, "loop/x", "too many levels of symbolic links"},
        {{"--out", longName}, longName, "the name is too long"},
        {{"--gif", "loop/x.gif"}, "loop/x.gif", "too many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.Args;
        args.push_back(scene.Path);
        const ProgramResult r = RunTool("shprender", args, {.WorkDir = here.Path});
        EXPECT_EQ(r.ExitCode, 1) << c.Path << ": " << r.Stderr;
        EXPECT_EQ(r.Stderr, "shprender: cannot write " + here.Path + "/" + c.Path + ": " + c.Reason + "\n") << c.Path;
    }
}

TEST(Render, RunTimeErrorsAsInTheViewer) {
    TempDir dir;
    dir.Write("GRAPHICS/HOUSE.PCX", PalettePicture());
    ProgramResult r = RunTool("shprender", {"--out", "out"}, {.WorkDir = dir.Path});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_TRUE(Matches(r.Stdout, RuntimeErrorLine(2))) << r.Stdout;
}

TEST(Render, HelpVersionAndBadCommandLines) {
    TempDir dir;
    WriteScene(dir, "#object\r\n#end\r\n");
    ProgramResult r = RunTool("shprender", {"--help"}, {.WorkDir = dir.Path});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout.rfind("usage: shprender", 0), 0u) << r.Stdout;
    r = RunTool("shprender", {"--version"}, {.WorkDir = dir.Path});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, std::string("shprender ") + SHPVIEW_VERSION + "\n");

    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},          {"--frames"},         {"--frames", "0"},    {"--frames", "-1"},
        {"--frames", "2x"},   {"--start", "1e3"},   {"--scale", "0"},     {"--scale", "9"},
        {"--raw"},            {"--gif-delay", "2"}, {"--help=yes"},       {"a", "b"},
        {},                   {"--gif-exact"},      {"--video", "a.gif"}, {"--video", "webp"},
        {"/no/such/dir"},     {"--frames", "99999999999999999999999"},
    };
    for (const auto& args : bad) {
        r = RunTool("shprender", args, {.WorkDir = dir.Path});
        EXPECT_EQ(r.ExitCode, 2) << args[0];
        EXPECT_EQ(r.Stdout, "") << args[0];
        EXPECT_NE(r.Stderr.find("shprender: "), std::string::npos) << args[0];
    }
}

}  // namespace
