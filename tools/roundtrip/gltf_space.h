// gltf_space.h — where a glTF model's points are: node transforms as
// matrices, the tree walked to world space without recursion, accessors
// read with every offset checked against its buffer.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace tinygltf {
class Model;
class Node;
}

namespace roundtrip {

using Matrix = std::array<double, 16>;  // column-major, as glTF writes it
using Point = std::array<double, 3>;

constexpr Matrix Identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Matrix Multiply(const Matrix& a, const Matrix& b);
Point Apply(const Matrix& m, const Point& p);

// Translation, rotation (x, y, z, w) and scale of a node, as an animation
// changes them.
struct Pose {
    std::array<double, 3> T{0, 0, 0};
    std::array<double, 4> R{0, 0, 0, 1};
    std::array<double, 3> S{1, 1, 1};
};

Matrix FromPose(const Pose& p);
Pose RestPose(const tinygltf::Node& n);
// The node's own transform: animated when given, else its matrix or its
// translation, rotation and scale.
Matrix LocalMatrix(const tinygltf::Node& n, const Pose* animated);

// The accessor's values as doubles, n components each (normalized integers
// as 0..1 or -1..1).  false, with the reason in error, when it has another
// number of components, is sparse, or reaches past its buffer.
bool ReadAccessor(const tinygltf::Model& model, int index, int n, std::vector<double>& out, std::string& error);

// The corners of every triangle of the default scene in world space at
// rest, in the order of the node tree (depth first) and the triangles;
// nodes named twice in the tree are walked once.
std::vector<Point> WorldCorners(const tinygltf::Model& model);

}  // namespace roundtrip
