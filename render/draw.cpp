#include "render/draw.h"

#include <utility>
#include <vector>

#include "display/framebuffer.h"
#include "platform/wrap.h"
#include "render/projection.h"
#include "render/raster.h"
#include "render/transform.h"

namespace render {

using scene::Face;
using scene::SceneObject;
using scene::Vertex;

namespace {

struct Range {
    int32_t Lo, Hi;
};

struct DrawLevel {
    SceneObject* Obj;
    int32_t Next;   // the next entry of FaceOrder to draw
};

std::vector<Range> SortRanges;
std::vector<DrawLevel> DrawLevels;

inline int32_t FaceCount(const SceneObject& obj) {
    const int32_t n = obj.Faces.Count;
    return int32_t(obj.FaceOrder.size()) < n ? int32_t(obj.FaceOrder.size()) : n;
}

inline bool Deeper(const Face* p, const Face* q) {
    if (!q) return false;
    if (!p) return true;
    return p->DepthKey > q->DepthKey;
}

inline int32_t WorkZ(const Vertex* v) { return v && v->Work ? v->Work->Z : 0; }

int16_t KeyOf(const Face& f) {
    switch (f.Kind) {
        case scene::FaceQuad:
            return plat::Wrap16(WorkZ(f.Corners[0]) + WorkZ(f.Corners[1]) + WorkZ(f.Corners[2]) + WorkZ(f.Corners[3]));
        case scene::FaceSubObject:
            return plat::Wrap16(WorkZ(f.Anchor));
        case scene::FacePixelCylinder:
            return f.Cylinder ? f.Cylinder->Offset.Z : 0;
    }
    return 0;
}

// Keys, projection and sort: everything before an object's faces are drawn.
// The keys are taken before the projection, which changes x and y only, so
// a frame that is not drawn needs no projection for its order.
void PrepareObject(SceneObject& obj, bool project) {
    for (Face* f = obj.Faces.Head; f; f = f->Next) f->DepthKey = KeyOf(*f);
    for (Vertex* v = obj.Vertices.Head; project && v; v = v->Next) {
        if (!v->Work) continue;
        scene::Vec3& w = *v->Work;
        w.X = ProjectX(w.X, w.Z);
        w.Y = ProjectY(w.Y, w.Z);
    }
    SortFaces(obj);
}

void DrawQuad(const Face& f) {
    const Vertex* const* c = f.Corners;
    if (!QuadDrawable(f)) return;
    const scene::Vec3 &p0 = *c[0]->Work, &p1 = *c[1]->Work, &p2 = *c[2]->Work, &p3 = *c[3]->Work;
    // Signed 32-bit with wrap-around: the products may leave 32 bits for
    // points far off the screen.
    const uint32_t a = uint32_t(int32_t(p1.X) - p0.X) * uint32_t(int32_t(p0.Y) - p2.Y);
    const uint32_t b = uint32_t(int32_t(p1.Y) - p0.Y) * uint32_t(int32_t(p0.X) - p2.X);
    const int32_t cross = static_cast<int32_t>(a - b);
    if (cross >= 0) return;
    const scene::TexCoord* t = f.TexCoords;
    const QuadCorners corners{{{p0.X, p0.Y, t[0].U, t[0].V},
                               {p1.X, p1.Y, t[1].U, t[1].V},
                               {p2.X, p2.Y, t[2].U, t[2].V},
                               {p3.X, p3.Y, t[3].U, t[3].V}}};
    DrawTexturedQuad(corners, f.Tex->Pixels, display::FrameBuffer);
}

void DrawParticles(const scene::CylinderData& f) {
    if (ParticleCount(f) <= 0) return;
    for (const Vertex* v = f.FirstParticle; v; v = v->Next) {
        if (v->Work) display::PutPixel(v->Work->X, v->Work->Y, f.Color);
        if (v == f.LastParticle) break;
    }
}

}  // namespace

void SortFaces(SceneObject& obj) {
    const int32_t n = FaceCount(obj);
    if (n <= 1) return;
    std::vector<Face*>& a = obj.FaceOrder;
    // The two parts of a range are sorted independently of each other, so
    // the order they are done in does not matter; the smaller goes first to
    // keep the stack short.
    SortRanges.clear();
    SortRanges.push_back({0, n - 1});
    while (!SortRanges.empty()) {
        const Range range = SortRanges.back();
        SortRanges.pop_back();
        int32_t i = range.Lo, j = range.Hi;
        const Face* pivot = a[size_t((range.Lo + range.Hi) / 2)];
        do {
            while (Deeper(a[size_t(i)], pivot)) ++i;
            while (Deeper(pivot, a[size_t(j)])) --j;
            if (i <= j) {
                std::swap(a[size_t(i)], a[size_t(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        const bool left = range.Lo < j, right = i < range.Hi;
        if (left && right && j - range.Lo < range.Hi - i) {
            SortRanges.push_back({i, range.Hi});
            SortRanges.push_back({range.Lo, j});
        } else {
            if (left) SortRanges.push_back({range.Lo, j});
            if (right) SortRanges.push_back({i, range.Hi});
        }
    }
}

namespace {

// The walk of DrawObject; without draw, only what carries into the next
// frame is done: the keys and the sort of every object the walk reaches.
void WalkObject(SceneObject& root, bool draw) {
    DrawLevels.clear();
    PrepareObject(root, draw);
    DrawLevels.push_back({&root, 0});
    while (!DrawLevels.empty()) {
        DrawLevel& level = DrawLevels.back();
        if (level.Next >= FaceCount(*level.Obj)) {
            DrawLevels.pop_back();
            continue;
        }
        const Face* f = level.Obj->FaceOrder[size_t(level.Next++)];
        if (!f) continue;
        switch (f->Kind) {
            case scene::FaceQuad:
                if (draw) DrawQuad(*f);
                break;
            case scene::FacePixelCylinder:
                if (draw && f->Cylinder) DrawParticles(*f->Cylinder);
                break;
            case scene::FaceSubObject:
                if (SubObjectPlaced(*f)) {
                    PrepareObject(*f->Child, draw);
                    DrawLevels.push_back({f->Child, 0});
                }
                break;
        }
    }
}

}  // namespace

void DrawObject(SceneObject& root) { WalkObject(root, true); }

void OrderObject(SceneObject& root) { WalkObject(root, false); }

}  // namespace render
