#include "tools/shpimport/polygon.h"

#include <cmath>
#include <numbers>

namespace shpimport {
namespace {

using Flat = std::array<double, 2>;

double Cross(const Flat& o, const Flat& a, const Flat& b) {
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// A polygon as a strip that zigzags between its two sides from the
// first corner: every corner in at most four triangles (a fan puts all of
// them on the first, which the simplifier then works through at every
// step), and no sliver from end to end.
void Zigzag(size_t n, std::vector<std::array<uint32_t, 3>>& pieces) {
    uint32_t l = 0, r = uint32_t(n - 1);
    bool left = true;
    while (r - l >= 2) {
        if (left) pieces.push_back({l, l + 1, r}), ++l;
        else pieces.push_back({l, r - 1, r}), --r;
        left = !left;
    }
}

// p inside the triangle a b c (of orientation sign s), its edges included.
bool Inside(const Flat& p, const Flat& a, const Flat& b, const Flat& c, double s) {
    return Cross(a, b, p) * s >= 0 && Cross(b, c, p) * s >= 0 && Cross(c, a, p) * s >= 0;
}

// Ear clipping of a simple polygon of few corners.
void Clip(const std::vector<Flat>& flat, double s, std::vector<std::array<uint32_t, 3>>& pieces) {
    std::vector<uint32_t> left;
    for (uint32_t i = 0; i < flat.size(); ++i) left.push_back(i);
    while (left.size() > 3) {
        bool cut = false;
        for (size_t k = 0; k < left.size() && !cut; ++k) {
            const uint32_t a = left[(k + left.size() - 1) % left.size()], b = left[k], c = left[(k + 1) % left.size()];
            if (Cross(flat[a], flat[b], flat[c]) * s <= 0) continue;
            bool empty = true;
            for (uint32_t q : left)
                if (q != a && q != b && q != c && Inside(flat[q], flat[a], flat[b], flat[c], s)) empty = false;
            if (!empty) continue;
            pieces.push_back({a, b, c});
            left.erase(left.begin() + long(k));
            cut = true;
        }
        if (!cut) break;  // nothing left to clip cleanly: the rest as a fan
    }
    for (size_t k = 1; k + 1 < left.size(); ++k) pieces.push_back({left[0], left[k], left[k + 1]});
}

}  // namespace

void CutPolygon(const std::vector<uint32_t>& corners, const std::vector<std::array<double, 3>>& positions,
                std::vector<std::array<uint32_t, 3>>& pieces, PolygonCounts& counts) {
    pieces.clear();
    const size_t n = corners.size();
    if (n < 3) return;
    if (n == 3) {
        pieces.push_back({0, 1, 2});
        return;
    }
    const auto at = [&](size_t k) -> const std::array<double, 3>& { return positions[corners[k]]; };
    if (n == 4) {
        // The shorter diagonal, in the single precision the file's numbers have.
        float d02 = 0, d13 = 0;
        for (int c = 0; c < 3; ++c) {
            const float e02 = float(at(2)[size_t(c)]) - float(at(0)[size_t(c)]);
            const float e13 = float(at(3)[size_t(c)]) - float(at(1)[size_t(c)]);
            d02 += e02 * e02;
            d13 += e13 * e13;
        }
        if (d02 < d13) pieces.insert(pieces.end(), {{0, 1, 2}, {0, 2, 3}});
        else pieces.insert(pieces.end(), {{0, 1, 3}, {1, 2, 3}});
        return;
    }
    // The plane of the polygon (Newell's normal), and the polygon seen along
    // the axis nearest to it.
    std::array<double, 3> normal{};
    for (size_t k = 0; k < n; ++k) {
        const auto& p = at(k);
        const auto& q = at((k + 1) % n);
        normal[0] += (p[1] - q[1]) * (p[2] + q[2]);
        normal[1] += (p[2] - q[2]) * (p[0] + q[0]);
        normal[2] += (p[0] - q[0]) * (p[1] + q[1]);
    }
    const size_t axis = std::fabs(normal[0]) >= std::fabs(normal[1]) && std::fabs(normal[0]) >= std::fabs(normal[2]) ? 0
                        : std::fabs(normal[1]) >= std::fabs(normal[2])                                               ? 1
                                                                                                                     : 2;
    if (!(std::fabs(normal[axis]) > 0) || !std::isfinite(normal[axis])) {
        Zigzag(n, pieces);  // no area: nothing to keep right
        return;
    }
    const size_t u = (axis + 1) % 3, v = (axis + 2) % 3;
    const double s = normal[axis] > 0 ? 1 : -1;
    std::vector<Flat> flat(n);
    for (size_t k = 0; k < n; ++k) flat[k] = {at(k)[u], at(k)[v]};
    // Convex: no turn the other way, and the turns add up to one round.  A
    // turn back by less than a hundredth of a radian is the rounding of the
    // file's numbers (a circle of 100,000 corners in single precision).
    bool convex = true;
    double turned = 0;
    for (size_t k = 0; k < n && convex; ++k) {
        const Flat& a = flat[(k + n - 1) % n];
        const Flat& b = flat[k];
        const Flat& c = flat[(k + 1) % n];
        const double cross = Cross(a, b, c) * s;
        const double dot = (b[0] - a[0]) * (c[0] - b[0]) + (b[1] - a[1]) * (c[1] - b[1]);
        const double turn = std::atan2(cross, dot);
        if (turn < -0.01) convex = false;
        turned += turn;
    }
    if (convex && std::fabs(turned - 2 * std::numbers::pi) < 0.5) {
        Zigzag(n, pieces);
        return;
    }
    if (n <= MaxClippedCorners) {
        Clip(flat, s, pieces);
        return;
    }
    ++counts.Stripped;
    Zigzag(n, pieces);
}

}  // namespace shpimport
