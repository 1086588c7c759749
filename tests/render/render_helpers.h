// render_helpers.h — small scenes for the renderer's tests, built through
// the model API.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "scene/model.h"

namespace scene {
inline bool operator==(const Vec3& p, const Vec3& q) { return p.X == q.X && p.Y == q.Y && p.Z == q.Z; }
inline std::ostream& operator<<(std::ostream& os, const Vec3& p) {
    return os << "(" << p.X << ", " << p.Y << ", " << p.Z << ")";
}
}  // namespace scene

namespace rendertest {

// Sets up the frame buffer once and clears the frame.
void PrepareRenderer();

scene::Vertex* AddPoint(scene::SceneObject& obj, int32_t id, int16_t x, int16_t y, int16_t z);

// A texture whose texel (u, v) is texel(u, v).
scene::Texture* AddTexture(scene::SceneObject& obj, const std::string& name,
                           const std::function<uint8_t(int u, int v)>& texel);

scene::Face* AddQuad(scene::SceneObject& obj, std::array<scene::Vertex*, 4> corners,
                     std::array<scene::TexCoord, 4> tex, scene::Texture* texture);

// A new child object hung on anchor (which may be null); fill runs on the
// child before its arrays are built; the child's Angles are set afterwards.
scene::SceneObject* AddSubObject(scene::SceneObject& obj, scene::Vertex* anchor, scene::Vec3 angles,
                                 const std::function<void(scene::SceneObject&)>& fill);

// A pixel cylinder with particle vertices firstId..lastId appended to obj,
// every particle starting in state start.
scene::Face* AddCylinder(scene::SceneObject& obj, int32_t firstId, int32_t lastId, scene::ParticleState start,
                         scene::Vec3 velocity, scene::ParticleState minState, scene::ParticleState maxState,
                         uint8_t color);

}  // namespace rendertest
