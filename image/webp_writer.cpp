/*
 * Builds a lossless WebP animation in memory with libwebp's animation encoder. BeginWebp must
 * succeed first, since it makes the encoder and sizes the one ARGB buffer that each AddWebpFrame
 * call refills. EndWebp sets the end of the last frame and assembles the file. The encoder stays
 * in the WebpAnimation until its destructor deletes it.
 */
#include "image/webp_writer.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <climits>

namespace image {

namespace {

// Its result is false in every case, so a caller can store the reason and return in one statement.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// The encoder's own words for what went wrong, when it has any.
std::string EncoderError(WebPAnimEncoder* enc) {
    const char* text = enc ? WebPAnimEncoderGetError(enc) : nullptr;
    return text && *text ? std::string("WebP encoding failed: ") + text : "WebP encoding failed";
}

// Lossless at a middle effort: frames a few times smaller than PNG's at a
// speed that keeps up with long runs.
constexpr int LosslessLevel = 3;

}  // namespace

WebpAnimation::~WebpAnimation() {
    if (Encoder) WebPAnimEncoderDelete(Encoder);
}

bool BeginWebp(WebpAnimation& anim, int width, int height, std::string* error) {
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) return Fail(error, "the WebP library does not match its headers");
    options.anim_params.loop_count = 0;  // forever
    options.allow_mixed = 0;             // every frame lossless
    anim.Encoder = WebPAnimEncoderNew(width, height, &options);
    if (!anim.Encoder) return Fail(error, "the WebP encoder cannot be made for " + std::to_string(width) + "x" +
                                              std::to_string(height));
    anim.Width = width;
    anim.Height = height;
    // This size sets how many indices AddWebpFrame reads from pixels.
    anim.Argb.assign(size_t(width) * size_t(height), 0);
    return true;
}

bool AddWebpFrame(WebpAnimation& anim, const uint8_t* pixels, const std::vector<uint8_t>& rgb, int64_t startMs,
                  std::string* error) {
    // The encoder takes timestamps as int, so INT_MAX milliseconds, a little under 25 days, is the
    // limit.
    if (startMs > INT_MAX) return Fail(error, "a WebP animation cannot last that long");
    // Each colour is packed as 0xAARRGGBB with full alpha: 255, 128, 0 becomes 0xFFFF8000. All 256
    // entries are read, so rgb must hold 768 bytes.
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = 0xFF000000u | uint32_t(rgb[size_t(3 * i)]) << 16 | uint32_t(rgb[size_t(3 * i + 1)]) << 8 |
                     uint32_t(rgb[size_t(3 * i + 2)]);
    for (size_t i = 0; i < anim.Argb.size(); ++i) anim.Argb[i] = colours[pixels[i]];

    WebPConfig config;
    if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, LosslessLevel))
        return Fail(error, "the WebP library does not match its headers");
    config.exact = 1;
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) return Fail(error, "the WebP library does not match its headers");
    // Makes the encoder read the argb buffer instead of YUV planes.
    picture.use_argb = 1;
    picture.width = anim.Width;
    picture.height = anim.Height;
    picture.argb = anim.Argb.data();  // borrowed: the picture allocates nothing
    // The stride counts pixels, not bytes.
    picture.argb_stride = anim.Width;
    const bool ok = WebPAnimEncoderAdd(anim.Encoder, &picture, int(startMs), &config) != 0;
    return ok || Fail(error, EncoderError(anim.Encoder));
}

bool EndWebp(WebpAnimation& anim, int64_t endMs, std::vector<uint8_t>& file, std::string* error) {
    if (endMs > INT_MAX) return Fail(error, "a WebP animation cannot last that long");
    // A null picture adds no frame but marks the end time: a last frame started at 900 with endMs
    // 1000 is shown for 100 ms.
    if (!WebPAnimEncoderAdd(anim.Encoder, nullptr, int(endMs), nullptr)) return Fail(error, EncoderError(anim.Encoder));
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(anim.Encoder, &data)) return Fail(error, EncoderError(anim.Encoder));
    // The bytes are copied out because WebPDataClear frees the library's buffer.
    file.assign(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    return true;
}

}  // namespace image
