// Running a scene up to a late frame, as `shprender --start K` and the
// watch mode's catch-up after a reload do: frames that are not shown are
// not drawn.  On the demo scene (build/demo/scene): one frame only
// advanced (BM_DemoSceneFrame is one drawn), and the whole of
// --start 200000 --frames 1.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/demo_scene.h"
#include "display/framebuffer.h"
#include "platform/memory.h"
#include "platform/random.h"
#include "render/frame.h"
#include "scene/loader.h"
#include "tests/support/temp_dir.h"

namespace {

// The demo loaded as a run of its own loads it; false, with the benchmark
// skipped, when the demo has not been generated.
bool LoadDemo(benchmark::State& state, scene::OwnedScene& s) {
    const std::string dir = benchsupport::DemoSceneDir(state);
    if (dir.empty()) return false;
    testsupport::InDirectory in(dir);
    display::InitDisplay();
    plat::ResetRandom();
    plat::BudgetScope charged(s.Budget);
    scene::LoadObject(s.Root, scene::SceneFileName);
    return true;
}

void BM_DemoUndrawnFrame(benchmark::State& state) {
    scene::OwnedScene s;
    if (!LoadDemo(state, s)) return;
    uint16_t k = 0;
    for (auto _ : state) render::AdvanceFrame(s.Root, k++);
}
BENCHMARK(BM_DemoUndrawnFrame)->Unit(benchmark::kMicrosecond);

// What `shprender --start 200000 --frames 1` spends on its frames (the
// goal: well under 3 s; with every frame drawn it took 14 s).
void BM_DemoStartAt200000(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        scene::OwnedScene s;
        if (!LoadDemo(state, s)) return;
        state.ResumeTiming();
        uint64_t k = 0;
        for (; k < 200000; ++k) render::AdvanceFrame(s.Root, uint16_t(k));
        render::RenderFrame(s.Root, uint16_t(k));
        benchmark::DoNotOptimize(display::FrameBuffer[0]);
        display::ClearFrame(display::FrameBuffer);
    }
}
BENCHMARK(BM_DemoStartAt200000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
