// shpbench_window: the window screen's side of a frame without a display.
// SDL's dummy video driver gives the window a surface in memory, so
// ShowFrame runs the window path in full: the palette lookup and the 4:3
// enlargement of 320x200 into the 960x720 window surface, then the update.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "display/framebuffer.h"
#include "display/screen.h"

namespace {

void BM_WindowUploadAndShowFrame(benchmark::State& state) {
    display::InitDisplay();
    display::SetGraphicsMode();
    display::Palette palette{};
    for (int i = 0; i < 768; ++i) palette[size_t(i)] = uint8_t(i * 7 % 64);
    for (int i = 0; i < display::FrameBytes; ++i) display::FrameBuffer[i] = uint8_t(i * 13 + i / 320);
    for (auto _ : state) {
        display::UploadPalette(palette);
        display::ShowFrame(display::FrameBuffer);
    }
    state.SetItemsProcessed(state.iterations() * 960 * 720);
    display::SetTextMode();
}
BENCHMARK(BM_WindowUploadAndShowFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
