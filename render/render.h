// render.h — the renderer's interface to the frame loop.
#pragma once
#include <cstdint>

#include "scene/model.h"

namespace render {

void BuildAngleTable();
void TransformObject(scene::SceneObject& obj);
void RotateObject(scene::SceneObject& obj, int16_t a, int16_t b, int16_t c);
void DrawObject(scene::SceneObject& obj);

}  // namespace render
