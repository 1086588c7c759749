// Whole frames through the real frame loop (headless screen), compared with
// the frames that tests/fixtures/render/golden_frames.py computes on its own.
// The scenes here and in that script must stay the same.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display/frame_sink.h"
#include "driver/driver.h"
#include "tests/render/render_helpers.h"
#include "tests/support/temp_dir.h"

namespace {

using rendertest::AddPoint;
using rendertest::AddQuad;
using rendertest::AddTexture;
using scene::SceneObject;
using scene::TexCoord;

// Corners run round the edge of the texture in the same order as the vertices passed beside them,
// so entry k is the texture point of corner k. This set spans the whole 256 by 256 texture, the
// next only its first 64 texels each way.
const std::array<TexCoord, 4> Full{{{0, 0}, {255, 0}, {255, 255}, {0, 255}}};
const std::array<TexCoord, 4> SixtyFour{{{0, 0}, {63, 0}, {63, 63}, {0, 63}}};

// Keeps the order of ids, which is the order of the quad's corners and of its texture points. The
// points must have been added to this same object beforehand.
std::array<scene::Vertex*, 4> Find(SceneObject& obj, std::array<int, 4> ids) {
    std::array<scene::Vertex*, 4> c{};
    for (size_t k = 0; k < 4; ++k) c[k] = scene::FindVertex(obj, ids[k]);
    return c;
}

void QuadScene(SceneObject& root) {
    const int16_t corners[4][2] = {{-30, -30}, {30, -30}, {30, 30}, {-30, 30}};
    for (int k = 0; k < 4; ++k) AddPoint(root, k + 1, corners[k][0], corners[k][1], 0);
    // Squares of 32 texels. The odd ones hold 0, which the rasterizer treats as transparent, so
    // the background shows through them; the others hold 1 to 64, never 0.
    scene::Texture* checker = AddTexture(root, "checker", [](int u, int v) {
        return ((u >> 5) + (v >> 5)) % 2 ? 0 : 1 + (((u >> 4) * 5 + (v >> 4) * 3) & 63);
    });
    AddQuad(root, Find(root, {1, 2, 3, 4}), Full, checker);
    // Comes last, once the points and faces of the scene are in place.
    scene::BuildObjectArrays(root);
}

void AssemblyScene(SceneObject& root) {
    // Ids 1 to 8 are the cube's corners, 9 is the middle of its y = -25 side, where the sub-object
    // hangs, and 20 to 23 are the backdrop.
    const int16_t cube[8][3] = {{-25, -25, -25}, {25, -25, -25}, {25, 25, -25}, {-25, 25, -25},
                                {-25, -25, 25},  {25, -25, 25},  {25, 25, 25},  {-25, 25, 25}};
    for (int k = 0; k < 8; ++k) AddPoint(root, k + 1, cube[k][0], cube[k][1], cube[k][2]);
    AddPoint(root, 9, 0, -25, 0);
    const int16_t back[4][2] = {{-150, 200}, {150, 200}, {150, 300}, {-150, 300}};
    for (int k = 0; k < 4; ++k) AddPoint(root, 20 + k, back[k][0], back[k][1], 400);
    const std::array<int, 4> sides[6] = {{1, 2, 3, 4}, {6, 5, 8, 7}, {5, 1, 4, 8},
                                         {2, 6, 7, 3}, {5, 6, 2, 1}, {4, 3, 7, 8}};
    // Side k takes the values 16k to 16k + 15, so side 1 uses 16 to 31 and side 6 uses 96 to 111;
    // a wrong pixel value hints at the side it came from.
    for (int k = 1; k <= 6; ++k)
        AddQuad(root, Find(root, sides[k - 1]), SixtyFour,
                AddTexture(root, "side", [k](int u, int v) { return 16 * k + ((u >> 3) + (v >> 3)) % 16; }));
    AddQuad(root, Find(root, {20, 21, 22, 23}), Full,
            AddTexture(root, "back", [](int u, int v) { return 180 + ((u >> 4) ^ (v >> 4)) % 16; }));

    // Ids count per object: the mast has its own points 1 to 5, and Find must be given mast, not
    // root, to reach them.
    rendertest::AddSubObject(root, scene::FindVertex(root, 9), {0, 45, 0}, [](SceneObject& mast) {
        AddPoint(mast, 1, 0, 0, 0);
        AddPoint(mast, 2, 0, -24, 0);
        AddPoint(mast, 3, 25, -24, 0);
        AddPoint(mast, 4, 25, -6, 0);
        AddPoint(mast, 5, 0, -6, 0);
        // With texture points up to 63, the half below v = 32 shows 100 to 103. The other half
        // shows 122 and 123, with transparent diagonal lines where u + v is a multiple of 7.
        AddQuad(mast, Find(mast, {2, 3, 4, 5}), SixtyFour, AddTexture(mast, "flag", [](int u, int v) {
                    return v < 32 ? 100 + (u >> 4) : ((u + v) % 7 == 0 ? 0 : 120 + (v >> 4));
                }));
        rendertest::AddSubObject(mast, scene::FindVertex(mast, 3), {0, 0, 30}, [](SceneObject& badge) {
            const int16_t c[4][2] = {{-6, -6}, {6, -6}, {6, 6}, {-6, 6}};
            for (int k = 0; k < 4; ++k) AddPoint(badge, k + 1, c[k][0], c[k][1], 0);
            AddQuad(badge, Find(badge, {1, 2, 3, 4}), SixtyFour,
                    AddTexture(badge, "badge", [](int u, int v) { return 140 + ((u * v) >> 10) % 20; }));
        });
    });

    scene::Face* cyl = rendertest::AddCylinder(root, 100, 159, {0, 0, 0}, {150, -120, 250}, {20, -30, 0},
                                               {50, 30, 359}, 200);
    cyl->Cylinder->Offset = {0, -10, -70};
    cyl->Cylinder->Orientation = {0, 0, 20};
    // Overwrites the 60 particles with places worked out from k, so the expected frames do not
    // hang on random numbers. The three values stay within 20..50, -30..30 and 0..359; k = 5 gives
    // 24, -26 and 185.
    for (int k = 0; k < 60; ++k)
        cyl->Cylinder->Particles[size_t(k)] = {int16_t(20 + (k * 7) % 31), int16_t(-30 + (k * 13) % 61), int16_t((k * 37) % 360)};
    scene::BuildObjectArrays(root);
}

// Pixels start at 0, so the fixture needs to list only the runs that differ from 0.
struct ExpectedFrame {
    uint16_t Counter = 0;
    std::vector<uint8_t> Pixels = std::vector<uint8_t>(64000, 0);
};

std::vector<ExpectedFrame> ReadFrames(const std::string& name) {
    std::ifstream in(std::string(SHP_FIXTURES) + "/render/" + name + ".frames");
    // A function that returns a value cannot use ASSERT, so a file that fails to open is reported
    // here and gives an empty list, which CompareFrames then stops on.
    EXPECT_TRUE(in) << name;
    std::vector<ExpectedFrame> frames;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line == "end") continue;
        std::istringstream fields(line);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (line.rfind("frame ", 0) == 0) {
            std::string word;
            unsigned counter = 0;
            fields >> word >> counter;
            frames.emplace_back();
            frames.back().Counter = uint16_t(counter);
            continue;
        }
        int y = 0, x = 0, count = 0, value = 0;
        fields >> y >> x >> count >> value;
        // A run belongs to the latest frame line, so one must come before it. The line "2 10 3 7"
        // sets bytes 650 to 652 to 7, that is x = 10 to 12 in row 2.
        for (int k = 0; k < count; ++k) frames.back().Pixels[size_t(y * 320 + x + k)] = uint8_t(value);
    }
    return frames;
}

// The context is the vector given to SetFrameSink. The bytes are copied, so the comparison does
// not depend on what happens to the frame afterwards.
void Capture(const uint8_t* frame, const display::Palette&, void* context) {
    static_cast<std::vector<uint8_t>*>(context)->assign(frame, frame + 64000);
}

// Runs the frames of the named fixture through driver::RunFrame on the
// viewer's scene and compares each whole frame with the expected bytes.
void CompareFrames(driver::Viewer& viewer, const std::string& name) {
    std::vector<uint8_t> shown;
    display::SetFrameSink(Capture, &shown);
    const std::vector<ExpectedFrame> frames = ReadFrames(name);
    ASSERT_FALSE(frames.empty());
    for (const ExpectedFrame& want : frames) {
        // The counter comes from the fixture, so its frames need not be consecutive. The same
        // viewer serves them all, and whatever it carries over follows the fixture's order.
        viewer.FrameCounter = want.Counter;
        driver::RunFrame(viewer);
        // For the first frame this also proves that the sink was called, as shown starts empty.
        ASSERT_EQ(shown.size(), 64000u);
        int wrong = 0, first = -1;
        // The increment is reached only for a differing pixel, so wrong counts them all while
        // first keeps the lowest index.
        for (int i = 0; i < 64000; ++i)
            if (shown[size_t(i)] != want.Pixels[size_t(i)] && wrong++ == 0) first = i;
        // One message per frame instead of one per pixel; an index of 650 is reported as (10, 2).
        EXPECT_EQ(wrong, 0) << name << " frame " << want.Counter << ": first at (" << first % 320 << ", "
                            << first / 320 << "), shown " << int(shown[size_t(std::max(first, 0))]) << ", expected "
                            << int(want.Pixels[size_t(std::max(first, 0))]);
    }
    display::SetFrameSink(nullptr, nullptr);
}

// Builds straight into the viewer's own scene, so the frames go through the driver without any
// scene file being loaded.
void CheckFrames(const std::string& name, void (*build)(SceneObject&)) {
    rendertest::PrepareRenderer();
    driver::Viewer viewer;
    build(viewer.Scene.Root);
    CompareFrames(viewer, name);
}

TEST(GoldenFrames, TexturedQuadTurning) { CheckFrames("quad", QuadScene); }

TEST(GoldenFrames, CubeWithSubObjectsBackdropAndParticles) { CheckFrames("assembly", AssemblyScene); }

// The scene files of a fixture directory, loaded as the viewer loads them.
void CheckSceneDirectory(const std::string& name, int32_t vertices, int32_t faces) {
    rendertest::PrepareRenderer();
    // Entered before LoadScene, which is given no path. The expected frames lie beside this
    // directory, not in it.
    testsupport::InDirectory in(std::string(SHP_FIXTURES) + "/render/" + name);
    driver::Viewer viewer;
    driver::LoadScene(viewer);
    // Checks the root object's counts before any frame runs, so a loading difference shows up as
    // such and not only as wrong pixels.
    EXPECT_EQ(viewer.Scene.Root.Vertices.Count, vertices);
    EXPECT_EQ(viewer.Scene.Root.Faces.Count, faces);
    CompareFrames(viewer, name);
}

// Textures folded, scaled and missing, a quad with a missing corner, two
// levels of sub-objects, particles placed evenly.
TEST(GoldenFrames, SceneFilesLoadedByTheDriver) { CheckSceneDirectory("castle", 70, 9); }

// Sub-objects on a missing vertex and two on one vertex; cylinders without
// particles, with Ids that points already have, and with a walk that runs
// to the end of the vertex list.
TEST(GoldenFrames, FacesNamingWhatIsNotThere) { CheckSceneDirectory("faults", 17, 8); }

}  // namespace
