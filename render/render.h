// render.h — the renderer: what the frame loop calls, and the modules
// behind it.
//
//   angles.h     the sine/cosine table, NormalizeAngle, FixMul
//   transform.h  TransformObject, RotateObject, TranslateObject
//   projection.h ProjectX, ProjectY
//   draw.h       DrawObject: depth keys, sort, culling, drawing
//   frame.h      RenderFrame: the three steps of one frame together
//   raster.h     the textured-quad rasterizer
//   shading.h    light map (not used by the viewer)
//   normals.h    vertex normals (not used by the viewer)
//
// Once per frame: RenderFrame(root, counter), which is TransformObject(root),
// RotateObject(root, 30, counter, 0), DrawObject(root).
#pragma once
#include <cstdint>

#include "render/angles.h"
#include "render/draw.h"
#include "render/frame.h"
#include "render/projection.h"
#include "render/raster.h"
#include "render/shading.h"
#include "render/transform.h"
#include "scene/model.h"
