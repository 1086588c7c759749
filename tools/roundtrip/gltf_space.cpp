/*
 * Turns the meshes of a tinygltf model into plain points in world space. WorldCorners walks the
 * scene with a stack of its own, multiplies each node's LocalMatrix onto its parent's world
 * matrix, reads positions and indices through ReadAccessor and sends each corner through Apply.
 * Matrices hold row r of column c at c * 4 + r, so the translation sits in elements 12 to 14; the
 * functions here rely on that layout. Nothing is kept between calls.
 */
#include "tools/roundtrip/gltf_space.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace roundtrip {

// The product applies b first and a second, so a parent's matrix belongs on the left and its
// child's on the right.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a[size_t(k * 4 + r)] * b[size_t(c * 4 + k)];
            m[size_t(c * 4 + r)] = s;
        }
    return m;
}

// Takes p as having a fourth coordinate of 1, so the translation counts in full. The bottom row is
// not read and nothing is divided by it, which fits matrices that only move, turn, scale or shear.
Point Apply(const Matrix& m, const Point& p) {
    return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
            m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}

// Builds translation * rotation * scale: a point is scaled along the node's own axes, then turned,
// then moved.
Matrix FromPose(const Pose& p) {
    double x = p.R[0], y = p.R[1], z = p.R[2], w = p.R[3];
    const double n = std::sqrt(x * x + y * y + z * z + w * w);
    // The formula below gives a pure rotation only for a quaternion of length 1. One that is all
    // zeros has no direction and becomes "no rotation" instead of a division by zero.
    if (n > 0) x /= n, y /= n, z /= n, w /= n;
    else w = 1;
    // Each row of this initializer is one column of the matrix. For a quarter turn about z (z = w
    // = 0.7071) the first column comes out as 0, 1, 0: the x axis turns onto y.
    Matrix m{1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),     0,
             2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),     0,
             2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y), 0,
             0, 0, 0, 1};
    // Multiplying whole columns puts the scale before the rotation; multiplying rows would scale
    // along the parent's axes.
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k) m[size_t(c * 4 + k)] *= p.S[size_t(c)];
    m[12] = p.T[0], m[13] = p.T[1], m[14] = p.T[2];
    return m;
}

// tinygltf leaves these vectors empty when the file omits the property, and Pose's defaults then
// stand.
Pose RestPose(const tinygltf::Node& n) {
    Pose p;
    if (n.translation.size() == 3) std::copy(n.translation.begin(), n.translation.end(), p.T.begin());
    if (n.rotation.size() == 4) std::copy(n.rotation.begin(), n.rotation.end(), p.R.begin());
    if (n.scale.size() == 3) std::copy(n.scale.begin(), n.scale.end(), p.S.begin());
    return p;
}

// An animated pose replaces the node's transform entirely, a matrix included; it is not combined
// with the rest pose.
Matrix LocalMatrix(const tinygltf::Node& n, const Pose* animated) {
    if (animated) return FromPose(*animated);
    if (n.matrix.size() == 16) {
        Matrix m{};
        for (size_t i = 0; i < 16; ++i) m[i] = n.matrix[i];
        return m;
    }
    return FromPose(RestPose(n));
}

// Checks run from the accessor to its view to its buffer, each index before its use. Failures set
// error and return false through the comma operator; out may then be partly filled, so use it only
// after true.
bool ReadAccessor(const tinygltf::Model& g, int index, int n, std::vector<double>& out, std::string& error) {
    out.clear();
    const std::string name = "accessor " + std::to_string(index);
    if (index < 0 || size_t(index) >= g.accessors.size()) return error = "no " + name, false;
    const tinygltf::Accessor& a = g.accessors[size_t(index)];
    const int components = tinygltf::GetNumComponentsInType(uint32_t(a.type));
    const int size = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
    if (components != n || size <= 0) return error = name + " has the wrong type", false;
    if (a.sparse.isSparse) return error = name + " is sparse (not read)", false;
    const size_t count = a.count;
    if (a.bufferView < 0) {  // all zeros, as glTF defines it
        // Nothing in the file bounds these: at most 16 million values.
        if (count > (size_t(1) << 24) / size_t(n)) return error = name + " is too large", false;
        out.assign(count * size_t(n), 0.0);
        return true;
    }
    if (size_t(a.bufferView) >= g.bufferViews.size()) return error = name + " has no buffer view", false;
    const tinygltf::BufferView& view = g.bufferViews[size_t(a.bufferView)];
    if (view.buffer < 0 || size_t(view.buffer) >= g.buffers.size()) return error = name + " has no buffer", false;
    const std::vector<unsigned char>& data = g.buffers[size_t(view.buffer)].data;
    const size_t element = size_t(components) * size_t(size);
    // A stride of 0 means the elements are tightly packed.
    const size_t stride = view.byteStride ? view.byteStride : element;
    const std::string past = name + " reaches past its buffer";
    // Each test subtracts only after the one before has shown that the result cannot go below
    // zero; adding the offsets instead could wrap around for huge values. The stride test also
    // keeps the division below from being by zero.
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset || a.byteOffset > view.byteLength ||
        stride < element)
        return error = past, false;
    // The last element needs only its own bytes, not a full stride. With 12-byte elements, stride
    // 16 and 44 bytes of room, (44 - 12) / 16 = 2, so three elements fit and a fourth fails. A
    // count of 0 is left out because count - 1 would wrap.
    if (count) {
        const size_t room = view.byteLength - a.byteOffset;
        if (element > room || (count - 1) > (room - element) / stride) return error = past, false;
    }
    out.resize(count * size_t(n));
    const size_t start = view.byteOffset + a.byteOffset;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = data.data() + start + i * stride;
        for (int c = 0; c < n; ++c) {
            const unsigned char* q = p + size_t(c) * size_t(size);
            double v = 0;
            switch (a.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: { float f; std::memcpy(&f, q, 4); v = f; break; }
            case TINYGLTF_COMPONENT_TYPE_DOUBLE: { double d; std::memcpy(&d, q, 8); v = d; break; }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = q[0]; if (a.normalized) v /= 255.0; break;
            // The signed range has one more negative step: -128 / 127 falls just below -1 and is
            // raised to it.
            case TINYGLTF_COMPONENT_TYPE_BYTE: v = double(int8_t(q[0])); if (a.normalized) v = std::max(v / 127.0, -1.0); break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { uint16_t s; std::memcpy(&s, q, 2); v = s; if (a.normalized) v /= 65535.0; break; }
            case TINYGLTF_COMPONENT_TYPE_SHORT: { int16_t s; std::memcpy(&s, q, 2); v = s; if (a.normalized) v = std::max(v / 32767.0, -1.0); break; }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: { uint32_t s; std::memcpy(&s, q, 4); v = s; break; }
            case TINYGLTF_COMPONENT_TYPE_INT: { int32_t s; std::memcpy(&s, q, 4); v = s; break; }
            default: return error = name + " has an unknown component type", false;
            }
            if (!std::isfinite(v)) return error = name + " holds a number that is not finite", false;
            out[i * size_t(n) + size_t(c)] = v;
        }
    }
    return true;
}

std::vector<Point> WorldCorners(const tinygltf::Model& g) {
    std::vector<Point> corners;
    std::vector<int> roots;
    // Same choice as DefaultScene in source_files.cpp, so the corners come from the scene whose
    // extras hold them.
    const int sceneIndex = g.defaultScene >= 0 ? g.defaultScene : 0;
    if (size_t(sceneIndex) < g.scenes.size()) roots = g.scenes[size_t(sceneIndex)].nodes;
    struct Pending {
        int Node;
        Matrix ParentWorld;
    };
    std::vector<Pending> stack;
    // Pushed in reverse, so that the first root is popped first; the children below are pushed the
    // same way.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, Identity});
    std::vector<bool> seen(g.nodes.size(), false);
    std::string error;
    while (!stack.empty()) {
        // A copy, since the pop and the later pushes would leave a reference dangling.
        const Pending cur = stack.back();
        stack.pop_back();
        // The seen test also ends the walk when nodes form a cycle.
        if (cur.Node < 0 || size_t(cur.Node) >= g.nodes.size() || seen[size_t(cur.Node)]) continue;
        seen[size_t(cur.Node)] = true;
        const tinygltf::Node& n = g.nodes[size_t(cur.Node)];
        const Matrix world = Multiply(cur.ParentWorld, LocalMatrix(n, nullptr));
        if (n.mesh >= 0 && size_t(n.mesh) < g.meshes.size())
            for (const tinygltf::Primitive& p : g.meshes[size_t(n.mesh)].primitives) {
                // tinygltf gives -1 for a mode that was not set, which glTF defines as triangles.
                if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) continue;
                const auto pos = p.attributes.find("POSITION");
                std::vector<double> xyz, idx;
                if (pos == p.attributes.end() || !ReadAccessor(g, pos->second, 3, xyz, error)) continue;
                if (p.indices >= 0) {
                    if (!ReadAccessor(g, p.indices, 1, idx, error)) continue;
                } else {
                    // Without indices the vertices are taken in order: six positions give 0 to 5,
                    // two triangles.
                    for (size_t i = 0; i < xyz.size() / 3; ++i) idx.push_back(double(i));
                }
                for (size_t i = 0; i + 2 < idx.size(); i += 3)
                    for (size_t k = 0; k < 3; ++k) {
                        const size_t v = size_t(idx[i + k]);
                        if (idx[i + k] < 0 || v >= xyz.size() / 3) continue;
                        corners.push_back(Apply(world, {xyz[v * 3], xyz[v * 3 + 1], xyz[v * 3 + 2]}));
                    }
            }
        for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) stack.push_back({*it, world});
    }
    return corners;
}

}  // namespace roundtrip
