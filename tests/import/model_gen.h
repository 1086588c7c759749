// model_gen.h — small glTF models made in the test: meshes of positions
// (with texture positions and vertex colours when given) on a node tree,
// written as one .glb.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace modelgen {

struct Mesh {
    std::vector<float> Positions;   // x, y, z
    std::vector<float> Colours;     // r, g, b, a (linear) per position, or none
    std::vector<uint32_t> Indices;  // triangles, counter-clockwise from the front
    int Material = -1;
};

struct Node {
    std::string Name;
    int Mesh = -1;
    std::array<float, 3> Translation{};
    std::vector<int> Children;
};

struct Gltf {
    std::vector<Mesh> Meshes;
    std::vector<Node> Nodes;
    std::vector<int> Roots;
    std::string Materials = "[]";   // the JSON array as it stands
};

std::string Glb(const Gltf& g);

// A box from lo to hi, each side its own four positions.
Mesh Box(std::array<float, 3> lo, std::array<float, 3> hi, int material = -1);

// A sphere of radius 1 about the origin: an icosahedron whose triangles
// are split in four `levels` times (20 * 4^levels triangles).
Mesh Sphere(int levels, int material = -1);

}  // namespace modelgen
