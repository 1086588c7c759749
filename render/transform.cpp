#include "render/transform.h"

#include <vector>

#include "platform/wrap.h"

namespace render {

using plat::Wrap16;
using scene::Face;
using scene::SceneObject;
using scene::Vec3;
using scene::Vertex;

namespace {


inline void Move(Vec3& p, const Vec3& d) {
    p.X = Wrap16(p.X + d.X);
    p.Y = Wrap16(p.Y + d.Y);
    p.Z = Wrap16(p.Z + d.Z);
}

// One step of placing a sub-object: turn by Rot, then move by Shift, then
// go on with step Next (-1: done).  A child's chain is its own step followed
// by its parent's chain; when the parent's first step does not turn, the two
// moves are added into one step, so trees without turns cost one step per
// vertex at any depth.
struct PlaceStep {
    Turn Rot;
    Vec3 Shift;
    int32_t Next;
};

struct PendingObject {
    SceneObject* Obj;
    int32_t Chain;
};

std::vector<PlaceStep> Steps;
std::vector<PendingObject> PendingPlace;
std::vector<SceneObject*> PendingWalk;

inline void ApplyChain(int32_t chain, Vec3& p) {
    for (int32_t s = chain; s >= 0; s = Steps[size_t(s)].Next) {
        const PlaceStep& step = Steps[size_t(s)];
        if (!step.Rot.Identity) ApplyTurn(step.Rot, p);
        Move(p, step.Shift);
    }
}

void MoveParticles(scene::CylinderData& f) {
    int64_t n = ParticleCount(f);
    if (n <= 0) return;
    const Turn orient = PrepareTurn(f.Orientation.X, f.Orientation.Y, f.Orientation.Z);
    Vertex* p = f.FirstParticle;
    for (int64_t k = 0; k < n && p; ++k) {
        scene::ParticleState& s = f.Particles[size_t(k)];
        Vec3& vel = f.Velocities[size_t(k)];

        // Place the vertex from the state before this frame's step.
        const SinCos& t = AngleTable[NormalizeAngle(s.Angle)];
        Vec3 m{FixMul(t.Cos, s.Radius), s.Height, FixMul(-int32_t(t.Sin), s.Radius)};
        ApplyTurn(orient, m);
        Move(m, f.Offset);
        p->Model = m;
        if (p != f.LastParticle) p = p->Next;

        int16_t radius = Wrap16(s.Radius + vel.X / 100);
        int16_t height = Wrap16(s.Height + vel.Y / 100);
        int16_t angle = NormalizeAngle(Wrap16(s.Angle + vel.Z / 100));
        if (radius > f.MaxState.Radius) {
            radius = f.MinState.Radius;
            vel = f.StartVelocity;
        } else if (radius < f.MinState.Radius) {
            radius = f.MaxState.Radius;
            vel = f.StartVelocity;
        }
        if (height > f.MaxState.Height) {
            height = f.MinState.Height;
            vel = f.StartVelocity;
        } else if (height < f.MinState.Height) {
            height = f.MaxState.Height;
            vel = f.StartVelocity;
        }
        const int32_t range = int32_t(f.MaxState.Angle) - f.MinState.Angle;
        if (angle > f.MaxState.Angle)
            angle = Wrap16(angle - range);
        else if (angle < f.MinState.Angle)
            angle = Wrap16(angle + range);
        s = scene::ParticleState{radius, height, angle};
    }
}

}  // namespace

Turn PrepareTurn(int16_t a, int16_t b, int16_t c) {
    a = NormalizeAngle(a);
    b = NormalizeAngle(b);
    c = NormalizeAngle(c);
    const SinCos& ta = AngleTable[a];
    const SinCos& tb = AngleTable[b];
    const SinCos& tc = AngleTable[c];
    Turn t{};
    t.SinA = ta.Sin;
    t.CosA = ta.Cos;
    t.SinB = tb.Sin;
    t.CosB = tb.Cos;
    t.SinC = tc.Sin;
    t.CosC = tc.Cos;
    t.AboutX = a != 0;
    t.AboutZ = c != 0;
    // A turn by 0 about y is exact (cos 0 = 16384, sin 0 = 0), so all-zero
    // angles leave every point as it is.
    t.Identity = a == 0 && b == 0 && c == 0 && tb.Cos == 16384 && tb.Sin == 0;
    return t;
}

void RotatePoint(int16_t a, int16_t b, int16_t c, int16_t x, int16_t y, int16_t z,
                 int16_t& outX, int16_t& outY, int16_t& outZ) {
    Vec3 p{x, y, z};
    ApplyTurn(PrepareTurn(a, b, c), p);
    outX = p.X;
    outY = p.Y;
    outZ = p.Z;
}

int64_t ParticleCount(const scene::CylinderData& f) {
    if (f.LastId < f.FirstId) return 0;
    int64_t n = int64_t(f.LastId) - f.FirstId + 1;
    if (int64_t(f.Particles.size()) < n) n = int64_t(f.Particles.size());
    if (int64_t(f.Velocities.size()) < n) n = int64_t(f.Velocities.size());
    return n;
}

// Every object reachable from root through Vertex::Child is visited once,
// parents before children.  An object's particles move first, then each
// vertex gets its model followed by the object's placement chain: the
// child's own turn and the move by its anchor's model, then the same for
// each object above it.  That is what transforming each child, turning it
// by its angles and moving it by its anchor, subtree by subtree, does to
// each of its points; objects share no state, so the order between them
// does not matter.
void TransformObject(SceneObject& root) {
    Steps.clear();
    PendingPlace.clear();
    PendingPlace.push_back({&root, -1});
    while (!PendingPlace.empty()) {
        const PendingObject cur = PendingPlace.back();
        PendingPlace.pop_back();
        SceneObject& obj = *cur.Obj;
        for (Face* f = obj.Faces.Head; f; f = f->Next)
            if (f->Kind == scene::FacePixelCylinder && f->Cylinder) MoveParticles(*f->Cylinder);
        for (Vertex* v = obj.Vertices.Head; v; v = v->Next) {
            if (v->Work) {
                Vec3 w = v->Model;
                ApplyChain(cur.Chain, w);
                *v->Work = w;
            }
            if (SceneObject* child = v->Child) {
                PlaceStep step{PrepareTurn(child->Angles.X, child->Angles.Y, child->Angles.Z), v->Model, cur.Chain};
                if (cur.Chain >= 0 && Steps[size_t(cur.Chain)].Rot.Identity) {
                    Move(step.Shift, Steps[size_t(cur.Chain)].Shift);
                    step.Next = Steps[size_t(cur.Chain)].Next;
                }
                Steps.push_back(step);
                PendingPlace.push_back({child, int32_t(Steps.size() - 1)});
            }
        }
    }
}

void RotateObject(SceneObject& root, int16_t a, int16_t b, int16_t c) {
    const Turn t = PrepareTurn(a, b, c);
    if (t.Identity) return;
    PendingWalk.assign(1, &root);
    while (!PendingWalk.empty()) {
        SceneObject* obj = PendingWalk.back();
        PendingWalk.pop_back();
        for (Vertex* v = obj->Vertices.Head; v; v = v->Next) {
            if (v->Work) ApplyTurn(t, *v->Work);
            if (v->Child) PendingWalk.push_back(v->Child);
        }
    }
}

void TranslateObject(SceneObject& root, int16_t dx, int16_t dy, int16_t dz) {
    const Vec3 d{dx, dy, dz};
    PendingWalk.assign(1, &root);
    while (!PendingWalk.empty()) {
        SceneObject* obj = PendingWalk.back();
        PendingWalk.pop_back();
        for (Vertex* v = obj->Vertices.Head; v; v = v->Next) {
            if (v->Work) Move(*v->Work, d);
            if (v->Child) PendingWalk.push_back(v->Child);
        }
    }
}

}  // namespace render
