/*
 * Turns a scene description into the bytes of one binary glTF container, and makes box and sphere
 * meshes to put in it. The mesh makers return plain vectors, which a caller may colour and place
 * in nodes before handing the whole scene to Glb. Glb gathers vertex and index data in one buffer
 * while noting where each piece lies, then writes the JSON, which needs the buffer's final size,
 * and last frames both as chunks. Indices, counts and names are not checked, so they must already
 * agree.
 */
#include "tests/import/model_gen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace modelgen {
namespace {

// The float and uint32_t vectors passed here are multiples of 4 bytes long, so they gain no
// padding.
template <typename T>
void Append(std::string& bin, const std::vector<T>& v) {
    bin.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
    while (bin.size() % 4) bin += '\0';
}

// Lowest byte first whatever the machine: 12 becomes 0C 00 00 00.
std::string Le32(uint32_t v) {
    std::string s(4, '\0');
    for (int k = 0; k < 4; ++k) s[size_t(k)] = char(v >> (8 * k));
    return s;
}

std::string Ints(const std::vector<int>& v) {
    std::string s = "[";
    for (size_t k = 0; k < v.size(); ++k) s += (k ? "," : "") + std::to_string(v[k]);
    return s + "]";
}

}  // namespace

std::string Glb(const Gltf& g) {
    std::string bin, views, accessors, meshes;
    int view = 0;
    // Each call adds one buffer view and one accessor, so a single number names both and the
    // result serves as an accessor index. The offset is bin's size before the data goes in; the
    // padding afterwards keeps the next offset a multiple of 4, as 4-byte components require.
    const auto add = [&](const std::string& data, const std::string& accessor) {
        views += std::string(view ? "," : "") + "{\"buffer\":0,\"byteOffset\":" + std::to_string(bin.size()) +
                 ",\"byteLength\":" + std::to_string(data.size()) + "}";
        accessors += std::string(view ? "," : "") + "{\"bufferView\":" + std::to_string(view) + "," + accessor + "}";
        bin += data;
        while (bin.size() % 4) bin += '\0';
        return view++;
    };
    for (size_t m = 0; m < g.Meshes.size(); ++m) {
        const Mesh& mesh = g.Meshes[m];
        // The bounds start inverted, so the first position replaces both ends on each axis.
        std::array<float, 3> lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        for (size_t i = 0; i < mesh.Positions.size(); ++i)
            lo[i % 3] = std::min(lo[i % 3], mesh.Positions[i]), hi[i % 3] = std::max(hi[i % 3], mesh.Positions[i]);
        const size_t count = mesh.Positions.size() / 3;
        std::string data;
        Append(data, mesh.Positions);
        char box[256];
        // Nine significant digits bring a float back unchanged, so the bounds match the stored
        // positions exactly.
        std::snprintf(box, sizeof box, "\"min\":[%.9g,%.9g,%.9g],\"max\":[%.9g,%.9g,%.9g]", lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
        const int pos = add(data, "\"componentType\":5126,\"count\":" + std::to_string(count) + ",\"type\":\"VEC3\"," + box);
        std::string attributes = "\"POSITION\":" + std::to_string(pos);
        if (!mesh.Colours.empty()) {
            data.clear();
            Append(data, mesh.Colours);
            // Reuses the position count, so Colours must hold four floats for each position.
            attributes += ",\"COLOR_0\":" + std::to_string(add(data, "\"componentType\":5126,\"count\":" + std::to_string(count) + ",\"type\":\"VEC4\""));
        }
        data.clear();
        Append(data, mesh.Indices);
        const int idx = add(data, "\"componentType\":5125,\"count\":" + std::to_string(mesh.Indices.size()) + ",\"type\":\"SCALAR\"");
        meshes += std::string(m ? "," : "") + "{\"primitives\":[{\"attributes\":{" + attributes + "},\"indices\":" + std::to_string(idx) +
                  (mesh.Material >= 0 ? ",\"material\":" + std::to_string(mesh.Material) : "") + "}]}";
    }
    std::string nodes;
    for (size_t n = 0; n < g.Nodes.size(); ++n) {
        const Node& node = g.Nodes[n];
        char t[128];
        std::snprintf(t, sizeof t, "[%.9g,%.9g,%.9g]", node.Translation[0], node.Translation[1], node.Translation[2]);
        // Name goes in unescaped and must be free of quotes and backslashes. An empty child list
        // is left out because glTF does not allow an empty "children" array.
        nodes += std::string(n ? "," : "") + "{\"name\":\"" + node.Name + "\",\"translation\":" + t +
                 (node.Mesh >= 0 ? ",\"mesh\":" + std::to_string(node.Mesh) : "") +
                 (node.Children.empty() ? "" : ",\"children\":" + Ints(node.Children)) + "}";
    }
    std::string json = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":" + Ints(g.Roots) + "}],\"nodes\":[" + nodes +
                       "],\"meshes\":[" + meshes + "],\"materials\":" + g.Materials + ",\"buffers\":[{\"byteLength\":" +
                       std::to_string(bin.size()) + "}],\"bufferViews\":[" + views + "],\"accessors\":[" + accessors + "]}";
    while (json.size() % 4) json += ' ';
    // The 12-byte file header counts towards the total, as do 8 bytes of header per chunk. Both
    // payloads are already padded here.
    const uint32_t total = uint32_t(12 + 8 + json.size() + 8 + bin.size());
    // The chunk type's fourth byte is a NUL, which a literal would drop when converted to a
    // string, so it is added separately.
    return "glTF" + Le32(2) + Le32(total) + Le32(uint32_t(json.size())) + "JSON" + json + Le32(uint32_t(bin.size())) + "BIN" +
           std::string(1, '\0') + bin;
}

// Sides come in the order x, y, z, low before high, with four positions each. Position i therefore
// belongs to axis i / 8, which the vertex colour test relies on.
Mesh Box(std::array<float, 3> lo, std::array<float, 3> hi, int material) {
    Mesh m;
    m.Material = material;
    // Each side: the axis it faces, and its sign.
    for (int axis = 0; axis < 3; ++axis)
        for (int sign : {-1, 1}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const uint32_t first = uint32_t(m.Positions.size() / 3);
            for (auto [a, b] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}, std::pair{0, 1}}) {
                std::array<float, 3> p{};
                p[size_t(axis)] = sign > 0 ? hi[size_t(axis)] : lo[size_t(axis)];
                p[size_t(u)] = a ? hi[size_t(u)] : lo[size_t(u)];
                p[size_t(v)] = b ? hi[size_t(v)] : lo[size_t(v)];
                m.Positions.insert(m.Positions.end(), p.begin(), p.end());
            }
            // u x v points along +axis: counter-clockwise seen from +axis.
            if (sign > 0) m.Indices.insert(m.Indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
            else m.Indices.insert(m.Indices.end(), {first, first + 2, first + 1, first, first + 3, first + 2});
        }
    return m;
}

Mesh Sphere(int levels, int material) {
    Mesh m;
    m.Material = material;
    const float t = (1 + std::sqrt(5.0f)) / 2;
    const float base[12][3] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                               {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    // Scales the point onto the unit sphere and returns its index.
    const auto push = [&m](float x, float y, float z) {
        const float r = std::sqrt(x * x + y * y + z * z);
        m.Positions.insert(m.Positions.end(), {x / r, y / r, z / r});
        return uint32_t(m.Positions.size() / 3 - 1);
    };
    for (const auto& p : base) push(p[0], p[1], p[2]);
    m.Indices = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2, 10, 7, 6, 7, 1, 8,
                 3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
    for (int level = 0; level < levels; ++level) {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
        // Neighbouring triangles run along a shared edge in opposite directions; the sorted key
        // gives both the same midpoint, so one split makes 12 + 30 = 42 positions. The sum needs
        // no halving, since push normalises it. It is computed before push grows Positions, which
        // may leave p and q dangling.
        const auto middle = [&](uint32_t a, uint32_t b) {
            const std::pair<uint32_t, uint32_t> key = std::minmax(a, b);
            auto it = middles.find(key);
            if (it != middles.end()) return it->second;
            const float* p = &m.Positions[a * 3];
            const float* q = &m.Positions[b * 3];
            const uint32_t id = push(p[0] + q[0], p[1] + q[1], p[2] + q[2]);
            middles.emplace(key, id);
            return id;
        };
        std::vector<uint32_t> next;
        for (size_t i = 0; i < m.Indices.size(); i += 3) {
            const uint32_t a = m.Indices[i], b = m.Indices[i + 1], c = m.Indices[i + 2];
            const uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            // Three corner triangles and the central one, each keeping the parent's winding.
            next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        m.Indices = std::move(next);
    }
    return m;
}

}  // namespace modelgen
