// Picture decoding and texture building: a 320x200 picture (folded) and a
// 1024x1024 picture (scaled), both with the mix of long runs and noisy
// stretches that painted textures have.  Decoding reports decoded pixel
// bytes per second; building reports texture bytes per second.  A header
// that claims 65535x65535 over 4 KiB of data shows that such a file costs
// time in proportion to its data.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "image/pcx.h"
#include "image/pcx_writer.h"
#include "scene/model.h"
#include "scene/texture.h"

namespace {

std::vector<uint8_t> Painted(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h);
    uint32_t noise = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            noise = noise * 1103515245u + 12345u;
            const bool flat = ((x / 40) + (y / 24)) % 3 != 0;
            px[size_t(y) * w + x] = flat ? uint8_t(16 + (x / 40) % 8) : uint8_t(noise >> 24);
        }
    return px;
}

std::vector<uint8_t> PictureFile(int w, int h) {
    const std::vector<uint8_t> px = Painted(w, h);
    return image::EncodePcx(w, h, px.data(), nullptr);
}

void BM_DecodePcx(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const std::vector<uint8_t> file = PictureFile(w, h);
    for (auto _ : state) {
        image::PcxImage* image = nullptr;
        image::DecodePcx(file.data(), file.size(), image);
        benchmark::DoNotOptimize(image->Pixels[image->Capacity - 1]);
        image::FreeImage(image);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h);
    state.counters["file_bytes"] = double(file.size());
}
BENCHMARK(BM_DecodePcx)->Args({320, 200})->Args({1024, 1024});

void BM_BuildTexture(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const std::vector<uint8_t> file = PictureFile(w, h);
    image::PcxImage* image = nullptr;
    image::DecodePcx(file.data(), file.size(), image);
    auto texture = std::make_unique<scene::Texture>();
    for (auto _ : state) {
        scene::BuildTexture(*texture, *image);
        benchmark::DoNotOptimize(texture->Pixels[65535]);
    }
    image::FreeImage(image);
    state.SetBytesProcessed(int64_t(state.iterations()) * 65536);
}
BENCHMARK(BM_BuildTexture)->Args({320, 200})->Args({1024, 1024});

// Decode and build together, as the texture store does for each new file.
void DecodeAndBuildLoop(benchmark::State& state, const std::vector<uint8_t>& file) {
    auto texture = std::make_unique<scene::Texture>();
    for (auto _ : state) {
        image::PcxImage* image = nullptr;
        image::DecodePcx(file.data(), file.size(), image);
        scene::BuildTexture(*texture, *image);
        image::FreeImage(image);
        benchmark::DoNotOptimize(texture->Pixels[0]);
    }
}

void BM_DecodeAndBuild(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const std::vector<uint8_t> file = PictureFile(w, h);
    DecodeAndBuildLoop(state, file);
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK(BM_DecodeAndBuild)->Args({320, 200})->Args({1024, 1024});

void BM_DecodeHugeHeader(benchmark::State& state) {
    std::vector<uint8_t> file(128, 0);
    file[8] = 0xFE, file[9] = 0xFF, file[10] = 0xFE, file[11] = 0xFF;  // 65535 x 65535
    file[65] = 1;
    file[66] = 0xFF, file[67] = 0xFF;
    for (int i = 0; i < 4096; ++i) file.push_back(uint8_t(i & 0x7F));
    DecodeAndBuildLoop(state, file);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_DecodeHugeHeader);

}  // namespace
