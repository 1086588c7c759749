// Frame cost of the renderer: a scene of 10,000 textured quads (a sphere
// of 100 x 100 tiles around the origin, four textures) and a pixel cylinder
// of 50,000 particles around it, turned as the viewer turns it.  One frame
// is RenderFrame into the frame buffer, which is cleared after every frame
// as the viewer does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "display/framebuffer.h"
#include "render/render.h"
#include "scene/model.h"

namespace {

constexpr int Rings = 100, Segments = 100, Particles = 50000;

// Filled in directly, without the loader, in the order its pointers need: textures, then grid
// vertices, then the faces that refer to both. Display start-up comes first, so it has been done
// by the time a benchmark that calls Scene() draws.
struct BenchScene {
    scene::SceneObject Root;
    BenchScene() {
        display::InitDisplay();
        scene::Texture* tex[4];
        for (int t = 0; t < 4; ++t) {
            tex[t] = scene::NewTexture(Root.Textures, "t" + std::to_string(t));
            for (int i = 0; i < 65536; ++i) {
                const int u = i & 255, v = i >> 8;
                // One diagonal of 16x16 tiles in five is colour 0. The rest take 32 colours from
                // 16 + 40 * t, so the four textures use separate bands: 16 to 47 for t = 0, 136 to
                // 167 for t = 3.
                tex[t]->Pixels[i] = uint8_t(((u >> 4) + (v >> 4)) % 5 == 0 ? 0 : 16 + 40 * t + ((u ^ v) & 31));
            }
        }
        // Grid vertices: ring r (pole to pole) by segment s (the seam twice).
        constexpr double Radius = 80.0;
        scene::Vertex* grid[Rings + 1][Segments + 1];
        for (int r = 0; r <= Rings; ++r)
            for (int s = 0; s <= Segments; ++s) {
                // At r = 0 and r = Rings the sine rounds away and the whole ring falls on one
                // pole, (0, -80, 0) or (0, 80, 0), so the tiles there have two corners on one
                // point.
                const double theta = M_PI * r / Rings, phi = 2 * M_PI * s / Segments;
                scene::Vertex* v = scene::NewVertex(Root);
                v->Id = r * (Segments + 1) + s;
                v->Model = {int16_t(std::lround(Radius * std::sin(theta) * std::cos(phi))),
                            int16_t(std::lround(-Radius * std::cos(theta))),
                            int16_t(std::lround(Radius * std::sin(theta) * std::sin(phi)))};
                grid[r][s] = v;
            }
        for (int r = 0; r < Rings; ++r)
            for (int s = 0; s < Segments; ++s) {
                scene::Face* f = scene::NewFace(Root.Faces);
                // The corners go round the tile's edge, not row by row; tc below has to keep the
                // same order.
                scene::Vertex* c[4] = {grid[r][s], grid[r][s + 1], grid[r + 1][s + 1], grid[r + 1][s]};
                // u and v are multiples of 16 up to 240, so adding 15 stays within the texture: s
                // = 17 gives 272 % 256 = 16 and a right edge of 31.
                const int16_t u = int16_t(s * 16 % 256), v = int16_t(r * 16 % 256);
                const scene::TexCoord tc[4] = {{u, v}, {int16_t(u + 15), v}, {int16_t(u + 15), int16_t(v + 15)},
                                               {u, int16_t(v + 15)}};
                for (int k = 0; k < 4; ++k) {
                    f->Corners[k] = c[k];
                    f->TexCoords[k] = tc[k];
                }
                f->Tex = tex[(r + s) % 4];
            }
        scene::Face* cyl = scene::NewFace(Root.Faces);
        cyl->Kind = scene::FacePixelCylinder;
        scene::NewCylinder(*cyl);
        cyl->Cylinder->FirstId = 1000000;
        cyl->Cylinder->LastId = 1000000 + Particles - 1;
        cyl->Cylinder->Color = 15;
        cyl->Cylinder->Offset = {0, 0, 0};
        cyl->Cylinder->Orientation = {10, 0, 5};
        cyl->Cylinder->MinState = {90, -100, 0};
        cyl->Cylinder->MaxState = {160, 100, 359};
        cyl->Cylinder->StartVelocity = {35, -120, 150};
        for (int k = 0; k < Particles; ++k) {
            scene::Vertex* v = scene::NewVertex(Root);
            v->Id = cyl->Cylinder->FirstId + k;
            // The moduli are the sizes of the ranges set above, so every particle starts between
            // MinState and MaxState: 71 values from 90, 201 from -100, 360 from 0. Index k stands
            // for the same particle here, in Velocities and in the ids.
            cyl->Cylinder->Particles.push_back({int16_t(90 + k * 7 % 71), int16_t(-100 + k * 13 % 201), int16_t(k * 37 % 360)});
            cyl->Cylinder->Velocities.push_back({int16_t(k % 300 - 150), int16_t(-120 + k % 7 * 40), int16_t(100 + k % 400)});
            if (k == 0) cyl->Cylinder->FirstParticle = v;
            cyl->Cylinder->LastParticle = v;
        }
        // Comes last, when all vertices and faces are in the object.
        scene::BuildObjectArrays(Root);
    }
    ~BenchScene() { scene::FreeObject(Root); }
};

// Built on the first call and then shared, so the repeated calls the library makes to settle on an
// iteration count do not build it again. Callers fetch it ahead of their timed loop, which keeps
// the building out of the figures. Whatever one benchmark changes in the scene, the next one
// finds.
BenchScene& Scene() {
    static BenchScene s;
    return s;
}

void BM_Frame(benchmark::State& state) {
    BenchScene& s = Scene();
    uint16_t frame = 0;
    for (auto _ : state) {
        render::RenderFrame(s.Root, frame);
        display::ClearFrame(display::FrameBuffer);
        frame = uint16_t(frame + 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

// The parts of a frame on their own.
void BM_TransformAndRotate(benchmark::State& state) {
    BenchScene& s = Scene();
    uint16_t frame = 0;
    for (auto _ : state) {
        render::TransformObject(s.Root);
        render::RotateObject(s.Root, 30, int16_t(frame), 0);
        // Nothing here reads the rotated points, so this makes the compiler keep the stores.
        benchmark::ClobberMemory();
        frame = uint16_t(frame + 1);
    }
}
BENCHMARK(BM_TransformAndRotate)->Unit(benchmark::kMillisecond);

void BM_TexturedQuad(benchmark::State& state) {
    BenchScene& s = Scene();
    const uint8_t* texels = s.Root.Textures.Head->Pixels;
    const int16_t size = int16_t(state.range(0));
    // Slightly skewed, with the full 0 to 255 texture range at every size. At size 100 the corners
    // are (100,50), (200,55), (195,150) and (98,145), all inside the 320x200 frame.
    const render::QuadCorners corners{{{100, 50, 0, 0},
                                       {int16_t(100 + size), 55, 255, 0},
                                       {int16_t(95 + size), int16_t(50 + size), 255, 255},
                                       {98, int16_t(45 + size), 0, 255}}};
    for (auto _ : state) render::DrawTexturedQuad(corners, texels, display::FrameBuffer);
    // A nominal pixel count: 10,000 at size 100, where the skewed quad's area is 9,375.
    state.SetItemsProcessed(state.iterations() * size * size);
}
BENCHMARK(BM_TexturedQuad)->Arg(4)->Arg(16)->Arg(100);

}  // namespace
