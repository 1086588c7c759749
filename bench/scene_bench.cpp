// Whole frames of scenes loaded from files, as the viewer runs them: the
// demo scene (build/demo/scene) and a generated scene of 10,000 quads and
// 50,000 particles (bench/scene_gen.h).  One frame is driver::RunFrame with
// the headless screen: transform, rotate, draw, palette upload, ShowFrame
// (the frame sink), clear.  Also ShowFrame alone.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/demo_scene.h"
#include "bench/load_timing.h"
#include "bench/scene_gen.h"
#include "display/framebuffer.h"
#include "image/pcx.h"
#include "display/frame_sink.h"
#include "display/screen.h"
#include "driver/driver.h"
#include "scene/loader.h"
#include "tests/support/temp_dir.h"

namespace {

// Loads the scene of dir into a viewer value as the viewer does.
void LoadInto(driver::Viewer& viewer, const std::string& dir) {
    driver::StartUp();
    testsupport::InDirectory in(dir);
    scene::LoadObject(viewer.Scene.Root, scene::SceneFileName);
    image::LoadPcxPalette(viewer.Palette, scene::PaletteFileName);
}

// Writes the generated scene of the benchmark's arguments (quads,
// particles) into dir; false, with the benchmark marked skipped, when it
// cannot.
bool WriteGeneratedScene(benchmark::State& state, const std::string& dir) {
    scenegen::LargeScene s{int(state.range(0)), int(state.range(1))};
    std::string why;
    if (scenegen::WriteLargeScene(dir, s, &why)) return true;
    state.SkipWithError(why.c_str());
    return false;
}

void RunFrames(benchmark::State& state, driver::Viewer& viewer) {
    for (auto _ : state) driver::RunFrame(viewer);
    state.counters["vertices"] = viewer.Scene.Root.Vertices.Count;
    state.counters["faces"] = viewer.Scene.Root.Faces.Count;
}

void BM_DemoSceneFrame(benchmark::State& state) {
    const std::string dir = benchsupport::DemoSceneDir(state);
    if (dir.empty()) return;
    driver::Viewer viewer;
    LoadInto(viewer, dir);
    RunFrames(state, viewer);
}
BENCHMARK(BM_DemoSceneFrame)->Unit(benchmark::kMillisecond);

void BM_GeneratedSceneFrame(benchmark::State& state) {
    testsupport::TempDir dir;
    if (!WriteGeneratedScene(state, dir.Path)) return;
    driver::Viewer viewer;
    LoadInto(viewer, dir.Path);
    RunFrames(state, viewer);
}
BENCHMARK(BM_GeneratedSceneFrame)->Args({10000, 50000})->Args({10000, 0})->Args({0, 50000})->Unit(benchmark::kMillisecond);

// Loading the generated scene from its files, textures included.
void BM_GeneratedSceneLoad(benchmark::State& state) {
    testsupport::TempDir dir;
    if (!WriteGeneratedScene(state, dir.Path)) return;
    benchsupport::TimeSceneLoads(state, dir.Path);
}
BENCHMARK(BM_GeneratedSceneLoad)->Args({10000, 50000})->Unit(benchmark::kMillisecond);

// Palette upload and ShowFrame of the headless screen: the hand-over to
// the frame sink (here one that reads a pixel, as a consumer would).
void BM_ShowFrameHeadless(benchmark::State& state) {
    display::InitDisplay();
    display::Palette palette{};
    for (int i = 0; i < 768; ++i) palette[size_t(i)] = uint8_t(i % 64);
    uint32_t seen = 0;
    display::SetFrameSink([](const uint8_t* frame, const display::Palette& p, void* ctx) {
        *static_cast<uint32_t*>(ctx) += frame[31999] + p[3];
    }, &seen);
    for (auto _ : state) {
        display::UploadPalette(palette);
        display::ShowFrame(display::FrameBuffer);
    }
    display::SetFrameSink(nullptr, nullptr);
    benchmark::DoNotOptimize(seen);
}
BENCHMARK(BM_ShowFrameHeadless);

}  // namespace
