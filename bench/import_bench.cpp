// Import speed on the shapes that were quadratic: many nodes of one name
// (the short names), a chain of them, one OBJ face of many corners (the
// cutting into triangles), each read and built in memory as shpimport
// does; nothing is written.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "tests/import/hostile_models.h"
#include "tools/shpimport/build_scene.h"
#include "tools/shpimport/read_gltf.h"
#include "tools/shpimport/read_obj.h"

namespace {

void Build(const shpimport::Model& model, double scale) {
    shpimport::ImportOptions options;
    options.Scale = scale;
    shpimport::ImportReport report;
    benchmark::DoNotOptimize(shpimport::BuildScene(model, options, report));
}

void BM_ImportSiblingsOfOneName(benchmark::State& state) {
    const std::string text = hostile::Siblings(size_t(state.range(0)));
    for (auto _ : state) Build(shpimport::ReadGltfBytes("m.gltf", text, ".", std::nullopt), 0.1);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportSiblingsOfOneName)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ImportChainOfOneName(benchmark::State& state) {
    const std::string text = hostile::Chain(size_t(state.range(0)));
    for (auto _ : state) Build(shpimport::ReadGltfBytes("m.gltf", text, ".", std::nullopt), 0.01);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportChainOfOneName)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ImportFaceOfManyCorners(benchmark::State& state) {
    const std::string text = hostile::ObjPolygon(size_t(state.range(0)), state.range(1) != 0);
    for (auto _ : state) Build(shpimport::ReadObjText("m.obj", text, ""), 0.0001);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportFaceOfManyCorners)->ArgsProduct({{1000, 10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
