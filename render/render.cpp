#include "render/render.h"

// Placeholders until the renderer lands.
namespace render {
void BuildAngleTable() {}
void TransformObject(scene::SceneObject&) {}
void RotateObject(scene::SceneObject&, int16_t, int16_t, int16_t) {}
void DrawObject(scene::SceneObject&) {}
}  // namespace render
