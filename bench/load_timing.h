// load_timing.h — the timing loop the loading benchmarks share: LoadObject
// of dir's SCENE.SHP, timed; releasing the tree, not timed.
#pragma once
#include <benchmark/benchmark.h>

#include <string>

#include "scene/loader.h"
#include "tests/support/temp_dir.h"

namespace benchsupport {

inline void TimeSceneLoads(benchmark::State& state, const std::string& dir) {
    testsupport::InDirectory in(dir);
    for (auto _ : state) {
        scene::SceneObject obj;
        scene::LoadObject(obj, "SCENE.SHP");
        benchmark::DoNotOptimize(obj.Vertices.Count);
        state.PauseTiming();
        scene::FreeObject(obj);
        state.ResumeTiming();
    }
}

}  // namespace benchsupport
