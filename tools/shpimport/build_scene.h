// build_scene.h — a read model as a scene set: integer points in the
// viewer's axes, faces of four corners in the order the viewer draws and
// culls, the node tree in one object (or, with --instances, the nodes
// that show one mesh again as sub-objects), textures in one palette.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/progress_line.h"
#include "render/projection.h"
#include "tools/shpimport/model.h"
#include "tools/truecolour/palette_map.h"

namespace shpimport {

// The largest extent of a model when neither a scale nor a fit is given:
// about the size of the demo's square, which fills the viewer's picture.
constexpr int DefaultFit = 60;

// The largest --fit: a model's farthest point from its centre is at most
// half its box's diagonal, sqrt(3)/2 of the largest extent, and must stay
// within what the viewer's projection draws without wrapping.
constexpr int LargestFit = 323;
static_assert(LargestFit * 866 / 1000 <= render::LargestDrawnRadius && (LargestFit + 1) * 866 / 1000 >= render::LargestDrawnRadius);

// The triangles of a model beyond which it is simplified when no --faces
// is given.  The viewer draws many more at its frame rate; what limits
// them is the picture: at the default fit a face must cover a few pixels
// for its rounded screen corners to keep their turn, or it is culled and
// leaves a pinhole.  A finely divided sphere shows none at this count.
constexpr uint64_t DefaultFaces = 1000;

struct ImportOptions {
    std::optional<double> Scale;                 // model units (metres) per scene unit
    std::optional<int> Fit;                      // largest extent in scene units
    uint64_t Faces = DefaultFaces;               // more triangles than these are simplified
    bool Instances = false;                      // a mesh shown by several nodes: a sub-object each
    std::optional<truecolour::StoredPalette> Palette;
    plat::Progress* Progress = nullptr;          // started on the textures when given
    bool Quiet = false;                          // no progress line even on a terminal
    bool Centre = true;                          // false: the model's origin stays the turning axis
    bool ScaleAsWritten = false;                 // Scale is the one the file says it was written at
};

struct SceneFile {
    std::string Name;                            // "SCENE.SHP", "WHEEL.SHP"
    std::string Text;
};

struct TextureFile {
    std::string Name;                            // "WOOD.PCX"
    int Width = 0, Height = 0;
    std::vector<uint8_t> Indices;
};

struct SceneSet {
    std::vector<SceneFile> Files;                // SCENE.SHP first
    std::vector<TextureFile> Textures;
    truecolour::StoredPalette Palette{};
};

// What the import did, for the user: one line each.
struct ImportReport {
    std::vector<std::string> Did;                // objects, points, faces, textures, palette, scale
    std::vector<std::string> Changed;            // what was changed or left out, with counts
};

// Raises ImportError when the model has no faces or does not fit the
// 16-bit coordinates at the scale asked for.
SceneSet BuildScene(const Model& model, const ImportOptions& options, ImportReport& report);

}  // namespace shpimport
