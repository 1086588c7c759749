#include "tools/shpimport/simplify.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace shpimport {
namespace {

uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The triangles of one material as an indexed mesh: a vertex for each
// place, with each texture position it has there when the material shows
// a picture.  Positions at one place are one vertex (a file splits them
// where faces have normals of their own), so that faces meet over shared
// edges rather than all being borders; texture positions are left out of
// it where no picture needs them, as every seam they make holds the
// simplifier back.
struct Group {
    std::vector<unsigned> Indices;
    std::vector<float> Xyz;
    std::vector<std::tuple<uint32_t, double, double>> Vertices;  // position, u, v
    std::map<std::array<uint64_t, 5>, unsigned> Ids;

    bool Textured = false;

    void Add(const Node& node, uint32_t position, double u, double v) {
        const auto& p = node.Positions[position];
        const std::array<uint64_t, 5> key{Bits(p[0]), Bits(p[1]), Bits(p[2]), Textured ? Bits(u) : 0, Textured ? Bits(v) : 0};
        auto it = Ids.find(key);
        if (it == Ids.end()) {
            it = Ids.emplace(key, unsigned(Vertices.size())).first;
            Vertices.emplace_back(position, u, v);
            for (double c : node.Positions[position]) Xyz.push_back(float(c));
        }
        Indices.push_back(it->second);
    }
};

}  // namespace

uint64_t SimplifyNode(Node& node, uint64_t target, const std::vector<Material>& materials) {
    const uint64_t before = node.Triangles.size();
    if (before <= target) return before;
    std::map<int, Group> groups;
    for (const Triangle& t : node.Triangles) {
        auto [at, fresh] = groups.try_emplace(t.Material);
        Group& g = at->second;
        if (fresh) g.Textured = t.Material >= 0 && size_t(t.Material) < materials.size() && materials[size_t(t.Material)].Textured;
        for (size_t k = 0; k < 3; ++k) g.Add(node, t.Corners[k], t.U[k], t.V[k]);
    }
    std::vector<Triangle> kept;
    for (auto& [material, g] : groups) {
        const size_t count = g.Indices.size() / 3;
        const size_t want = std::max<size_t>(1, size_t(double(count) * double(target) / double(before)));
        std::vector<unsigned> out(g.Indices.size());
        // The error bound is the whole mesh: the count decides how far it goes.
        const size_t n = meshopt_simplify(out.data(), g.Indices.data(), g.Indices.size(), g.Xyz.data(), g.Vertices.size(),
                                          3 * sizeof(float), want * 3, 1.0f, meshopt_SimplifyLockBorder, nullptr);
        for (size_t i = 0; i + 2 < n; i += 3) {
            Triangle t;
            t.Material = material;
            for (size_t k = 0; k < 3; ++k) {
                const auto& [position, u, v] = g.Vertices[out[i + k]];
                t.Corners[k] = position;
                t.U[k] = u;
                t.V[k] = v;
            }
            kept.push_back(t);
        }
    }
    node.Triangles = std::move(kept);
    return node.Triangles.size();
}

}  // namespace shpimport
