// frame.h — one frame of the scene, composed the one way every caller
// composes it: the driver's frame loop, shprender, the benchmarks, the
// fuzz target and the tests.
#pragma once
#include <cstdint>

#include "scene/model.h"

namespace render {

// The view's fixed tilt about x, in degrees.
constexpr int16_t ViewTilt = 30;

// TransformObject(root), RotateObject(root, ViewTilt, counter, 0) with the
// counter's 16 bits taken as a signed angle (from 32768 on it is negative),
// then DrawObject(root) into display::FrameBuffer.  The frame buffer is
// neither shown nor cleared here.
void RenderFrame(scene::SceneObject& root, uint16_t frameCounter);

// RenderFrame without drawing: the scene moves on exactly as in
// RenderFrame (particles, face order), for frames that are not shown.
void AdvanceFrame(scene::SceneObject& root, uint16_t frameCounter);

}  // namespace render
