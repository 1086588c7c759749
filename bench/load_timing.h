// load_timing.h — the timing loop the loading benchmarks share: LoadObject
// of dir's SCENE.SHP, timed; releasing the tree, not timed (and the
// other way round).
//
// Every timed load starts on memory the process gives back first, so that
// it pays for its fresh pages as the viewer's one load does.  Otherwise the
// figure would depend on whether the C library kept the last load's memory,
// which it decides by size and by what ran before: of two loads of twice the
// size, one could reuse every page and the other fault on every one.
#pragma once
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "scene/loader.h"
#include "tests/support/temp_dir.h"

namespace benchsupport {

// Gives the freed heap back to the system (glibc).
inline void ReturnFreedMemory() { malloc_trim(0); }

inline void TimeSceneLoads(benchmark::State& state, const std::string& dir) {
    testsupport::InDirectory in(dir);
    for (auto _ : state) {
        scene::SceneObject obj;
        scene::LoadObject(obj, scene::SceneFileName);
        benchmark::DoNotOptimize(obj.Vertices.Count);
        state.PauseTiming();
        scene::FreeObject(obj);
        ReturnFreedMemory();
        state.ResumeTiming();
    }
}

// The other way round: loading not timed, releasing the tree timed.
inline void TimeSceneFrees(benchmark::State& state, const std::string& dir) {
    testsupport::InDirectory in(dir);
    for (auto _ : state) {
        state.PauseTiming();
        scene::SceneObject obj;
        scene::LoadObject(obj, scene::SceneFileName);
        state.ResumeTiming();
        scene::FreeObject(obj);
        benchmark::DoNotOptimize(obj.Vertices.Count);
    }
}

}  // namespace benchsupport
