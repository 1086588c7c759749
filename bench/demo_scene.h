// demo_scene.h — the demo scene the benchmarks run on (build/demo/scene).
#pragma once
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace benchsupport {

// The demo's folder; "" with the benchmark skipped when the demo has not
// been generated.
inline std::string DemoSceneDir(benchmark::State& state) {
    const std::string dir = SHP_DEMO_SCENE_DIR;
    if (std::filesystem::exists(dir + "/SCENE.SHP")) return dir;
    state.SkipWithError("the demo scene has not been generated (build the demo_scene target)");
    return "";
}

}  // namespace benchsupport
