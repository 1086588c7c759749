/*
 * Builds small scene trees in memory through the model API. A test prepares the frame buffer,
 * appends vertices, textures and faces to an object, and calls scene::BuildObjectArrays on that
 * object once it is complete; the arrays of sub-objects are built here.
 */
#include "tests/render/render_helpers.h"

#include <cstring>

#include "display/framebuffer.h"
#include "render/render.h"

namespace rendertest {

void PrepareRenderer() {
    display::InitDisplay();
    display::ClearFrame(display::FrameBuffer);
}

scene::Vertex* AddPoint(scene::SceneObject& obj, int32_t id, int16_t x, int16_t y, int16_t z) {
    scene::Vertex* v = scene::NewVertex(obj);
    v->Id = id;
    v->Model = scene::Vec3{x, y, z};
    return v;
}

scene::Texture* AddTexture(scene::SceneObject& obj, const std::string& name,
                           const std::function<uint8_t(int u, int v)>& texel) {
    scene::Texture* t = scene::NewTexture(obj.Textures, name);
    // Texels lie row by row, 256 to a row: (u, v) = (3, 2) goes to index 2 * 256 + 3 = 515.
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u) t->Pixels[v * 256 + u] = texel(u, v);
    return t;
}

scene::Face* AddQuad(scene::SceneObject& obj, std::array<scene::Vertex*, 4> corners,
                     std::array<scene::TexCoord, 4> tex, scene::Texture* texture) {
    scene::Face* f = scene::NewFace(obj.Faces);
    for (int k = 0; k < 4; ++k) {
        f->Corners[k] = corners[size_t(k)];
        f->TexCoords[k] = tex[size_t(k)];
    }
    f->Tex = texture;
    return f;
}

scene::SceneObject* AddSubObject(scene::SceneObject& obj, scene::Vertex* anchor, scene::Vec3 angles,
                                 const std::function<void(scene::SceneObject&)>& fill) {
    scene::Face* f = scene::NewFace(obj.Faces);
    f->Kind = scene::FaceSubObject;
    f->Anchor = anchor;
    f->ChildAngles = angles;
    f->Child = new scene::SceneObject;
    fill(*f->Child);
    scene::BuildObjectArrays(*f->Child);
    f->Child->Angles = angles;
    // A vertex has one Child pointer, so a second sub-object on the same anchor replaces the first
    // there, while the first stays linked from its own face.
    if (anchor) anchor->Child = f->Child;
    return f->Child;
}

scene::Face* AddCylinder(scene::SceneObject& obj, int32_t firstId, int32_t lastId, scene::ParticleState start,
                         scene::Vec3 velocity, scene::ParticleState minState, scene::ParticleState maxState,
                         uint8_t color) {
    scene::Face* f = scene::NewFace(obj.Faces);
    f->Kind = scene::FacePixelCylinder;
    scene::NewCylinder(*f);
    f->Cylinder->FirstId = firstId;
    f->Cylinder->LastId = lastId;
    f->Cylinder->Color = color;
    f->Cylinder->MinState = minState;
    f->Cylinder->MaxState = maxState;
    f->Cylinder->StartVelocity = velocity;
    // Particles[k], Velocities[k] and the vertex with Id firstId + k belong to the same particle,
    // so the three grow together. The origin will do as a position because render::TransformObject
    // writes Model from the particle state.
    for (int32_t id = firstId; id <= lastId; ++id) {
        AddPoint(obj, id, 0, 0, 0);
        f->Cylinder->Particles.push_back(start);
        f->Cylinder->Velocities.push_back(velocity);
    }
    // An empty range added no vertices, so there is nothing to look up.
    if (lastId >= firstId) {
        f->Cylinder->FirstParticle = scene::FindVertex(obj, firstId);
        f->Cylinder->LastParticle = scene::FindVertex(obj, lastId);
    }
    return f;
}

}  // namespace rendertest
