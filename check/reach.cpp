/*
 * Finds the drawn face corner farthest from the origin and adds a finding when it lies beyond the
 * limit. The scene is placed first, then walked with an explicit stack while squared distances are
 * compared; only for a corner beyond the limit is the distance itself worked out, by bisection.
 */
#include "check/reach.h"

#include <cstdint>
#include <string>

#include "render/draw.h"
#include "render/projection.h"
#include "render/transform.h"

namespace check {

void CheckReach(scene::SceneObject& root, const std::vector<ObjectEntry>& names, std::vector<Finding>& findings) {
    render::TransformObject(root);
    // Depth first in load order, as the names are listed.
    std::vector<const scene::SceneObject*> todo{&root};
    std::vector<const scene::SceneObject*> children;
    size_t k = 0, farObject = 0;
    int64_t farthest = 0;
    const scene::Face* far = nullptr;
    while (!todo.empty()) {
        const scene::SceneObject* obj = todo.back();
        todo.pop_back();
        children.clear();
        for (const scene::Face* f = obj->Faces.Head; f; f = f->Next) {
            if (f->Kind == scene::FaceSubObject && f->Child) children.push_back(f->Child);
            if (f->Kind != scene::FaceQuad || !render::QuadDrawable(*f)) continue;
            for (const scene::Vertex* c : f->Corners) {
                const int64_t x = c->Work->X, y = c->Work->Y, z = c->Work->Z;
                const int64_t d = x * x + y * y + z * z;
                // The strict test keeps the first of equally distant corners, and leaves far null
                // when no drawn corner lies off the origin.
                if (d > farthest) farthest = d, far = f, farObject = k;
            }
        }
        // Pushed last to first, so that the first child is popped next: children A and B give A,
        // A's own children, then B. This keeps k in step with names.
        for (size_t i = children.size(); i-- > 0;) todo.push_back(children[i]);
        ++k;
    }
    const int64_t limit = render::LargestDrawnRadius;
    if (!far || farthest <= limit * limit) return;
    int64_t r = limit, above = 65536;  // r * r < farthest <= above * above
    while (above - r > 1) {
        const int64_t mid = (r + above) / 2;
        (mid * mid < farthest ? r : above) = mid;
    }
    const std::string file = farObject < names.size() ? names[farObject].File : std::string("?");
    // The distance is rounded down unless exact: were limit 900, 1000001 would end with r 1000 and
    // above 1001 and print 1000.
    findings.push_back(Finding{file, far->Line,
                               "a corner of this face lies " + std::to_string(above * above == farthest ? above : r) +
                                   " units from the turning centre, beyond the " + std::to_string(limit) +
                                   " within which the viewer's projection draws the turning scene without wrapping: "
                                   "the faces out there are drawn wrong when they come close to the eye"});
}

}  // namespace check
