// A frame that is not drawn moves the scene on exactly as a drawn one: the
// frames after a run of undrawn ones are the frames of a run that drew
// every frame.
#include "render/frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "display/framebuffer.h"
#include "platform/memory.h"
#include "platform/random.h"
#include "scene/loader.h"
#include "tests/render/render_helpers.h"
#include "tests/support/temp_dir.h"

namespace {

using Build = std::function<void(scene::SceneObject&)>;

// Frames k .. k+2 of the scene build makes after frames 0 .. k-1, drawn or not.
std::vector<std::vector<uint8_t>> FramesAfter(const Build& build, uint16_t k, bool drawBefore) {
    scene::OwnedScene s;
    plat::ResetRandom();  // the particles placed as in a run of its own
    {
        plat::BudgetScope charged(s.Budget);
        build(s.Root);
    }
    for (uint16_t f = 0; f < k; ++f) {
        if (drawBefore) {
            render::RenderFrame(s.Root, f);
            display::ClearFrame(display::FrameBuffer);
        } else {
            render::AdvanceFrame(s.Root, f);
        }
    }
    std::vector<std::vector<uint8_t>> frames;
    for (uint16_t f = k; f < k + 3; ++f) {
        render::RenderFrame(s.Root, f);
        frames.emplace_back(display::FrameBuffer, display::FrameBuffer + display::FrameBytes);
        display::ClearFrame(display::FrameBuffer);
    }
    return frames;
}

TEST(Frame, UndrawnFramesCarryParticlesAndFaceOrderAsDrawnOnes) {
    rendertest::PrepareRenderer();
    std::vector<std::pair<std::string, Build>> scenes;
    // Sub-objects two levels deep, particles, faces naming what is not there.
    for (const char* name : {"/render/castle", "/render/faults", "/scenes/house"})
        scenes.emplace_back(name, [name](scene::SceneObject& root) {
            testsupport::InDirectory in(std::string(SHP_FIXTURES) + name);
            scene::LoadObject(root, "SCENE.SHP");
        });
    // Three quads on the same corners, always of equal depth: which one is
    // on top follows the order the sort started from, the last frame's.
    scenes.emplace_back("three in one place", [](scene::SceneObject& root) {
        const int16_t corners[4][2] = {{-40, -40}, {40, -40}, {40, 40}, {-40, 40}};
        std::array<scene::Vertex*, 4> c{};
        for (int k = 0; k < 4; ++k) c[size_t(k)] = rendertest::AddPoint(root, k + 1, corners[k][0], corners[k][1], 0);
        for (int colour : {5, 6, 7})
            rendertest::AddQuad(root, c, {{{0, 0}, {255, 0}, {255, 255}, {0, 255}}},
                                rendertest::AddTexture(root, "t" + std::to_string(colour),
                                                       [colour](int, int) { return colour; }));
        scene::BuildObjectArrays(root);
    });
    for (const auto& [name, build] : scenes)
        for (uint16_t k : {1, 90, 1000}) {
            const auto drawn = FramesAfter(build, k, true);
            const auto undrawn = FramesAfter(build, k, false);
            for (size_t j = 0; j < drawn.size(); ++j)
                EXPECT_TRUE(drawn[j] == undrawn[j]) << name << ": frame " << k + j << " after " << k << " undrawn";
        }
}

}  // namespace
