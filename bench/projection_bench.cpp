// The projection of one point, ProjectX and ProjectY, over a walk through
// both branches (in front of the viewer and behind it); on x86-64 also the
// x87 computation it replaces.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "render/projection.h"
#if defined(__x86_64__)
#include "tests/reference/x87_projection.h"
#endif

namespace {

template <int16_t (*ProjectX)(int16_t, int16_t), int16_t (*ProjectY)(int16_t, int16_t)>
void Project(benchmark::State& state) {
    int16_t x = -300, z = -500;
    int32_t sum = 0;
    for (auto _ : state) {
        sum += ProjectX(x, z) + ProjectY(int16_t(x ^ 5), z);
        x = int16_t(x + 7);
        z = int16_t(z + 13);
    }
    benchmark::DoNotOptimize(sum);
}

void BM_Projection(benchmark::State& state) { Project<render::ProjectX, render::ProjectY>(state); }
BENCHMARK(BM_Projection);

#if defined(__x86_64__)
void BM_ProjectionX87(benchmark::State& state) { Project<reference::X87ProjectX, reference::X87ProjectY>(state); }
BENCHMARK(BM_ProjectionX87);
#endif

}  // namespace
