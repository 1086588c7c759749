// Any bytes as a PCX picture: decoded from memory and into an image of
// fixed size, read as a palette, and turned into a 256x256 texture from
// memory and from a file (as the loader does).
// Pixels are read back at the corners of what the image claims to hold,
// so a wrong size shows as a sanitizer report.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "display/framebuffer.h"
#include "fuzz/scratch.h"
#include "image/pcx.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "scene/model.h"
#include "scene/texture.h"

namespace {

bool Setup() {
    static char tmpl[] = "/tmp/shpview-fuzz-pcx-XXXXXX";
    fuzz::EnterScratchDirectory(tmpl);
    return true;
}

uint32_t Corners(const image::PcxImage& image) {
    if (!image.Width || !image.Height) return 0;
    const size_t w = image.Width, h = image.Height;
    if (image.Capacity < w * h) std::abort();
    return image.Pixels[0] + image.Pixels[w - 1] + image.Pixels[(h - 1) * w] + image.Pixels[h * w - 1];
}

void CheckPalette(const display::Palette& palette) {
    for (uint8_t v : palette)
        if (v > 63) std::abort();  // components are 0..63
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = Setup();
    (void)ready;
    static scene::Texture* texture = new scene::Texture();
    uint32_t sum = 0;
    // The input's own budget: what a stop halfway leaves charged goes with it.
    plat::Budget budget{uint64_t(512) << 20, 0};
    plat::BudgetScope charged(budget);

    image::PcxImage* image = nullptr;
    try {
        image::DecodePcx(data, size, image);
        sum += Corners(*image);
        scene::BuildTexture(*texture, *image);
        for (int i = 0; i < 65536; i += 4099) sum += texture->Pixels[i];
    } catch (const plat::RuntimeError&) {
    }
    image::FreeImage(image);

    try {
        image::CreateImage(image, 64, 64);
        image::DecodePcxInto(data, size, *image);
        sum += Corners(*image);
    } catch (const plat::RuntimeError&) {
    }
    image::FreeImage(image);

    try {
        display::Palette palette;
        image::DecodePcxPalette(data, size, palette);
        CheckPalette(palette);
    } catch (const plat::RuntimeError&) {
    }

    try {
        fuzz::WriteFile("P.PCX", std::string(reinterpret_cast<const char*>(data), size));
        scene::BuildTexture(*texture, "P.PCX");
        display::Palette palette;
        image::LoadPcxPalette(palette, "P.PCX");
        CheckPalette(palette);
    } catch (const plat::RuntimeError&) {
    }

    static volatile uint32_t sink;
    sink = sum;
    (void)sink;
    return 0;
}
