// Models made in the test, imported and drawn: each must show what the
// model is.  A parented model draws as the same model with its transforms
// applied; a dense sphere is simplified and shows no pinhole; vertex colours, double-sided faces and pictures without texture
// positions come through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/import/model_gen.h"
#include "tests/support/run_program.h"
#include "tests/support/scene_files.h"
#include "tests/support/temp_dir.h"

using namespace testsupport;

namespace {

struct Imported {
    std::string Dir, Stderr;
};

// Writes bytes as name in work and imports it into work/name.scene.
Imported Import(const TempDir& work, const std::string& name, const std::string& bytes, const std::vector<std::string>& extra = {}) {
    work.Write(name, bytes);
    std::vector<std::string> args = extra;
    args.insert(args.end(), {work.Path + "/" + name, work.Path + "/" + name + ".scene"});
    ProgramResult r = RunTool("shpimport", args);
    EXPECT_EQ(r.ExitCode, 0) << name << ": " << r.Stderr;
    return {work.Path + "/" + name + ".scene", r.Stderr};
}

struct Frame {
    std::string Pixels;   // 64000 palette indices
    std::string Palette;  // 768 bytes, 0..63
    std::array<int, 3> At(int x, int y) const {
        const size_t i = size_t(uint8_t(Pixels[size_t(y * 320 + x)])) * 3;
        return {uint8_t(Palette[i]), uint8_t(Palette[i + 1]), uint8_t(Palette[i + 2])};
    }
};

Frame Draw(const std::string& dir, int k) {
    TempDir out;
    ProgramResult r = RunTool("shprender", {"--raw", "--out", out.Path, "--start", std::to_string(k), dir});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%05d.raw", k);
    return {ReadFile(out.Path + name), ReadFile(out.Path + "/palette.raw")};
}

// Background pixels inside the outline: between the first and last drawn
// pixel of their row and of their column, at least 3 pixels from each end
// (the outline's rounding makes notches of its own).
int Pinholes(const Frame& f) {
    const char background = f.Pixels[0];
    const auto drawn = [&](int x, int y) { return f.Pixels[size_t(y * 320 + x)] != background; };
    std::vector<int> top(320, 200), bottom(320, -1);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (drawn(x, y)) top[size_t(x)] = std::min(top[size_t(x)], y), bottom[size_t(x)] = y;
    int holes = 0;
    for (int y = 0; y < 200; ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < 320; ++x)
            if (drawn(x, y)) last = x, first = first < 0 ? x : first;
        for (int x = first + 3; x <= last - 3; ++x)
            holes += !drawn(x, y) && y >= top[size_t(x)] + 3 && y <= bottom[size_t(x)] - 3;
    }
    return holes;
}

int Drawn(const Frame& f) {
    int n = 0;
    for (char c : f.Pixels) n += c != f.Pixels[0];
    return n;
}

const std::vector<int> Turns = {0, 45, 100, 200, 300};

const char* TwoColours = R"([{"name":"walls","pbrMetallicRoughness":{"baseColorFactor":[0.8,0.1,0.1,1]}},
 {"name":"roof","pbrMetallicRoughness":{"baseColorFactor":[0.1,0.1,0.8,1]}}])";

// A house: a box with a pyramid roof on it.
modelgen::Mesh Roof(float base) {
    modelgen::Mesh m;
    m.Material = 1;
    m.Positions = {-1.25f, base, -1.25f, 1.25f, base, -1.25f, 1.25f, base, 1.25f, -1.25f, base, 1.25f, 0, base + 1, 0};
    m.Indices = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4, 0, 3, 2, 0, 2, 1};
    return m;
}

TEST(ImportModels, AParentedModelDrawsAsWithItsTransformsApplied) {
    TempDir work;
    modelgen::Gltf parented;
    parented.Materials = TwoColours;
    parented.Meshes = {modelgen::Box({-1, 0, -1}, {1, 1.5f, 1}, 0), Roof(0)};
    parented.Nodes = {{"house", 0, {0, 0, 0}, {1}}, {"roof", 1, {0, 1.5f, 0}, {}}};
    parented.Roots = {0};
    modelgen::Gltf applied = parented;
    applied.Meshes[1] = Roof(1.5f);
    applied.Nodes = {{"house", 0, {0, 0, 0}, {}}, {"roof", 1, {0, 0, 0}, {}}};
    applied.Roots = {0, 1};
    const Imported a = Import(work, "parented.glb", modelgen::Glb(parented));
    const Imported b = Import(work, "applied.glb", modelgen::Glb(applied));
    EXPECT_NE(a.Stderr.find("1 object, "), std::string::npos) << a.Stderr;
    for (int k : Turns) {
        const Frame fa = Draw(a.Dir, k), fb = Draw(b.Dir, k);
        EXPECT_TRUE(fa.Pixels == fb.Pixels && fa.Palette == fb.Palette) << "frame " << k;
        EXPECT_EQ(Pinholes(fa), 0) << "frame " << k;
    }
    // Seen from above (the view's tilt), the roof covers the box's top:
    // the middle column's topmost drawn pixel is the roof's blue.
    const Frame f = Draw(a.Dir, 0);
    for (int y = 0; y < 200; ++y)
        if (f.Pixels[size_t(y * 320 + 160)] != f.Pixels[0]) {
            const auto c = f.At(160, y);
            EXPECT_GT(c[2], c[0]) << "row " << y;
            break;
        }
}

TEST(ImportModels, ADenseSphereIsSimplifiedWithoutPinholes) {
    TempDir work;
    modelgen::Gltf ball;
    ball.Materials = TwoColours;
    ball.Meshes = {modelgen::Sphere(8, 0)};  // 1,310,720 triangles
    ball.Nodes = {{"ball", 0, {0, 0, 0}, {}}};
    ball.Roots = {0};
    const Imported s = Import(work, "ball.glb", modelgen::Glb(ball));
    EXPECT_NE(s.Stderr.find("the model's 1310720 triangles simplified to "), std::string::npos) << s.Stderr;
    for (int k : Turns) {
        const Frame f = Draw(s.Dir, k);
        EXPECT_GT(Drawn(f), 10000) << "frame " << k;
        EXPECT_EQ(Pinholes(f), 0) << "frame " << k;
    }
}

TEST(ImportModels, VertexColoursAndDoubleSidedFacesShow) {
    TempDir work;
    // A cube whose sides are red (x), green (y) and blue (z) by vertex colour.
    modelgen::Gltf cube;
    cube.Meshes = {modelgen::Box({-1, -1, -1}, {1, 1, 1})};
    for (size_t i = 0; i < cube.Meshes[0].Positions.size() / 3; ++i) {
        const size_t axis = i / 8;
        cube.Meshes[0].Colours.insert(cube.Meshes[0].Colours.end(), {axis == 0 ? 1.f : 0.f, axis == 1 ? 1.f : 0.f, axis == 2 ? 1.f : 0.f, 1.f});
    }
    cube.Nodes = {{"cube", 0, {0, 0, 0}, {}}};
    cube.Roots = {0};
    const Imported c = Import(work, "cube.glb", modelgen::Glb(cube));
    for (int k : Turns) {
        const Frame f = Draw(c.Dir, k);
        const auto mid = f.At(160, 100);
        EXPECT_EQ(std::max({mid[0], mid[1], mid[2]}), 63) << "frame " << k;
        EXPECT_EQ(mid[0] + mid[1] + mid[2], 63) << "frame " << k << ": one pure colour, not the white material";
        EXPECT_EQ(Pinholes(f), 0) << "frame " << k;
    }

    // A square facing +z, one-sided and double-sided: turned half round,
    // only the double-sided one is still seen.
    for (bool both : {false, true}) {
        modelgen::Gltf square;
        square.Materials = std::string(R"([{"doubleSided":)") + (both ? "true" : "false") + "}]";
        square.Meshes.resize(1);
        square.Meshes[0].Positions = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
        square.Meshes[0].Indices = {0, 1, 2, 0, 2, 3};
        square.Meshes[0].Material = 0;
        square.Nodes = {{"square", 0, {0, 0, 0}, {}}};
        square.Roots = {0};
        const Imported s = Import(work, both ? "both.glb" : "one.glb", modelgen::Glb(square));
        EXPECT_EQ(s.Stderr.find("back face") != std::string::npos, both) << s.Stderr;
        int seen = 0;
        for (int k : {10, 190}) seen += Draw(s.Dir, k).Pixels[100 * 320 + 160] != 0;
        EXPECT_EQ(seen, both ? 2 : 1) << (both ? "double-sided" : "one-sided");
    }
}

// OBJ as Blender writes it: materials in name order, the textured one
// without Kd after one with Kd, a name with blanks; faces of a textured
// material without texture positions.
TEST(ImportModels, ObjMaterialsAsBlenderWritesThem) {
    TempDir work;
    std::vector<uint8_t> halves;  // red left, blue right
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) halves.insert(halves.end(), {uint8_t(x < 2 ? 255 : 0), 0, uint8_t(x < 2 ? 0 : 255), 255});
    work.Write("m/tex.tga", TgaPicture(4, 4, halves));
    work.Write("m/m.mtl", "newmtl Door\nKd 0.350000 0.180000 0.050000\n\nnewmtl Wall paper\nmap_Kd tex.tga\n");
    // Door: the front square; Wall paper: a cube's other sides, textured
    // in the left half, and the back without texture positions.
    work.Write("m/m.obj",
               "mtllib m.mtl\nv -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
               "vt 0 0\nvt 0.5 0\nvt 0.5 1\nvt 0 1\n"
               "usemtl Door\nf 5 6 7 8\n"
               "usemtl Wall paper\nf 6/1 2/2 3/3 7/4\nf 1/1 5/2 8/3 4/4\nf 8/1 7/2 3/3 4/4\nf 1/1 2/2 6/3 5/4\nf 2 1 4 3\n");
    ProgramResult r = RunTool("shpimport", {work.Path + "/m/m.obj", work.Path + "/scene"});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_NE(r.Stderr.find("changed: 1 textured face without texture coordinates: in the texture's mean colour"), std::string::npos)
        << r.Stderr;
    // The door is Kd through sRGB, as glTF's base colour: 160,118,63
    // (6-bit 40,29,16); the walls are the picture's red, the back its
    // mean, purple.
    const std::string scene = work.Path + "/scene";
    bool door = false, red = false, purple = false;
    for (int k = 0; k < 360; k += 15) {
        const Frame f = Draw(scene, k);
        for (int y = 0; y < 200; y += 2)
            for (int x = 0; x < 320; x += 2) {
                const auto c = f.At(x, y);
                door |= std::abs(c[0] - 40) <= 1 && std::abs(c[1] - 29) <= 1 && std::abs(c[2] - 16) <= 1;
                red |= c[0] == 63 && c[1] == 0 && c[2] == 0;
                purple |= c[0] > 40 && c[2] > 40 && c[1] == 0 && std::abs(c[0] - c[2]) <= 1;
                EXPECT_FALSE(c[0] + c[1] + c[2] > 0 && c[0] == c[1] && c[1] == c[2]) << "a grey or white texel: frame " << k;
                if (::testing::Test::HasFailure()) return;
            }
    }
    EXPECT_TRUE(door);
    EXPECT_TRUE(red);
    EXPECT_TRUE(purple);
}

}  // namespace
