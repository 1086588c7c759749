// shpimport's reading and building: glTF node trees in world space, posed
// at a frame; damaged files refused with a reason; triangles as faces in
// the viewer's order, nodes as sub-objects on points of their own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tools/shpimport/build_scene.h"
#include "tools/shpimport/import_error.h"
#include "tools/shpimport/read_gltf.h"
#include "tools/shpimport/read_obj.h"
#include "tests/support/scene_files.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace shpimport;

std::string Base64(const std::string& in) {
    static const char* d = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        uint32_t v = uint32_t(uint8_t(in[i])) << 16;
        if (i + 1 < in.size()) v |= uint32_t(uint8_t(in[i + 1])) << 8;
        if (i + 2 < in.size()) v |= uint8_t(in[i + 2]);
        out += {d[v >> 18], d[(v >> 12) & 63], i + 1 < in.size() ? d[(v >> 6) & 63] : '=', i + 2 < in.size() ? d[v & 63] : '='};
    }
    return out;
}

std::string Floats(const std::vector<float>& v) { return std::string(reinterpret_cast<const char*>(v.data()), v.size() * 4); }

// One triangle (0,0,0) (1,0,0) (0,1,0) on three nodes: the top, a child
// moved by (2,0,0) and turned a quarter about z, a child mirrored in x;
// an animation turns the moved child from no turn at 0 s to a quarter at 1 s.
std::string Model(const std::string& extraNodes = "", int count = 3) {
    const std::string buffer = Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}) + Floats({0, 1}) + Floats({0, 0, 0, 1, 0, 0, 0.70710678f, 0.70710678f});
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
"nodes":[{"name":"top","mesh":0,"children":[1,2]},
 {"name":"moved","mesh":0,"translation":[2,0,0],"rotation":[0,0,0.70710678,0.70710678]},
 {"name":"mirror","mesh":0,"scale":[-1,1,1]})" + extraNodes + R"(],
"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],
"buffers":[{"byteLength":)" + std::to_string(buffer.size()) + R"(,"uri":"data:application/octet-stream;base64,)" + Base64(buffer) + R"("}],
"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":8},{"buffer":0,"byteOffset":44,"byteLength":32}],
"accessors":[{"bufferView":0,"componentType":5126,"count":)" + std::to_string(count) + R"(,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},
 {"bufferView":1,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[1]},
 {"bufferView":2,"componentType":5126,"count":2,"type":"VEC4"}],
"animations":[{"channels":[{"sampler":0,"target":{"node":1,"path":"rotation"}}],"samplers":[{"input":1,"output":2}]}]})";
}

void ExpectNear(const std::array<double, 3>& p, double x, double y, double z, const std::string& what) {
    EXPECT_NEAR(p[0], x, 1e-5) << what;
    EXPECT_NEAR(p[1], y, 1e-5) << what;
    EXPECT_NEAR(p[2], z, 1e-5) << what;
}

TEST(ReadGltf, NodesComeInWorldSpaceDepthFirstAndPosedAtAFrame) {
    const shpimport::Model rest = ReadGltfBytes("m.gltf", Model(), ".", std::nullopt);
    ASSERT_EQ(rest.Nodes.size(), 3u);
    EXPECT_EQ(rest.Nodes[0].Name, "top");
    EXPECT_EQ(rest.Nodes[1].Name, "moved");
    EXPECT_EQ(rest.Nodes[2].Name, "mirror");
    EXPECT_EQ(rest.Nodes[0].Parent, -1);
    EXPECT_EQ(rest.Nodes[1].Parent, 0);
    EXPECT_EQ(rest.Nodes[2].Parent, 0);
    ExpectNear(rest.Nodes[1].Origin, 2, 0, 0, "moved origin");
    ExpectNear(rest.Nodes[1].Positions[1], 2, 1, 0, "moved (1,0,0)");
    ExpectNear(rest.Nodes[1].Positions[2], 1, 0, 0, "moved (0,1,0)");
    ExpectNear(rest.Nodes[2].Positions[1], -1, 0, 0, "mirrored (1,0,0)");
    // The mirror turns the winding over; the others keep it.
    EXPECT_EQ(rest.Nodes[0].Triangles.at(0).Corners, (std::array<uint32_t, 3>{0, 1, 2}));
    EXPECT_EQ(rest.Nodes[2].Triangles.at(0).Corners, (std::array<uint32_t, 3>{0, 2, 1}));
    EXPECT_EQ(rest.Animation, "");

    // Frame 35 is half a second: an eighth of a turn.
    const shpimport::Model posed = ReadGltfBytes("m.gltf", Model(), ".", 35);
    const double h = std::sqrt(0.5);
    ExpectNear(posed.Nodes[1].Positions[1], 2 + h, h, 0, "posed (1,0,0)");
    EXPECT_EQ(posed.Animation, "animation 0");
    // Past the last key the last pose holds.
    ExpectNear(ReadGltfBytes("m.gltf", Model(), ".", 700).Nodes[1].Positions[1], 2, 1, 0, "late (1,0,0)");
}

TEST(ReadGltf, DamagedFilesAreRefusedWithAReason) {
    const struct {
        std::string Text, Reason;
    } cases[] = {
        {"{ not json", "m.gltf: not a glTF file (the JSON does not parse at byte 3)"},
        {Model("", 40), "positions: accessor 0 reaches past its buffer"},
        {Model(R"(,{"name":"loop","children":[3]})"), ""},  // a node outside the scene is not read
        {[] {
             std::string m = Model();
             m.replace(m.find("\"children\":[1,2]"), 16, "\"children\":[1,0]");
             return m;
         }(), "node 0 appears twice in the node tree"},
        {[] {
             std::string m = Model();
             m.replace(m.find("\"attributes\":{\"POSITION\":0}"), 27,
                       "\"attributes\":{\"POSITION\":0},\"material\":0");
             return m.substr(0, m.size() - 1) +
                    R"(,"materials":[{"name":"wood","pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],)"
                    R"("textures":[{"source":0}],"images":[{"uri":"gone.png"}]})";
         }(), "m.gltf: material wood: image gone.png is not there (--missing-textures=colour uses its colour)"},
    };
    for (const auto& c : cases) {
        std::string message;
        try {
            ReadGltfBytes("m.gltf", c.Text, ".", std::nullopt);
        } catch (const ImportError& e) {
            message = e.Message;
        }
        if (c.Reason.empty()) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_NE(message.find(c.Reason), std::string::npos) << message;
        }
    }
}

// A unit square in the xy plane facing +z, as two triangles the way
// Blender writes a quad, and a child node at its corner (1, 1, 0).
shpimport::Model Square() {
    shpimport::Model m;
    Node top;
    top.Name = "square";
    top.Positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    Triangle a, b;
    a.Corners = {0, 1, 2}, a.U = {0, 1, 1}, a.V = {1, 1, 0};
    b.Corners = {0, 2, 3}, b.U = {0, 1, 0}, b.V = {1, 0, 0};
    top.Triangles = {a, b};
    Node child;
    child.Name = "flag pole";
    child.Parent = 0;
    child.Origin = {1, 1, 0};
    child.Positions = {{1, 1, 0}, {1.5, 1, 0}, {1, 1.5, 0}, {1, 1, 0.0001}};
    Triangle c, tiny;
    c.Corners = {0, 1, 2}, c.U = {0, 1.5, 0}, c.V = {0, 0, -0.5};  // two corners outside the texture
    tiny.Corners = {0, 3, 1};                                          // no area once rounded
    child.Triangles = {c, tiny};
    m.Nodes = {top, child};
    return m;
}

TEST(BuildScene, TrianglesBecomeFacesInTheViewersOrderInOneObject) {
    ImportOptions options;
    options.Scale = 0.05;  // 20 units to the model's one
    ImportReport report;
    const SceneSet set = BuildScene(Square(), options, report);
    ASSERT_EQ(set.Files.size(), 1u);
    EXPECT_EQ(set.Files[0].Name, "SCENE.SHP");
    // Centred, y and z negated; the pair is one quad, clockwise on the
    // viewer's screen from the front; the child's face joins the parent's
    // in one object, on the points they share.
    EXPECT_EQ(set.Files[0].Text,
              "// the model's 2 nodes in one, written by shpimport\n#object\n"
              "point 1 (5, -5, 0)\npoint 2 (5, 15, 0)\npoint 3 (-15, 15, 0)\npoint 4 (-15, -5, 0)\npoint 5 (5, -15, 0)\n"
              "point 6 (15, -5, 0)\n"
              "face 1 (255, 0) 2 (255, 255) 3 (0, 255) 4 (0, 0) \"PLAIN.PCX\"\n"
              "face 1 (0, 0) 5 (0, 0) 6 (255, 0) 6 (255, 0) \"PLAIN.PCX\"\n#end\n");
    ASSERT_EQ(set.Textures.size(), 1u);
    EXPECT_EQ(set.Textures[0].Name, "PLAIN.PCX");
    EXPECT_EQ(set.Textures[0].Indices.size(), 65536u);
    EXPECT_NE(set.Textures[0].Indices[0], 0);  // white, opaque
    std::string changed;
    for (const std::string& s : report.Changed) changed += s + "\n";
    EXPECT_NE(changed.find("1 triangle without area after rounding to whole units: left out\n"), std::string::npos) << changed;
    EXPECT_NE(changed.find("2 texture coordinates outside one copy of the texture: clamped to its edge\n"), std::string::npos) << changed;

    // Too large for the 16-bit coordinates: by how much.
    options.Scale = 0.00001;
    try {
        BuildScene(Square(), options, report);
        ADD_FAILURE() << "no error";
    } catch (const ImportError& e) {
        EXPECT_NE(e.Message.find("the model is 4.58 times too large"), std::string::npos) << e.Message;
    }
}

// With --instances a mesh that two nodes show at different places is one
// file hung on two points; a mesh shown once stays in SCENE.SHP.
TEST(BuildScene, ReusedMeshesAreSubObjectsWithInstances) {
    shpimport::Model m = Square();
    m.Nodes[0].Mesh = 0;
    m.Nodes[1].Mesh = 1;
    m.Nodes[1].Triangles.pop_back();
    Node again = m.Nodes[1];
    again.Name = "second pole";
    again.Origin = {0, 1, 0};
    for (auto& p : again.Positions) p[0] -= 1;
    m.Nodes.push_back(again);
    ImportOptions options;
    options.Scale = 0.05;
    options.Instances = true;
    ImportReport report;
    const SceneSet set = BuildScene(m, options, report);
    ASSERT_EQ(set.Files.size(), 2u);
    EXPECT_EQ(set.Files[0].Name, "SCENE.SHP");
    EXPECT_NE(set.Files[0].Text.find("subobj 5 (0, 0, 0) \"FLAG_POL.SHP\"\nsubobj 6 (0, 0, 0) \"FLAG_POL.SHP\"\n"), std::string::npos)
        << set.Files[0].Text;
    EXPECT_EQ(set.Files[1].Name, "FLAG_POL.SHP");
    EXPECT_NE(set.Files[1].Text.find("face 1 (0, 0) 2 (0, 0) 3 (255, 0) 3 (255, 0)"), std::string::npos) << set.Files[1].Text;
    // Without it, one object.
    options.Instances = false;
    EXPECT_EQ(BuildScene(m, options, report).Files.size(), 1u);
}

// The same materials written as OBJ (Kd, map_Kd without Kd after it, as
// Blender writes them) and as glTF (base colour factor, base colour
// texture) give the same texels and palette: Kd is linear like the factor.
TEST(BuildScene, ObjAndGltfMaterialsGiveTheSameColours) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 16; ++i) rgba.insert(rgba.end(), {uint8_t(176 + i), 48, 32, 255});
    const std::string tga = testsupport::TgaPicture(4, 4, rgba);
    testsupport::TempDir dir;
    dir.Write("m.mtl", "newmtl Door\nKd 0.35 0.18 0.05\n\nnewmtl Wall paper\nmap_Kd wall.tga\n");
    dir.Write("wall.tga", tga);
    shpimport::Model obj, gltf;
    try {
        obj = ReadObjText("m.obj", "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl Door\nf 1 2 3\n", dir.Path);
        gltf = ReadGltfBytes(
        "m.gltf",
        R"({"asset":{"version":"2.0"},"materials":[{"name":"Door","pbrMetallicRoughness":{"baseColorFactor":[0.35,0.18,0.05,1]}},
 {"name":"Wall paper","pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],
 "textures":[{"source":0}],"images":[{"uri":"data:image/png;base64,)" + Base64(tga) + R"("}]})",
        ".", std::nullopt);
    } catch (const ImportError& e) {
        FAIL() << e.Message;
    }
    const auto build = [](const shpimport::Model& read) {
        shpimport::Model m = Square();
        m.Materials = read.Materials;
        m.Nodes[0].Triangles[0].Material = 0;
        m.Nodes[0].Triangles[1].Material = 1;
        m.Nodes[1].Triangles.clear();
        ImportOptions options;
        ImportReport report;
        return BuildScene(m, options, report);
    };
    SceneSet a, b;
    try {
        a = build(obj);
        b = build(gltf);
    } catch (const ImportError& e) {
        FAIL() << e.Message;
    }
    ASSERT_EQ(a.Textures.size(), 2u);
    ASSERT_EQ(b.Textures.size(), 2u);
    EXPECT_EQ(a.Palette, b.Palette);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(a.Textures[k].Name, b.Textures[k].Name);
        EXPECT_TRUE(a.Textures[k].Indices == b.Textures[k].Indices) << a.Textures[k].Name;
    }
    // The door through sRGB, 160, 118, 63, in the palette's 6-bit levels:
    // 162, 117, 60 (glTF's, where OBJ gave 89, 44, 12); the picture as it
    // is, not at 60 % of it.
    const auto colour = [&](const TextureFile& t) {
        const size_t i = t.Indices[0];
        return std::array<int, 3>{a.Palette[i * 3], a.Palette[i * 3 + 1], a.Palette[i * 3 + 2]};
    };
    EXPECT_EQ(colour(a.Textures[0]), (std::array<int, 3>{162, 117, 60}));
    EXPECT_NEAR(colour(a.Textures[1])[0], 183, 8);
}

// What rounding and texture positions do to single faces: each model a
// node of two triangles (a unit square split on its diagonal, one scene
// unit to the model's one unless the case scales it), and a line the
// scene file or the summary must hold.
TEST(BuildScene, RoundingAndTexturePositions) {
    const auto square = [](double z3, double u1, double v1) {
        shpimport::Model m;
        Node n;
        n.Name = "square";
        n.Positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, z3}};
        Triangle a, b;
        a.Corners = {0, 1, 2}, a.U = {0, u1, u1}, a.V = {v1, v1, 0};
        b.Corners = {0, 2, 3}, b.U = {0, u1, 0}, b.V = {v1, 0, 0};
        n.Triangles = {a, b};
        m.Nodes = {n};
        return m;
    };
    shpimport::Model fold;
    {
        // C lies 0.4 above AB, D below it: rounded, C falls onto AB.
        Node n;
        n.Positions = {{0, 0, 0}, {10, 0, 0}, {5, 0.4, 0}, {5, -6, 0}, {5, 6, 0}};
        Triangle abc, bad, acE, cbE;
        abc.Corners = {0, 1, 2}, bad.Corners = {1, 0, 3}, acE.Corners = {0, 2, 4}, cbE.Corners = {2, 1, 4};
        n.Triangles = {abc, bad, acE, cbE};
        fold.Nodes = {n};
    }
    const struct {
        const char* What;
        shpimport::Model Model;
        double Scale;
        const char* Holds;  // in SCENE.SHP or, when it starts with "changed: ", the summary
    } cases[] = {
        // A face over the first half of an atlas ends on texel 127, not 128.
        {"atlas cell", square(0, 0.5, 0.5), 0.05, "face 1 (127, 0) 2 (127, 127) 3 (0, 127) 4 (0, 0)"},
        {"whole texture", square(0, 1, 1), 0.05, "face 1 (255, 0) 2 (255, 255) 3 (0, 255) 4 (0, 0)"},
        // Flat enough to join as read, bent once a corner rounds up.
        {"bent by rounding", square(0.006, 1, 1), 0.005, "changed: 1 triangle pair of one quad that rounding bends: kept as two faces"},
        {"flat after rounding", square(0.002, 1, 1), 0.005, "face 1 (255, 0) 2 (255, 255) 3 (0, 255) 4 (0, 0)"},
        {"folded", fold, 1, "changed: 1 edge closed up where rounding to whole units folded or flattened a triangle"},
    };
    for (const auto& c : cases) {
        ImportOptions options;
        options.Scale = c.Scale;
        ImportReport report;
        const SceneSet set = BuildScene(c.Model, options, report);
        std::string changed;
        for (const std::string& line : report.Changed) changed += "changed: " + line + "\n";
        const std::string& where = std::string(c.Holds).rfind("changed: ", 0) == 0 ? changed : set.Files[0].Text;
        EXPECT_NE(where.find(c.Holds), std::string::npos) << c.What << ":\n" << set.Files[0].Text << changed;
    }
}

}  // namespace
