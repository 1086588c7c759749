// load_timing.h — the timing loop the loading benchmarks share: LoadObject
// of dir's SCENE.SHP, timed; releasing the tree, not timed (and the
// other way round).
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

// The other way round: loading not timed, releasing the tree timed.
inline void TimeSceneFrees(benchmark::State& state, const std::string& dir) {
    testsupport::InDirectory in(dir);
    for (auto _ : state) {
        state.PauseTiming();
        scene::SceneObject obj;
        scene::LoadObject(obj, "SCENE.SHP");
        state.ResumeTiming();
        scene::FreeObject(obj);
        benchmark::DoNotOptimize(obj.Vertices.Count);
    }
}

}  // namespace benchsupport
