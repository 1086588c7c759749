// The integer projection against the 64-bit-significand reals it stands
// for, on a sample of argument pairs: the ends of both ranges, the halves
// (where the reals' roundings decide), and random pairs.  On x86-64 every
// sample is compared with the x87 computation; on every processor a digest
// of all results must equal the one the x87 gives.  `make check-projection`
// compares all 2^32 pairs of each function.
#include "render/projection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#if defined(__x86_64__)
#include "tests/reference/x87_projection.h"
#endif

namespace {

struct Pair {
    int16_t V, Z;   // x or y, and z
};

// Every v in -32768..32767 for which v * a / b is an odd whole number, i.e.
// v * a / (2b) lies on a half; at most limit of the smallest and as many of
// the largest magnitudes when limit > 0.
void AddHalves(std::vector<Pair>& out, int64_t a, int64_t b, int16_t z, int64_t limit = 0) {
    const int64_t g = std::gcd(a, b);
    if ((a / g) % 2 == 0) return;
    const int64_t step = b / g;   // v = step * t for odd t
    const int64_t count = (32768 / step + 1) / 2;   // odd t with step * t <= 32768
    for (int64_t k = 0; k < count; ++k) {
        if (limit > 0 && k >= limit && k < count - limit) continue;
        const int64_t v = step * (2 * k + 1);
        if (v <= 32767) out.push_back({int16_t(v), z});
        out.push_back({int16_t(-v), z});
    }
}

uint64_t NextRandom(uint64_t& state) {   // splitmix64
    uint64_t r = (state += 0x9e3779b97f4a7c15ULL);
    r = (r ^ (r >> 30)) * 0xbf58476d1ce4e5b9ULL;
    r = (r ^ (r >> 27)) * 0x94d049bb133111ebULL;
    return r ^ (r >> 31);
}

// Pairs at the ends: v and z near -32768, 0 and 32767, z near the viewer's
// plane (d = 0, 1, -1) and where z - 200 wraps into the front.
void AddEnds(std::vector<Pair>& out) {
    std::vector<int> vs, zs;
    for (int k = 0; k < 8; ++k) vs.insert(vs.end(), {-32768 + k, 32767 - k, k - 4});
    for (int k = 0; k < 8; ++k) zs.insert(zs.end(), {-32768 + k, 32767 - k, 196 + k, -32572 + k});
    zs.insert(zs.end(), {360, 520, 0});
    for (int v : vs)
        for (int z : zs) out.push_back({int16_t(v), int16_t(z)});
}

void AddRandom(std::vector<Pair>& out, uint64_t seed) {
    for (int k = 0; k < 2'000'000; ++k) {
        const uint64_t r = NextRandom(seed);
        out.push_back({int16_t(r), int16_t(r >> 16)});
    }
}

// In front (d = z - 200 > 0) the halves of 160x/d; at or behind it those of
// x(161 - d)/160 for every d, the 32 smallest and largest magnitudes each.
std::vector<Pair> ColumnSample() {
    std::vector<Pair> out;
    AddEnds(out);
    for (int d = 1; d <= 32767; ++d) AddHalves(out, 320, d, int16_t(d + 200));
    for (int d = 0; d >= -32768; --d) AddHalves(out, 161 - d, 80, int16_t(d + 200), 32);
    AddRandom(out, 1);
    return out;
}

// The halves of y*400/(3d) in front and of y(161 - d)/192 at or behind.
std::vector<Pair> RowSample() {
    std::vector<Pair> out;
    AddEnds(out);
    for (int d = 1; d <= 32767; ++d) AddHalves(out, 800, 3 * d, int16_t(d + 200));
    for (int d = 0; d >= -32768; --d) AddHalves(out, 161 - d, 96, int16_t(d + 200), 32);
    AddRandom(out, 2);
    return out;
}

using Projection = int16_t (*)(int16_t, int16_t);

uint64_t Digest(const std::vector<Pair>& sample, Projection f) {
    uint64_t h = 0xcbf29ce484222325ULL;   // FNV-1a over the results' bytes
    for (const Pair& p : sample) {
        const uint16_t r = uint16_t(f(p.V, p.Z));
        h = (h ^ (r & 0xff)) * 0x100000001b3ULL;
        h = (h ^ (r >> 8)) * 0x100000001b3ULL;
    }
    return h;
}

// The digests of the x87 results over the two samples.
constexpr uint64_t ColumnDigest = 12526699056017810765ULL;
constexpr uint64_t RowDigest = 11509483195256924304ULL;

TEST(Projection, SampleHoldsEveryHalfInFront) {
    // 160x/d and 400y/(3d) have halves only for d a multiple of 64 resp. 32.
    std::vector<Pair> halves;
    AddHalves(halves, 800, 3 * 160, 360);
    ASSERT_FALSE(halves.empty());
    EXPECT_EQ(halves[0].V, 3);   // 3 * 400/3 / 160 = 2.5
    EXPECT_EQ(halves[1].V, -3);
    EXPECT_EQ(halves[2].V, 9);
    std::vector<Pair> none;
    AddHalves(none, 320, 63, 263);
    AddHalves(none, 800, 3 * 31, 231);
    EXPECT_TRUE(none.empty());
}

TEST(Projection, SampleGivesTheX87Digest) {
    EXPECT_EQ(Digest(ColumnSample(), render::ProjectX), ColumnDigest);
    EXPECT_EQ(Digest(RowSample(), render::ProjectY), RowDigest);
}

#if defined(__x86_64__)
void ExpectSameAsX87(const std::vector<Pair>& sample, Projection f, Projection x87, const char* name) {
    int64_t differences = 0;
    for (const Pair& p : sample) {
        const int16_t got = f(p.V, p.Z), want = x87(p.V, p.Z);
        if (got == want) continue;
        if (++differences <= 10) ADD_FAILURE() << name << "(" << p.V << ", " << p.Z << ") = " << got << ", x87: " << want;
    }
    EXPECT_EQ(differences, 0) << name << " in " << sample.size() << " pairs";
}

TEST(Projection, EqualsTheX87OnTheSample) {
    const std::vector<Pair> columns = ColumnSample(), rows = RowSample();
    ExpectSameAsX87(columns, render::ProjectX, reference::X87ProjectX, "ProjectX");
    ExpectSameAsX87(rows, render::ProjectY, reference::X87ProjectY, "ProjectY");
    EXPECT_EQ(Digest(columns, reference::X87ProjectX), ColumnDigest);
    EXPECT_EQ(Digest(rows, reference::X87ProjectY), RowDigest);
}
#endif

}  // namespace
