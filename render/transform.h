// transform.h — turning, placing and projecting the vertices of an object
// tree.
//
// Every frame TransformObject rebuilds each working coordinate (the vertex's
// element of its object's WorkArray) from its Model: it first moves the
// particles of the object's pixel cylinders, then copies the models, and
// places every sub-object hung on a vertex V at R(child angles)*p + V.Model,
// at any depth.  RotateObject and TranslateObject then act on the whole tree
// below an object (every object reachable through Vertex::Child).
//
// All coordinate arithmetic is 16-bit and wraps.  Rotations use AngleTable
// and FixMul only.
// None of the tree walks recurses: trees of any depth are fine.
#pragma once
#include <cstdint>

#include "platform/wrap.h"
#include "render/angles.h"
#include "scene/model.h"

namespace render {

// A rotation by (a, b, c) prepared once for many points: b about y, then a
// about x, then c about z.
struct Turn {
    int32_t SinA, CosA, SinB, CosB, SinC, CosC;
    bool AboutX, AboutZ;   // a resp. c is not 0 after normalisation
    bool Identity;         // all three are 0: the turn changes nothing
};

Turn PrepareTurn(int16_t a, int16_t b, int16_t c);

inline void ApplyTurn(const Turn& t, scene::Vec3& p) {
    int16_t x = plat::Wrap16(FixMul(t.CosB, p.X) + FixMul(t.SinB, p.Z));
    int16_t y = p.Y;
    int16_t z = plat::Wrap16(FixMul(-t.SinB, p.X) + FixMul(t.CosB, p.Z));
    if (t.AboutX) {
        int16_t y2 = plat::Wrap16(FixMul(t.CosA, y) - FixMul(t.SinA, z));
        z = plat::Wrap16(FixMul(t.SinA, y) + FixMul(t.CosA, z));
        y = y2;
    }
    if (t.AboutZ) {
        int16_t x3 = plat::Wrap16(FixMul(t.CosC, x) - FixMul(t.SinC, y));
        y = plat::Wrap16(FixMul(t.SinC, x) + FixMul(t.CosC, y));
        x = x3;
    }
    p = scene::Vec3{x, y, z};
}

// (x, y, z) turned by b about y, then a about x, then c about z.  The
// outputs may alias each other's source.
void RotatePoint(int16_t a, int16_t b, int16_t c, int16_t x, int16_t y, int16_t z,
                 int16_t& outX, int16_t& outY, int16_t& outZ);

// The particles a pixel cylinder really has: LastId - FirstId + 1 (0 when
// LastId < FirstId), bounded by the sizes of its state arrays.
int64_t ParticleCount(const scene::CylinderData& cylinder);

void TransformObject(scene::SceneObject& obj);
void RotateObject(scene::SceneObject& obj, int16_t a, int16_t b, int16_t c);
void TranslateObject(scene::SceneObject& obj, int16_t dx, int16_t dy, int16_t dz);

}  // namespace render
