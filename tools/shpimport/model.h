// model.h — a model as the readers hand it over: nodes of triangles in one
// world space (the reader has applied every node's transform), the nodes'
// tree, and materials with their base-colour pictures.  Positions are in
// the file's own axes and units; nothing is rounded yet.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/roundtrip/source_files.h"
#include "tools/truecolour/rgba_picture.h"

namespace shpimport {

enum class AlphaMode { Opaque, Mask, Blend };

struct Material {
    std::string Name;
    bool Textured = false;
    truecolour::RgbaPicture Picture;                 // when Textured
    std::array<double, 4> Colour{1, 1, 1, 1};     // base colour factor (OBJ's Kd), linear 0..1
    AlphaMode Alpha = AlphaMode::Opaque;
    double Cutoff = 0.5;
    bool DoubleSided = false;                     // seen from both sides: each face gets its back face
};

struct Triangle {
    std::array<uint32_t, 3> Corners{};    // into the node's Positions, counter-clockwise from the front
    std::array<double, 3> U{}, V{};       // texture coordinates, v downwards from the top (glTF's); NaN where the model has none
    int Material = -1;                    // -1: none (the default material)
};

struct Node {
    std::string Name;
    int Parent = -1;                      // earlier in the list; -1 for a top node
    std::array<double, 3> Origin{};       // where the node sits, in world space
    int Mesh = -1;                        // the file's mesh it shows, -1 for none or an OBJ
    std::vector<std::array<double, 3>> Positions;  // world space
    std::vector<std::array<double, 4>> Colours;    // a linear colour per position, or none
    std::vector<Triangle> Triangles;
};

// What the reader could not bring in, for the report.
struct LeftOut {
    uint64_t Lines = 0;                   // line primitives (segments)
    uint64_t Points = 0;                  // point primitives (points)
    uint64_t Skins = 0;                   // skins and morph targets, taken in their rest shape
    uint64_t EmptyNodes = 0;              // nodes without a mesh or anything below them
    uint64_t Cameras = 0;                 // cameras and lights
};

struct Model {
    std::vector<Node> Nodes;              // parents before children, depth first
    std::vector<Material> Materials;
    LeftOut Dropped;
    std::string Animation;                // the animation posed, "" for the rest pose

    // A glTF file that shpexport wrote carries the scene set it was made
    // from: Original holds it when the geometry is still as exported (the
    // nodes are then not read); Edited tells that it is there but the
    // model has changed since, and was read as any other; Damaged that they
    // are there but cannot be used, CarriedProblem why.
    std::vector<roundtrip::SourceFile> Original;
    bool Edited = false;
    bool Damaged = false;
    std::string CarriedProblem;                   // why, when Damaged
    // An edited one whose points alone moved: Original holds the set with
    // the moved points, Moved says where (one line per file); when they
    // cannot be put back, NotPutBack says why.
    std::vector<std::string> Moved;
    std::string NotPutBack;
    // Read as any model, a file of shpexport has the view's tilt and turn
    // taken off (ViewUndone), and tells the scale it was written at.
    bool ViewUndone = false;
    std::optional<double> WrittenScale;

    std::vector<std::string> Warnings;    // what was read otherwise than the file asks, one line each
};

}  // namespace shpimport
