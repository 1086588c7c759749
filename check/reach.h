// reach.h — how far a loaded scene reaches from the turning centre.
//
// The viewer turns the whole scene about its origin and looks at it from
// 200 units away; a point farther than render::LargestDrawnRadius from the
// origin comes close enough to the eye at some turn for the projection to
// wrap, and the faces on it are drawn wrong.  CheckReach places every
// sub-object as a frame does and names the drawn face corner that lies
// farthest out, when it lies beyond.
#pragma once
#include <vector>

#include "check/check.h"
#include "scene/model.h"

namespace check {

// names: the objects in load order (Walk::Objects), for the file a face
// is in.  Adds at most one finding.
void CheckReach(scene::SceneObject& root, const std::vector<ObjectEntry>& names, std::vector<Finding>& findings);

}  // namespace check
