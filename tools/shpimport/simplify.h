// simplify.h — fewer triangles for a mesh denser than the viewer's picture
// can show, through libmeshoptimizer: edges collapse within each material
// (its borders stay where they are) and along texture seams only, so that
// the pictures keep their places on the surface.  Positions are the node's
// own; none is moved or added.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/shpimport/model.h"

namespace shpimport {

// Brings node's triangles down to about target (at least one per material
// it has); returns how many it has then.
uint64_t SimplifyNode(Node& node, uint64_t target, const std::vector<Material>& materials);

}  // namespace shpimport
