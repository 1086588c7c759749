// cylinder.h — pixel cylinders: clouds of single-pixel particles on a
// cylinder about its own y axis.
//
// A "pixelcyl" line makes one face of kind FacePixelCylinder and one vertex
// per particle Id FirstId .. LastId, appended to the object's lists.  Each
// particle starts at (radius, height, angle) from PlaceParticle: an axis
// whose count in the placement mode ("r8h4l12") is positive is placed
// evenly, the others at random from plat::Random, drawn per particle in the
// order radius, height, angle.  FirstParticle and LastParticle are the
// cylinder's own first and last particle vertices.  LastId < FirstId makes
// no particles (the face is still added).  The arrays and vertices are
// charged to the memory budget before they are made.
#pragma once
#include <cstdint>
#include <string>

#include "scene/fields.h"
#include "scene/model.h"
#include "textdoc/textdoc.h"

namespace scene {

// The per-axis counts of a placement mode; below 0 reads as 0 (random).
struct PlacementCounts {
    int32_t R = 0, H = 0, L = 0;
};
PlacementCounts ReadPlacementMode(const std::string& mode);

// One cylinder for each "pixelcyl" line among the block's own lines.
void ReadPixelCylinders(const textdoc::DocLine& block, SceneObject& obj);

// Appends the cylinder of one line's fields to obj; line is its source line.
Face* AddPixelCylinder(SceneObject& obj, const CylinderFields& fields, int32_t line);

// Sets Particles[k] and Velocities[k] of the cylinder f for its particle
// vertex v (k = v.Id - FirstId).
void PlaceParticle(Face& f, Vertex& v, int32_t k, const std::string& mode);
void PlaceParticle(Face& f, int32_t k, const PlacementCounts& counts);

}  // namespace scene
