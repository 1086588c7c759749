/*
 * Composes a frame from steps that both entry points share up to the last call.
 */
#include "render/frame.h"

#include "platform/wrap.h"

#include "render/draw.h"
#include "render/transform.h"

namespace render {

void RenderFrame(scene::SceneObject& root, uint16_t frameCounter) {
    TransformObject(root);
    // Comes second because TransformObject overwrites the working coordinates turned here.
    RotateObject(root, ViewTilt, plat::Wrap16(frameCounter), 0);
    DrawObject(root);
}

void AdvanceFrame(scene::SceneObject& root, uint16_t frameCounter) {
    TransformObject(root);
    RotateObject(root, ViewTilt, plat::Wrap16(frameCounter), 0);
    OrderObject(root);
}

}  // namespace render
