// The palette as shown and the 4:3 enlargement: what the window, the
// screenshots and the browser page show.  No picture library needed.
#include "image/picture_scale.h"

namespace image {

std::vector<uint8_t> ShownPalette(const Palette& palette) {
    std::vector<uint8_t> rgb(768);
    for (int i = 0; i < 768; ++i) rgb[i] = ShownComponent(palette[i]);
    return rgb;
}

std::vector<uint8_t> ScaleFrame(const uint8_t* frame, int s) {
    int w = ScaledWidth(s), h = ScaledHeight(s);
    std::vector<uint8_t> out(size_t(w) * h);
    for (int r = 0; r < h; ++r) {
        const uint8_t* src = frame + (r * FrameHeight / h) * FrameWidth;
        uint8_t* dst = out.data() + size_t(r) * w;
        for (int x = 0; x < w; ++x) dst[x] = src[x / s];
    }
    return out;
}

}  // namespace image
