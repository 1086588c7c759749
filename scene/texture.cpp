#include "scene/texture.h"

#include <cstring>

#include "image/pcx.h"
#include "platform/files.h"

namespace scene {
namespace {

constexpr int Side = 256;

// A 320x200 picture: columns 0-255 of rows 0-191 as they are, then the
// top 192 rows of the 64-column strip on the right as three 64x64 blocks
// side by side in rows 192-255.
void Fold(uint8_t* t, const image::PcxImage& p) {
    const uint8_t* src = p.Pixels;
    for (int r = 0; r < 192; ++r) std::memcpy(t + r * Side, src + r * 320, Side);
    for (int r = 192; r < Side; ++r) {
        uint8_t* row = t + r * Side;
        for (int block = 0; block < 3; ++block)
            std::memcpy(row + block * 64, src + (64 * block + (r - 192)) * 320 + 256, 64);
        std::memset(row + 192, 0, 64);
    }
}

// Nearest sample with truncation: texel (c, r) = pixel (c*W/256, r*H/256).
void Scale(uint8_t* t, const image::PcxImage& p) {
    const uint32_t w = p.Width, h = p.Height;
    uint32_t columns[Side];
    for (uint32_t c = 0; c < Side; ++c) columns[c] = c * w / Side;
    for (uint32_t r = 0; r < Side; ++r) {
        const uint32_t y = r * h / Side;
        uint8_t* row = t + r * Side;
        if (y >= p.Rows) {  // below the decoded rows everything is 0
            std::memset(row, 0, Side);
            continue;
        }
        const uint8_t* src = p.Pixels + size_t(y) * w;
        for (int c = 0; c < Side; ++c) row[c] = src[columns[c]];
    }
}

}  // namespace

void BuildTexture(Texture& texture, const image::PcxImage& image) {
    if (image.Width == 0 || image.Height == 0) {
        std::memset(texture.Pixels, 0, sizeof texture.Pixels);
    } else if (image.Width == 320 && image.Height == 200) {
        Fold(texture.Pixels, image);
    } else {
        Scale(texture.Pixels, image);
    }
}

void BuildTexture(Texture& texture, const std::string& name) {
    image::OwnedImage picture;
    image::LoadPcx(picture.Image, name);
    BuildTexture(texture, *picture.Image);
}

Texture* FindTexture(TextureList& list, const std::string& asked) {
    // Names are texts of at most 255 characters.
    const std::string name = asked.size() > 255 ? asked.substr(0, 255) : asked;
    // NewTexture keeps the index: it holds every texture of the list, the
    // first of each name.
    auto found = list.Index.find(name);
    if (found != list.Index.end()) return found->second;
    if (!FileExists(name)) return nullptr;
    // Decode before the record joins the list, so a file that fails to
    // load leaves the list as it was.
    image::OwnedImage picture;
    image::LoadPcx(picture.Image, name);
    Texture* t = NewTexture(list, name);
    BuildTexture(*t, *picture.Image);
    return t;
}

}  // namespace scene
