// Loading a scene of N points and N faces (every face on four points and
// one texture), N = 100k, 200k, 400k: the time per element stays flat.
// A second case puts the faces' vertex numbers in reverse, so a search that
// walked the vertex list would show.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/load_timing.h"
#include "tests/support/scene_files.h"

namespace {

std::string SceneText(int n, bool reversed) {
    std::string text = "#object\n";
    text.reserve(size_t(n) * 90);
    for (int i = 1; i <= n; ++i)
        text += "  point " + std::to_string(i) + " (" + std::to_string(i % 1000) + ", " + std::to_string(i % 77) + ", 5)\n";
    for (int i = 1; i <= n; ++i) {
        int a = reversed ? n + 1 - i : i;
        auto id = [&](int k) { return std::to_string((a + k - 1) % n + 1); };
        text += "  face " + id(0) + " (0,0) " + id(1) + " (255,0) " + id(2) + " (255,255) " + id(3) + " (0,255) \"T.PCX\"\n";
    }
    return text + "#end\n";
}

void LoadScene(benchmark::State& state, bool reversed, bool freeing = false) {
    const int n = int(state.range(0));
    testsupport::TempDir dir;
    dir.Write("T.PCX", testsupport::PictureFile(2, 2, 5));
    dir.Write("SCENE.SHP", SceneText(n, reversed));
    if (freeing) benchsupport::TimeSceneFrees(state, dir.Path);
    else benchsupport::TimeSceneLoads(state, dir.Path);
    state.SetItemsProcessed(state.iterations() * 2 * int64_t(n));
}

void BM_LoadPointsAndFaces(benchmark::State& state) { LoadScene(state, false); }
BENCHMARK(BM_LoadPointsAndFaces)->Arg(100000)->Arg(200000)->Arg(400000)->Unit(benchmark::kMillisecond);

void BM_LoadPointsAndFacesReversed(benchmark::State& state) { LoadScene(state, true); }
BENCHMARK(BM_LoadPointsAndFacesReversed)->Arg(100000)->Arg(200000)->Arg(400000)->Unit(benchmark::kMillisecond);

// Releasing what BM_LoadPointsAndFaces loaded (the viewer leaves it to the
// end of the process; shpcheck and the tests release it).
void BM_FreePointsAndFaces(benchmark::State& state) { LoadScene(state, false, true); }
BENCHMARK(BM_FreePointsAndFaces)->Arg(400000)->Unit(benchmark::kMillisecond);

// One cylinder of N particles after N points.
void BM_LoadCylinder(benchmark::State& state) {
    const int n = int(state.range(0));
    testsupport::TempDir dir;
    std::string text = "#object\n";
    for (int i = 1; i <= n; ++i) text += "point " + std::to_string(i) + " (0,0,0)\n";
    text += "pixelcyl r8h4 (0,0,0) (0,0,0) 1 " + std::to_string(n) + " 0 15 (50,20,0) (10,-20,0) (0,5,9) (0,0,0)\n";
    dir.Write("SCENE.SHP", text + "#end\n");
    benchsupport::TimeSceneLoads(state, dir.Path);
    state.SetItemsProcessed(state.iterations() * 2 * int64_t(n));
}
BENCHMARK(BM_LoadCylinder)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

}  // namespace
