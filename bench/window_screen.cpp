// shpbench_window: the window screen's side of a frame without a display.
// SDL's dummy video driver gives the window a surface in memory, so
// ShowFrame runs the window path in full: the palette lookup and the 4:3
// enlargement of 320x200 into the 960x720 window surface, then the update.
// The window redraws only what changed since the frame it shows, so the
// benchmarks show frames that differ everywhere, in a band, or not at all.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "display/framebuffer.h"
#include "display/screen.h"

namespace {

// Frames 0 and 1 differ in rows [from, to); both use every colour.
std::vector<uint8_t> TwoFrames(int from, int to) {
    std::vector<uint8_t> frames(2 * size_t(display::FrameBytes));
    for (int i = 0; i < display::FrameBytes; ++i) {
        uint8_t pixel = uint8_t(i * 13 + i / 320);
        bool changes = i / 320 >= from && i / 320 < to;
        frames[size_t(i)] = pixel;
        frames[size_t(display::FrameBytes + i)] = changes ? uint8_t(pixel + 1) : pixel;
    }
    return frames;
}

void ShowAlternating(benchmark::State& state, int from, int to) {
    display::InitDisplay();
    display::SetGraphicsMode();
    display::Palette palette{};
    for (int i = 0; i < 768; ++i) palette[size_t(i)] = uint8_t(i * 7 % 64);
    std::vector<uint8_t> frames = TwoFrames(from, to);
    size_t k = 0;
    for (auto _ : state) {
        display::UploadPalette(palette);
        display::ShowFrame(frames.data() + (k++ & 1) * display::FrameBytes);
    }
    state.SetItemsProcessed(state.iterations() * 960 * 720);
    display::SetTextMode();
}

// Every pixel changes from frame to frame.
void BM_WindowUploadAndShowFrame(benchmark::State& state) { ShowAlternating(state, 0, 200); }
BENCHMARK(BM_WindowUploadAndShowFrame)->Unit(benchmark::kMicrosecond);

// A band of 100 rows changes, as a turning scene in front of a still sky.
void BM_WindowShowHalfChangedFrame(benchmark::State& state) { ShowAlternating(state, 50, 150); }
BENCHMARK(BM_WindowShowHalfChangedFrame)->Unit(benchmark::kMicrosecond);

// Nothing changes: the comparison alone.
void BM_WindowShowSameFrame(benchmark::State& state) { ShowAlternating(state, 0, 0); }
BENCHMARK(BM_WindowShowSameFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
