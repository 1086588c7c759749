// webp_writer.h — an animated, looping, lossless WebP built frame by frame
// in memory: every frame decodes to exactly the colours it was given.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct WebPAnimEncoder;

namespace image {

struct WebpAnimation {
    ::WebPAnimEncoder* Encoder = nullptr;
    int Width = 0, Height = 0;
    std::vector<uint32_t> Argb;  // the frame being added
    WebpAnimation() = default;
    ~WebpAnimation();
    WebpAnimation(const WebpAnimation&) = delete;
    WebpAnimation& operator=(const WebpAnimation&) = delete;
};

// Starts an animation of width x height; false with the reason when the
// encoder cannot be made.
bool BeginWebp(WebpAnimation& anim, int width, int height, std::string* error);
// Adds width*height palette indices (rgb: 768 bytes of 8-bit components)
// as the frame that starts startMs milliseconds into the animation; the
// start times must grow.
bool AddWebpFrame(WebpAnimation& anim, const uint8_t* pixels, const std::vector<uint8_t>& rgb, int64_t startMs,
                  std::string* error);
// Ends the last frame at endMs and gives the whole file.
bool EndWebp(WebpAnimation& anim, int64_t endMs, std::vector<uint8_t>& file, std::string* error);

}  // namespace image
