// video.h — the frames of a run as one video file people can
// share: a lossless animated WebP made with libwebp, or an MP4 (H.264) or
// WebM (VP9) made by the ffmpeg program, fed the frames on a pipe.  The
// file is written beside its name and renamed into place when complete.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "image/frame.h"
#include "image/webp_writer.h"
#include "platform/child_process.h"
#include "platform/staged_file.h"

namespace render_tool {

enum class VideoKind { None, Webp, Mp4, Webm };

// The kind FILE's extension names (any letter case), None for another.
VideoKind VideoKindOf(const std::string& path);

struct VideoOutput {
    VideoKind Kind = VideoKind::None;
    std::string Path;
    int Width = 0, Height = 0;
    uint64_t Frames = 0;           // added so far
    plat::StagedFile File;         // declared before Encoder: the encoder
    plat::ChildProcess Encoder;    // ends before its unfinished file goes
    image::WebpAnimation Webp;
    std::vector<uint8_t> Rgb;      // one frame for the encoder, 3 bytes a pixel
};

// The ffmpeg command that encodes width x height frames of rgb24 at the
// viewer's rate from its standard input into out.
std::vector<std::string> EncoderCommand(VideoKind kind, int width, int height, const std::string& out);

// Makes the file ready for frames of width x height; false with the reason
// (the folder takes no file, ffmpeg is missing, ...) before any frame is run.
bool OpenVideo(VideoOutput& video, VideoKind kind, const std::string& path, int width, int height,
               std::string* error);
// Adds the next frame: width*height palette indices, rgb the 768 8-bit
// components of its palette.
bool AddVideoFrame(VideoOutput& video, const uint8_t* pixels, const std::vector<uint8_t>& rgb,
                   std::string* error);
// Finishes the file and gives it its name.
bool CloseVideo(VideoOutput& video, std::string* error);

}  // namespace render_tool
