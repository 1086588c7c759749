// draw.h — painting an object tree into the frame buffer, back to front.
//
// DrawObject gives every face of an object a DepthKey (a quad: the sum of
// its corners' working z; a sub-object: its anchor's working z; a pixel
// cylinder: the z of its Offset), projects the object's vertices to the
// screen, sorts FaceOrder deepest first and draws the faces in that order:
// quads whose first three corners run clockwise on the screen through the
// rasterizer, particles as single pixels, and each sub-object whole at its
// face's place.  There is no depth buffer; FaceOrder keeps its order into
// the next frame, where it is the starting order of the sort.
//
// Faces that cannot be drawn soundly are sorted but not drawn: a quad with
// a missing corner (its key counts z = 0 there) or without a texture, a
// sub-object whose anchor is missing (key 0) or carries another sub-object,
// a pixel cylinder without particles.  The tree is walked without recursion.
#pragma once
#include "scene/model.h"

namespace render {

void DrawObject(scene::SceneObject& obj);

// What DrawObject leaves for the next frame, without the pixels: the depth
// keys and the sorted FaceOrder of every object it would reach.  The
// working coordinates are left unprojected.
void OrderObject(scene::SceneObject& obj);

// A quad is drawn when all four corners have working coordinates and it
// has a texture.
inline bool QuadDrawable(const scene::Face& f) {
    for (const scene::Vertex* c : f.Corners)
        if (!c || !c->Work) return false;
    return f.Tex != nullptr;
}

// A sub-object is drawn only where it was placed: on an anchor that carries
// it (a later "subobj" line on the same vertex takes the vertex over).
inline bool SubObjectPlaced(const scene::Face& f) { return f.Child && f.Anchor && f.Anchor->Child == f.Child; }

// Sorts FaceOrder deepest first (empty entries first of all) with a
// middle-pivot quicksort whose scans stop at keys equal to the pivot's.
void SortFaces(scene::SceneObject& obj);

}  // namespace render
