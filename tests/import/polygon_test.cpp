// Polygons cut into triangles: as many as corners less two, the polygon's
// winding kept, its area covered exactly where it is convex or clipped,
// and no corner in more than four triangles of a strip.
#include "tools/shpimport/polygon.h"

#include <numbers>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Points = std::vector<std::array<double, 3>>;

// The cross product of two edges, halved, in x and y alone: positive where the corners run
// counter-clockwise, negative where clockwise. (0,0), (1,0), (0,1) give (1 * 1 - 0 * 0) / 2 = 0.5.
double Area(const Points& p, const std::array<uint32_t, 3>& t) {
    const auto& a = p[t[0]];
    const auto& b = p[t[1]];
    const auto& c = p[t[2]];
    return ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
}

// n corners counter-clockwise round the origin. In a star those with odd i sit at radius 0.5, so n
// must be even for tips and notches to alternate all the way round.
Points Circle(size_t n, bool star) {
    Points p;
    for (size_t i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * double(i) / double(n), r = star && i % 2 ? 0.5 : 1.0;
        p.push_back({r * std::cos(a), r * std::sin(a), 0});
    }
    return p;
}

TEST(CutPolygon, TrianglesKeepTheWindingAndCoverTheFace) {
    const struct {
        std::string What;
        Points Corners;
        bool Exact;        // the triangles cover the polygon and nothing else
        uint64_t Stripped;
    } cases[] = {
        {"a triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true, 0},
        {"a square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true, 0},
        {"a convex hexagon", Circle(6, false), true, 0},
        {"an L", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, true, 0},
        {"a star of 20 corners", Circle(20, true), true, 0},
        {"a circle of 1,000 corners", Circle(1000, false), true, 0},
        {"a star of 1,000 corners", Circle(1000, true), false, 1},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> corners;
        for (uint32_t i = 0; i < c.Corners.size(); ++i) corners.push_back(i);
        std::vector<std::array<uint32_t, 3>> pieces;
        shpimport::PolygonCounts counts;
        shpimport::CutPolygon(corners, c.Corners, pieces, counts);
        ASSERT_EQ(pieces.size(), c.Corners.size() - 2) << c.What;
        EXPECT_EQ(counts.Stripped, c.Stripped) << c.What;
        // The signed triangles of a fan from corner 0 add up to the polygon's area for the L and
        // the stars too: what the fan counts too much comes back negative. The terms of the first
        // and the last i hold corner 0 twice and add 0.
        double polygon = 0, covered = 0;
        for (size_t i = 0; i < c.Corners.size(); ++i)
            polygon += Area(c.Corners, {0, uint32_t(i), uint32_t((i + 1) % c.Corners.size())});
        std::vector<int> uses(c.Corners.size(), 0);
        for (const auto& t : pieces) {
            // Without fabs an overturned piece would cancel against its neighbours; with it,
            // overlaps push the sum above the polygon's area.
            covered += std::fabs(Area(c.Corners, t));
            if (c.Exact) {
                EXPECT_GT(Area(c.Corners, t), 0) << c.What;
            }
            for (uint32_t k : t) ++uses[k];
        }
        if (c.Exact) {
            // The tolerance grows with the number of terms added: 4e-9 for the square, 1e-6 for
            // 1,000 corners.
            EXPECT_NEAR(covered, polygon, 1e-9 * double(c.Corners.size())) << c.What;
        }
        // Small polygons are exempt: of these cases the two with 1,000 corners are held to the
        // limit.
        if (c.Corners.size() > 64) {
            for (int u : uses) EXPECT_LE(u, 4) << c.What;
        }
    }
}

}  // namespace
