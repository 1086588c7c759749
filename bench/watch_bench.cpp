// The watch mode on the demo scene (build/demo/scene), headless: a step
// back from frame 4000 (checkpoints make it run at most 64 frames unseen)
// with the step forward that returns, and a whole reload with its check.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/demo_scene.h"
#include "driver/watch_mode.h"
#include "tests/support/temp_dir.h"

namespace {

// A watch session on the demo; false, with the benchmark skipped, when the
// demo has not been generated.
bool BeginOnDemo(benchmark::State& state, driver::WatchSession& s) {
    if (benchsupport::DemoSceneDir(state).empty()) return false;
    driver::StartUp();
    s.Messages = nullptr;  // no load reports
    driver::BeginWatch(s);
    return true;
}

void BM_DemoStepBackAndForth(benchmark::State& state) {
    testsupport::InDirectory in(SHP_DEMO_SCENE_DIR);
    driver::WatchSession s;
    if (!BeginOnDemo(state, s)) return;
    for (int k = 0; k < 4000; ++k) driver::RunOn(s);
    driver::HandleEvent(s, display::ScreenEvent::Space);
    for (auto _ : state) {
        driver::HandleEvent(s, display::ScreenEvent::Left);
        driver::HandleEvent(s, display::ScreenEvent::Right);
    }
    state.counters["frame"] = s.Shown;
    driver::EndWatch(s);
}
BENCHMARK(BM_DemoStepBackAndForth)->Unit(benchmark::kMillisecond);

void BM_DemoReload(benchmark::State& state) {
    testsupport::InDirectory in(SHP_DEMO_SCENE_DIR);
    driver::WatchSession s;
    if (!BeginOnDemo(state, s)) return;
    for (auto _ : state) driver::Reload(s);
    driver::EndWatch(s);
}
BENCHMARK(BM_DemoReload)->Unit(benchmark::kMillisecond);

}  // namespace
