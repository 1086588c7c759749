// check_projection: compares the integer ProjectX and ProjectY with the x87
// reference for all 2^32 argument pairs of each, on every core, and prints
// the number of differences (the exit code is 1 if there are any) and the
// time taken.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "render/projection.h"
#include "tests/reference/x87_projection.h"

namespace {

struct Counts {
    uint64_t X = 0, Y = 0;
};

// Every first argument against the second arguments z handed out one at a
// time; the first few differences are printed.
void CheckRows(std::atomic<int32_t>& nextZ, std::atomic<int32_t>& printed, Counts& counts) {
    for (int32_t zi; (zi = nextZ.fetch_add(1)) < 65536;) {
        const int16_t z = int16_t(zi - 32768);
        for (int32_t vi = -32768; vi <= 32767; ++vi) {
            const int16_t v = int16_t(vi);
            const int16_t x = render::ProjectX(v, z), xr = reference::X87ProjectX(v, z);
            const int16_t y = render::ProjectY(v, z), yr = reference::X87ProjectY(v, z);
            if (x != xr) ++counts.X;
            if (y != yr) ++counts.Y;
            if ((x != xr || y != yr) && printed.fetch_add(1) < 20)
                std::printf("v=%d z=%d: ProjectX %d (x87 %d), ProjectY %d (x87 %d)\n", vi, int(z), x, xr, y, yr);
        }
    }
}

}  // namespace

int main() {
    const unsigned threads = std::thread::hardware_concurrency() ? std::thread::hardware_concurrency() : 1;
    const auto start = std::chrono::steady_clock::now();
    std::atomic<int32_t> nextZ{0}, printed{0};
    std::vector<Counts> counts(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(CheckRows, std::ref(nextZ), std::ref(printed), std::ref(counts[t]));
    for (std::thread& w : workers) w.join();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    Counts total;
    for (const Counts& c : counts) {
        total.X += c.X;
        total.Y += c.Y;
    }
    std::printf("ProjectX: %llu differences in 4294967296 pairs\n", static_cast<unsigned long long>(total.X));
    std::printf("ProjectY: %llu differences in 4294967296 pairs\n", static_cast<unsigned long long>(total.Y));
    std::printf("%u threads, %.1f s\n", threads, took.count());
    return total.X == 0 && total.Y == 0 ? 0 : 1;
}
