/*
 * Turns indexed frames into one video file along two paths that share a VideoOutput. For WebP the
 * library takes the indexed frames and hands over the finished bytes at the end; for the other
 * kinds each frame is expanded to RGB and piped to ffmpeg, which writes the staged file itself.
 * OpenVideo comes first, then AddVideoFrame once a frame, then CloseVideo, which alone commits the
 * staged file to its final name.
 */
#include "tools/shprender/video.h"

#include <cctype>

#include "image/pacing.h"

namespace render_tool {

namespace {

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Only the path is lowered, so extension must be given in lower case. A path that is nothing but
// the extension is refused; for "a.MP4" the comparison starts at index 1.
bool EndsWith(const std::string& path, const std::string& extension) {
    if (path.size() <= extension.size()) return false;
    for (size_t i = 0; i < extension.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - extension.size() + i])) != extension[i])
            return false;
    return true;
}

std::string MissingEncoder() {
    return "the program ffmpeg, which makes MP4 and WebM files, is not installed (" +
           plat::HowToInstall("ffmpeg", "ffmpeg") + "; or write a .webp file, which needs no other program)";
}

}  // namespace

VideoKind VideoKindOf(const std::string& path) {
    if (EndsWith(path, ".webp")) return VideoKind::Webp;
    if (EndsWith(path, ".mp4")) return VideoKind::Mp4;
    if (EndsWith(path, ".webm")) return VideoKind::Webm;
    return VideoKind::None;
}

std::vector<std::string> EncoderCommand(VideoKind kind, int width, int height, const std::string& out) {
    // ffmpeg applies options to the file that follows them, so the description of the raw frames
    // must stand before -i and the output settings after it.
    std::vector<std::string> args = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
        "-f", "rawvideo", "-pixel_format", "rgb24",
        "-video_size", std::to_string(width) + "x" + std::to_string(height),
        "-framerate", std::to_string(image::FramesPerSecond), "-i", "pipe:0",
        // 4:2:0 in the colours every player assumes for this size, tagged so.
        "-vf", "scale=out_color_matrix=bt709:out_range=tv", "-pix_fmt", "yuv420p",
        "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv"};
    // Every kind but Mp4 gets the VP9 settings here. The container is named with -f, so it does
    // not hang on the extension of out, which OpenVideo sets to the temporary name.
    const std::vector<std::string> codec =
        kind == VideoKind::Mp4
            ? std::vector<std::string>{"-c:v", "libx264", "-preset", "medium", "-tune", "animation", "-crf", "16",
                                       "-movflags", "+faststart", "-f", "mp4"}
            : std::vector<std::string>{"-c:v", "libvpx-vp9", "-crf", "24", "-b:v", "0", "-row-mt", "1",
                                       "-deadline", "good", "-cpu-used", "4", "-f", "webm"};
    args.insert(args.end(), codec.begin(), codec.end());
    // "file:" keeps a name that looks like an ffmpeg protocol a file name.
    args.push_back("file:" + out);
    return args;
}

bool OpenVideo(VideoOutput& video, VideoKind kind, const std::string& path, int width, int height,
               std::string* error) {
    video.Kind = kind;
    video.Path = path;
    video.Width = width;
    video.Height = height;
    // Looked up before staging, so a missing encoder is reported before a staged file is made.
    if (kind != VideoKind::Webp && plat::FindProgram("ffmpeg").empty()) return Fail(error, MissingEncoder());
    if (!plat::StageFile(video.File, path, error)) return false;
    if (kind == VideoKind::Webp) return image::BeginWebp(video.Webp, width, height, error);
    // One buffer serves all frames. Widening before multiplying keeps a large product from
    // overflowing int; 4x2 pixels take 24 bytes.
    video.Rgb.resize(size_t(width) * size_t(height) * 3);
    std::string why;
    if (!plat::StartChild(video.Encoder, EncoderCommand(kind, width, height, video.File.Temp), &why))
        return Fail(error, "cannot start ffmpeg: " + why);
    return true;
}

bool AddVideoFrame(VideoOutput& video, const uint8_t* pixels, const std::vector<uint8_t>& rgb,
                   std::string* error) {
    // The first frame is number 0, and the count left after the last one gives CloseVideo the end
    // time of the animation.
    const uint64_t n = video.Frames++;
    if (video.Kind == VideoKind::Webp)
        return image::AddWebpFrame(video.Webp, pixels, rgb,
                                   int64_t(image::PacedTime(n, image::FramesPerSecond, 1000)), error);
    // Index 2 at pixel 5 copies rgb[6..8] to Rgb[15..17], so rgb must cover the highest index
    // used.
    for (size_t i = 0, count = video.Rgb.size() / 3; i < count; ++i)
        for (int c = 0; c < 3; ++c) video.Rgb[3 * i + size_t(c)] = rgb[3 * size_t(pixels[i]) + size_t(c)];
    std::string why;
    if (!plat::WriteToChild(video.Encoder, video.Rgb.data(), video.Rgb.size(), &why)) {
        // The failed write supplies the reason reported, so none is asked for here.
        plat::FinishChild(video.Encoder, nullptr);
        return Fail(error, "ffmpeg stopped: " + why);
    }
    return true;
}

bool CloseVideo(VideoOutput& video, std::string* error) {
    if (video.Kind == VideoKind::Webp) {
        std::vector<uint8_t> file;
        if (!image::EndWebp(video.Webp, int64_t(image::PacedTime(video.Frames, image::FramesPerSecond, 1000)), file, error))
            return false;
        if (!plat::WriteStaged(video.File, file.data(), file.size(), error)) return false;
    } else {
        std::string why;
        // The encoder must end before the commit, since it completes the file only after its input
        // closes. A negative code is explained by why, a positive one is ffmpeg's exit status.
        const int code = plat::FinishChild(video.Encoder, &why);
        if (code != 0)
            return Fail(error, code < 0 ? "ffmpeg " + why : "ffmpeg failed (exit code " + std::to_string(code) + ")");
    }
    return plat::CommitStaged(video.File, error);
}

}  // namespace render_tool
