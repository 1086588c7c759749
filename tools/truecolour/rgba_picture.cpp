#include "tools/truecolour/rgba_picture.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace truecolour {

namespace {

// The size a PNG file's header gives.  stb_image refuses a PNG too large
// for it without telling its size, and the reason it then gives is that of
// the last kind of picture it tried ("unknown image type").
bool PngSize(const uint8_t* data, size_t size, uint64_t& width, uint64_t& height) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 24 || std::memcmp(data, signature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    const auto be32 = [](const uint8_t* p) { return uint64_t(p[0]) << 24 | uint64_t(p[1]) << 16 | uint64_t(p[2]) << 8 | p[3]; };
    width = be32(data + 16);
    height = be32(data + 20);
    return true;
}

void ResizePixels(const uint8_t* pixels, int inWidth, int inHeight, RgbaPicture& out);

}  // namespace

bool PictureSize(const uint8_t* data, size_t size, uint64_t& width, uint64_t& height, std::string& error) {
    if (size > size_t(INT_MAX)) {
        error = "file too large";
        return false;
    }
    if (!PngSize(data, size, width, height)) {
        int w = 0, h = 0, channels = 0;
        if (!stbi_info_from_memory(data, int(size), &w, &h, &channels)) {
            error = std::string("not a picture that can be read (") + stbi_failure_reason() + ")";
            return false;
        }
        width = uint64_t(std::max(w, 0));
        height = uint64_t(std::max(h, 0));
    }
    if (width == 0 || height == 0 || width > MaxPicturePixels || height > MaxPicturePixels ||
        width * height > MaxPicturePixels) {
        error = std::to_string(width) + "x" + std::to_string(height) + " pixels: more than " +
                std::to_string(MaxPicturePixels) + " pixels";
        return false;
    }
    return true;
}

bool DecodePicture(const uint8_t* data, size_t size, RgbaPicture& out, std::string& error, int keepSide) {
    out = RgbaPicture{};
    uint64_t width = 0, height = 0;
    if (!PictureSize(data, size, width, height, error)) return false;
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, int(size), &w, &h, &channels, 4);
    if (!pixels) {
        error = std::string("damaged picture (") + stbi_failure_reason() + ")";
        return false;
    }
    if (keepSide > 0 && (w > keepSide || h > keepSide)) {
        out.Width = out.Height = keepSide;
        ResizePixels(pixels, w, h, out);
    } else {
        out.Width = w;
        out.Height = h;
        out.Pixels.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    }
    stbi_image_free(pixels);
    return true;
}

RgbaPicture SolidPicture(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    RgbaPicture p{width, height, {}};
    p.Pixels.resize(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < p.Pixels.size(); i += 4) {
        p.Pixels[i] = r, p.Pixels[i + 1] = g, p.Pixels[i + 2] = b, p.Pixels[i + 3] = a;
    }
    return p;
}

namespace {

// The source range [first, last) that target pixel t of n covers in a
// source of m pixels: at least one pixel, so growing is nearest neighbour.
void Span(int t, int n, int m, int& first, int& last) {
    first = int(int64_t(t) * m / n);
    last = int(int64_t(t + 1) * m / n);
    if (last <= first) last = first + 1;
}

}  // namespace

namespace {

// The pixels of an inWidth x inHeight picture brought to out's size.
void ResizePixels(const uint8_t* pixels, int inWidth, int inHeight, RgbaPicture& out) {
    const int width = out.Width, height = out.Height;
    out.Pixels.resize(size_t(width) * size_t(height) * 4);
    if (inWidth <= 0 || inHeight <= 0) return;
    for (int y = 0; y < height; ++y) {
        int y0, y1;
        Span(y, height, inHeight, y0, y1);
        for (int x = 0; x < width; ++x) {
            int x0, x1;
            Span(x, width, inWidth, x0, x1);
            // Colours weighted by alpha, so that transparent pixels lend
            // none of their (arbitrary) colour to the edge.
            uint64_t sum[3] = {0, 0, 0}, alpha = 0, count = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const uint8_t* p = &pixels[(size_t(sy) * size_t(inWidth) + size_t(sx)) * 4];
                    for (int c = 0; c < 3; ++c) sum[c] += uint64_t(p[c]) * p[3];
                    alpha += p[3];
                    ++count;
                }
            uint8_t* q = &out.Pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            if (count == 1) {
                std::memcpy(q, &pixels[(size_t(y0) * size_t(inWidth) + size_t(x0)) * 4], 4);
                continue;
            }
            for (int c = 0; c < 3; ++c) q[c] = alpha ? uint8_t((sum[c] + alpha / 2) / alpha) : 0;
            q[3] = uint8_t((alpha + count / 2) / count);
        }
    }
}

}  // namespace

RgbaPicture Resize(const RgbaPicture& in, int width, int height) {
    RgbaPicture out{width, height, {}};
    ResizePixels(in.Pixels.data(), in.Width, in.Height, out);
    return out;
}

}  // namespace truecolour
