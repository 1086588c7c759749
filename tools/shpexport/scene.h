// tools/shpexport/scene.h — a loaded scene as a file format sees it: nodes, meshes,
// materials, pictures and the turn of the view, in the axes and units of the
// export, independent of the format that is written from it.
//
// Axes: x stays x, the scene's y (downwards) becomes -y, its z (away from the
// viewer) becomes -z, so +Y is up and +Z points towards the viewer; the map is
// a half turn about x, so turns and windings keep their sense.  Positions are
// multiplied by Scale (one scene unit = Scale metres).
//
// Node tree: the view's tilt (30 degrees about x, fixed) holds the view's
// turn (one degree per frame about the vertical axis), which holds the root
// object; each sub-object the viewer draws is a node below the object it
// hangs on, at its anchor vertex with its own angles.  Every object's quads
// go into one mesh (one primitive per picture); objects with the same quads
// and pictures share their mesh.  Particles at the chosen frame are a node of
// their own below their object, one point primitive per cylinder.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "image/frame.h"
#include "image/palette.h"
#include "platform/progress_line.h"
#include "scene/model.h"
#include "tools/roundtrip/source_files.h"

namespace shpexport {

struct ExportOptions {
    uint32_t Frame = 0;      // the frame that is posed (and whose particles are kept)
    bool Animation = true;   // the turn over one full turn from Frame on
    bool Particles = true;
    double Scale = 1.0;      // metres per scene unit
    plat::Progress* Progress = nullptr;  // counts the frames run up to Frame, when given
};

struct Float3 {
    float X, Y, Z;
};

struct Quaternion {
    double X = 0, Y = 0, Z = 0, W = 1;
};

// One texture as the viewer shows it: 256x256 RGBA, index 0 transparent.
struct Picture {
    std::string Name;              // the file name the scene gave it (first use)
    std::vector<uint8_t> Rgba;     // 256 * 256 * 4 bytes, row 0 at the top
};

// True when the picture has a texel the viewer leaves out (index 0).
bool HasCutOut(const Picture& picture);

// A picture's material, or (Picture < 0) a plain colour for particles.
struct Material {
    std::string Name;
    int Picture = -1;
    std::array<uint8_t, 3> Color{0, 0, 0};   // shown colour, 8 bits per component
};

struct Primitive {
    int Material = 0;
    bool Points = false;                       // particles: no texture coordinates
    std::vector<Float3> Positions;
    std::vector<std::array<float, 2>> TexCoords;   // 0..1, v downwards
    std::vector<uint32_t> Indices;             // triangles, front faces counter-clockwise
};

struct Mesh {
    std::string Name;
    std::vector<Primitive> Primitives;
};

struct Node {
    std::string Name;
    int Mesh = -1;
    Float3 Translation{0, 0, 0};
    Quaternion Rotation;
    std::vector<int> Children;
    // Where an object node comes from, for a reader that puts edits back:
    // the "subobj" line of the parent's file that hangs it (0 for the root
    // and the other nodes), and the "point" line of every triangle corner
    // of its mesh, primitive by primitive, in the order of the indices.
    int32_t SubObjectLine = 0;
    std::vector<int32_t> CornerLines;
};

// A quad as drawn at the posed frame, in world positions (export axes).
struct WorldQuad {
    int Node = 0;          // the object node it belongs to
    int Material = 0;
    Float3 Corners[4];
    std::array<float, 2> TexCoords[4];
    bool Triangles[2] = {true, true};   // corners 0, 2, 1 and 0, 3, 2 have an area
};

struct ExportScene {
    std::vector<Picture> Pictures;
    std::vector<Material> Materials;
    std::vector<Mesh> Meshes;
    std::vector<Node> Nodes;
    int TiltNode = 0, TurnNode = 1, RootNode = 2;
    std::vector<WorldQuad> World;            // for formats without a node tree
    double Scale = 1.0;                      // metres per scene unit

    // The turn node's rotation at frames Frame, Frame + 1, ..., Frame + 360
    // (empty without animation), at image::FramesPerSecond.
    std::vector<float> SampleTimes;
    std::vector<Quaternion> TurnSamples;

    // What the viewer would never draw and the export leaves out.
    int64_t UndrawnQuads = 0;       // a corner or the texture is missing
    int64_t UndrawnSubObjects = 0;  // no anchor, or the anchor carries another one
    int64_t ParticleCount = 0;
    int64_t TriangleCount = 0;

    // The scene's own files, which a glTF file carries for shpimport.
    std::vector<roundtrip::SourceFile> Sources;
};

constexpr int TurnFrames = 360;

// Builds the export of root, which must have been loaded and not yet drawn:
// runs the viewer's transformation for frames 0 .. Frame (the particles move
// as they do on screen) and reads the pose of frame Frame.  palette is the
// scene palette (0..63 per component).
ExportScene BuildExport(scene::SceneObject& root, const image::Palette& palette, const ExportOptions& options);

// The rotation the viewer's turn by (a, b, c) makes, in export axes: taken
// from render::RotatePoint applied to the unit vectors.
Quaternion TurnRotation(int16_t a, int16_t b, int16_t c);

// A scene point in export axes and units.
Float3 ToExportAxes(const scene::Vec3& p, double scale);

// p turned by q, and a node tree walk to world positions (used by tests and
// by readers of the result).
Float3 Rotate(const Quaternion& q, const Float3& p);

}  // namespace shpexport
