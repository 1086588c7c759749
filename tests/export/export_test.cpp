// shpexport's glTF read back with tinygltf and held against the viewer:
// a textured cube (positions, winding against the quads the viewer really
// draws, texture coordinates, colours and cut-out texels), a three-level
// chain of sub-objects placed where the viewer places them, the faces the
// viewer never draws, and the turn's samples against the viewer's own turn.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "display/framebuffer.h"
#include "render/render.h"
#include "tests/render/render_helpers.h"
#include "tools/shpexport/gltf.h"
#include "tools/shpexport/obj.h"
#include "tools/shpexport/scene.h"

using namespace shpexport;
using rendertest::AddPoint;
using rendertest::AddQuad;
using rendertest::AddSubObject;
using rendertest::AddTexture;
using scene::OwnedScene;
using scene::Vec3;

namespace {

// Palette entry i: red i, green 63 - i, blue i / 2 (0..63).
image::Palette TestPalette() {
    image::Palette p{};
    for (int i = 0; i < 256; ++i) {
        p[size_t(i) * 3] = uint8_t(i & 63);
        p[size_t(i) * 3 + 1] = uint8_t(63 - (i & 63));
        p[size_t(i) * 3 + 2] = uint8_t((i & 63) / 2);
    }
    return p;
}

uint8_t Shown(uint8_t v) { return uint8_t((v << 2) | (v >> 4)); }

tinygltf::Model ReadBack(const ExportScene& scene) {
    const std::string glb = GlbBytes(scene);
    tinygltf::TinyGLTF reader;
    tinygltf::Model model;
    std::string err, warn;
    EXPECT_TRUE(reader.LoadBinaryFromMemory(&model, &err, &warn, reinterpret_cast<const unsigned char*>(glb.data()),
                                            unsigned(glb.size())))
        << err;
    EXPECT_EQ(err, "");
    return model;
}

std::vector<float> Floats(const tinygltf::Model& m, int accessor) {
    const tinygltf::Accessor& a = m.accessors.at(size_t(accessor));
    EXPECT_EQ(a.componentType, TINYGLTF_COMPONENT_TYPE_FLOAT);
    const tinygltf::BufferView& v = m.bufferViews.at(size_t(a.bufferView));
    const size_t n = a.count * size_t(tinygltf::GetNumComponentsInType(uint32_t(a.type)));
    std::vector<float> out(n);
    std::memcpy(out.data(), m.buffers[size_t(v.buffer)].data.data() + v.byteOffset + a.byteOffset, n * 4);
    return out;
}

std::vector<uint32_t> Indices(const tinygltf::Model& m, int accessor) {
    const tinygltf::Accessor& a = m.accessors.at(size_t(accessor));
    const tinygltf::BufferView& v = m.bufferViews.at(size_t(a.bufferView));
    const unsigned char* p = m.buffers[size_t(v.buffer)].data.data() + v.byteOffset + a.byteOffset;
    std::vector<uint32_t> out;
    for (size_t i = 0; i < a.count; ++i) {
        if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
            uint16_t s;
            std::memcpy(&s, p + i * 2, 2);
            out.push_back(s);
        } else {
            uint32_t s;
            std::memcpy(&s, p + i * 4, 4);
            out.push_back(s);
        }
    }
    return out;
}

using V3 = std::array<double, 3>;
V3 Sub(V3 a, V3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 Cross(V3 a, V3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
double Dot(V3 a, V3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

V3 Turned(const std::vector<double>& q, V3 p) {
    if (q.empty()) return p;
    const Float3 r = Rotate(Quaternion{q[0], q[1], q[2], q[3]}, Float3{float(p[0]), float(p[1]), float(p[2])});
    return {r.X, r.Y, r.Z};
}

// p of node's mesh in world positions: each node from node up to the scene
// turns and then moves it.  turn, when given, replaces the rotation of the
// node named "shpview turn".
V3 World(const tinygltf::Model& m, int node, V3 p, const std::vector<double>* turn = nullptr) {
    std::map<int, int> parent;
    for (size_t i = 0; i < m.nodes.size(); ++i)
        for (int c : m.nodes[i].children) parent[c] = int(i);
    for (int n = node;; n = parent[n]) {
        const tinygltf::Node& nd = m.nodes[size_t(n)];
        p = Turned(turn && nd.name == "shpview turn" ? *turn : nd.rotation, p);
        if (!nd.translation.empty()) p = {p[0] + nd.translation[0], p[1] + nd.translation[1], p[2] + nd.translation[2]};
        if (!parent.count(n)) break;
    }
    return p;
}

int NodeNamed(const tinygltf::Model& m, const std::string& name) {
    for (size_t i = 0; i < m.nodes.size(); ++i)
        if (m.nodes[i].name == name) return int(i);
    ADD_FAILURE() << "no node " << name;
    return 0;
}

V3 Point(const std::vector<float>& positions, uint32_t i) {
    return {positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]};
}

V3 ExportAxes(const Vec3& p) { return {double(p.X), -double(p.Y), -double(p.Z)}; }

// The four corners of a square of half size h, wound as the viewer wants
// it (corners 0, 1, 2 clockwise with y downwards) as seen from -z.
std::array<Vec3, 4> FrontSquare(int16_t h, int16_t z) {
    return {Vec3{int16_t(-h), int16_t(-h), z}, Vec3{h, int16_t(-h), z}, Vec3{h, h, z}, Vec3{int16_t(-h), h, z}};
}

struct ExportTest : ::testing::Test {
    void SetUp() override { rendertest::PrepareRenderer(); }
    image::Palette Palette = TestPalette();
};

// A cube of six quads, each with a picture of its own colour (face k has
// colour 10 + k; a stripe of texel 0 across the bottom rows is cut out).
struct Cube {
    OwnedScene S;
    std::vector<scene::Face*> Faces;
    // names, when given, name the six pictures.
    explicit Cube(int16_t h = 20, const std::vector<std::string>& names = {}) {
        // The faces are the front square turned about y and x by quarter
        // turns: turns keep the outer side outside.
        const Vec3 turns[6] = {{0, 0, 0}, {0, 90, 0}, {0, 180, 0}, {0, 270, 0}, {90, 0, 0}, {270, 0, 0}};
        int id = 1;
        for (int k = 0; k < 6; ++k) {
            std::array<scene::Vertex*, 4> corners;
            for (int c = 0; c < 4; ++c) {
                Vec3 p = FrontSquare(h, int16_t(-h))[size_t(c)];
                render::RotatePoint(turns[k].X, turns[k].Y, 0, p.X, p.Y, p.Z, p.X, p.Y, p.Z);
                corners[size_t(c)] = AddPoint(S.Root, id++, p.X, p.Y, p.Z);
            }
            const uint8_t colour = uint8_t(10 + k);
            const std::string name = names.empty() ? "TEX\\FACE" + std::to_string(k) + ".PCX" : names[size_t(k)];
            scene::Texture* t = AddTexture(S.Root, name,
                                           [colour](int, int v) { return v >= 240 ? uint8_t(0) : colour; });
            Faces.push_back(AddQuad(S.Root, corners, {{{0, 0}, {255, 0}, {255, 255}, {0, 255}}}, t));
        }
        scene::BuildObjectArrays(S.Root);
    }
};

TEST_F(ExportTest, CubeRoundTripsWithTheViewersVisibleSideOutside) {
    Cube cube;
    ExportOptions opt;
    opt.Frame = 20;
    opt.Animation = false;
    const ExportScene scene = BuildExport(cube.S.Root, Palette, opt);
    // What the viewer draws of this pose: the colours in the frame.
    render::DrawObject(cube.S.Root);
    std::set<int> drawn;
    for (size_t i = 0; i < display::FrameBytes; ++i)
        if (display::FrameBuffer[i]) drawn.insert(display::FrameBuffer[i] - 10);
    ASSERT_EQ(drawn.size(), 3u) << "a cube seen from outside shows three faces";

    const tinygltf::Model m = ReadBack(scene);
    ASSERT_EQ(m.meshes.size(), 1u);
    ASSERT_EQ(m.meshes[0].primitives.size(), 6u);
    ASSERT_EQ(m.images.size(), 6u);
    const int root = NodeNamed(m, "SCENE");
    EXPECT_EQ(m.nodes[size_t(root)].mesh, 0);
    EXPECT_TRUE(m.nodes[size_t(root)].translation.empty());
    EXPECT_TRUE(m.nodes[size_t(root)].rotation.empty());
    for (const tinygltf::Sampler& s : m.samplers) {
        EXPECT_EQ(s.magFilter, TINYGLTF_TEXTURE_FILTER_NEAREST);
        EXPECT_EQ(s.minFilter, TINYGLTF_TEXTURE_FILTER_NEAREST);
    }
    std::set<int> facing;
    for (size_t k = 0; k < 6; ++k) {
        const tinygltf::Primitive& prim = m.meshes[0].primitives[k];
        EXPECT_EQ(prim.mode, TINYGLTF_MODE_TRIANGLES);
        const tinygltf::Material& mat = m.materials.at(size_t(prim.material));
        EXPECT_EQ(mat.alphaMode, "MASK");
        EXPECT_FALSE(mat.doubleSided);
        EXPECT_TRUE(mat.extensions.count("KHR_materials_unlit"));
        EXPECT_DOUBLE_EQ(mat.pbrMetallicRoughness.metallicFactor, 0.0);

        // Positions: the quad's corners in order, y and z negated.
        const std::vector<float> pos = Floats(m, prim.attributes.at("POSITION"));
        const std::vector<float> uv = Floats(m, prim.attributes.at("TEXCOORD_0"));
        ASSERT_EQ(pos.size(), 12u);
        const float texU[4] = {0, 255, 255, 0}, texV[4] = {0, 0, 255, 255};
        for (uint32_t c = 0; c < 4; ++c) {
            const V3 want = ExportAxes(cube.Faces[k]->Corners[c]->Model);
            EXPECT_EQ(Point(pos, c), want) << "face " << k << " corner " << c;
            EXPECT_FLOAT_EQ(uv[c * 2], texU[c] / 256) << "face " << k << " corner " << c;
            EXPECT_FLOAT_EQ(uv[c * 2 + 1], texV[c] / 256) << "face " << k << " corner " << c;
        }

        // Winding: both triangles turn their front outwards, and towards the
        // viewer (+Z) exactly for the faces the viewer drew.
        const std::vector<uint32_t> idx = Indices(m, prim.indices);
        ASSERT_EQ(idx.size(), 6u);
        int towards = 0;
        for (int t = 0; t < 2; ++t) {
            V3 a = Point(pos, idx[size_t(t) * 3]), b = Point(pos, idx[size_t(t) * 3 + 1]),
               c = Point(pos, idx[size_t(t) * 3 + 2]);
            EXPECT_GT(Dot(Cross(Sub(b, a), Sub(c, a)), a), 0) << "face " << k << " triangle " << t << " faces in";
            a = World(m, root, a), b = World(m, root, b), c = World(m, root, c);
            towards += Cross(Sub(b, a), Sub(c, a))[2] > 0;
        }
        EXPECT_NE(towards, 1) << "face " << k;
        if (towards == 2) facing.insert(int(k));

        // The picture: the face's colour as shown, texel 0 transparent.
        const tinygltf::Image& img =
            m.images.at(size_t(m.textures.at(size_t(mat.pbrMetallicRoughness.baseColorTexture.index)).source));
        ASSERT_EQ(img.width, 256);
        ASSERT_EQ(img.height, 256);
        ASSERT_EQ(img.component, 4);
        const uint8_t colour = uint8_t(10 + k);
        const unsigned char* top = &img.image[(10 * 256 + 7) * 4];
        EXPECT_EQ(top[0], Shown(Palette[colour * 3u]));
        EXPECT_EQ(top[1], Shown(Palette[colour * 3u + 1]));
        EXPECT_EQ(top[2], Shown(Palette[colour * 3u + 2]));
        EXPECT_EQ(top[3], 255);
        EXPECT_EQ(img.image[(250 * 256 + 7) * 4 + 3], 0) << "texel 0 is cut out";
    }
    EXPECT_EQ(facing, drawn);
    EXPECT_EQ(scene.UndrawnQuads, 0);
}

// The objects of a chain: a square of its own at each level, hung on a
// vertex of the level above with angles of its own.
struct Chain {
    OwnedScene S;
    scene::SceneObject* Levels[4] = {};
    Chain() {
        Levels[0] = &S.Root;
        const Vec3 angles[3] = {{0, 90, 0}, {30, 0, 15}, {0, 200, 45}};
        const Vec3 anchors[3] = {{140, -60, 25}, {0, 90, -130}, {72, 0, 37}};
        Fill(S.Root, 0);
        scene::Vertex* anchor = AddPoint(S.Root, 100, anchors[0].X, anchors[0].Y, anchors[0].Z);
        AddLevel(S.Root, anchor, 1, angles, anchors);
        scene::BuildObjectArrays(S.Root);
    }
    void Fill(scene::SceneObject& obj, int level) {
        std::array<scene::Vertex*, 4> corners;
        for (int c = 0; c < 4; ++c) {
            const Vec3 p = FrontSquare(int16_t(60 + 20 * level), int16_t(-9 * level))[size_t(c)];
            corners[size_t(c)] = AddPoint(obj, c + 1, p.X, p.Y, p.Z);
        }
        scene::Texture* t = AddTexture(obj, "T.PCX", [](int u, int) { return uint8_t(1 + u % 7); });
        AddQuad(obj, corners, {{{0, 0}, {63, 0}, {63, 63}, {0, 63}}}, t);
    }
    void AddLevel(scene::SceneObject& parent, scene::Vertex* anchor, int level, const Vec3* angles, const Vec3* anchors) {
        Levels[level] = AddSubObject(parent, anchor, angles[level - 1], [&](scene::SceneObject& obj) {
            Fill(obj, level);
            if (level < 3) {
                scene::Vertex* next = AddPoint(obj, 100, anchors[level].X, anchors[level].Y, anchors[level].Z);
                AddLevel(obj, next, level + 1, angles, anchors);
            }
        });
    }
};

// How far the viewer's rounding may move a point of a level of the chain:
// the view's turn and the level's own turns.
double Rounding(int level) { return 4.0 * (1 + level); }

// The viewer's world position of corner c of the quad of obj (after the
// frame's transformation), in export axes.
V3 ViewerCorner(const scene::SceneObject& obj, int c) { return ExportAxes(*obj.Faces.Head->Corners[c]->Work); }

// Scene sets name their pictures in bytes of any code page.  The glTF
// JSON must be UTF-8 (the writer refuses anything else), so the names read
// as code page 437 where they are not UTF-8; the pictures' files get names
// that any system takes, and their URIs are percent-encoded.
TEST_F(ExportTest, PictureNamesInAnyBytesGiveValidUtf8AndSafeFiles) {
    const struct {
        std::string Name, Json, File;
    } cases[] = {
        {"TEX\\CAF\xC9.PCX", "TEX\\CAF\xE2\x95\x94.PCX", "my café #1-CAF.png"},   // Latin-1
        {"TEX\\\x82T\x82.PCX", "TEX\\\xC3\xA9T\xC3\xA9.PCX", "my café #1-T.png"},  // code page 437
        {"TEX\\CAF\xC3(.PCX", "TEX\\CAF\xE2\x94\x9C(.PCX", "my café #1-CAF-2.png"},   // broken UTF-8
        {"TEX\\CAF\xC3\x89" + std::string(70, 'E') + ".PCX", "TEX\\CAF\xC3\x89" + std::string(70, 'E') + ".PCX",
         "my café #1-CAF" + std::string(61, 'E') + ".png"},   // UTF-8 stays; the file name is cut at 64
        {"A\\wall.pcx", "A\\wall.pcx", "my café #1-wall.png"},
        {"B\\WALL.PCX", "B\\WALL.PCX", "my café #1-WALL-2.png"},   // the same name where case is ignored
    };
    std::vector<std::string> names;
    for (const auto& c : cases) names.push_back(c.Name);
    Cube cube(20, names);
    const ExportScene scene = BuildExport(cube.S.Root, Palette, ExportOptions{});
    ASSERT_EQ(scene.Pictures.size(), std::size(cases));

    const std::string stem = "my café #1";
    const std::vector<std::string> files = PictureFileNames(scene, stem);
    tinygltf::Model separate;
    BuildGltfModel(scene, GltfForm::Separate, stem, separate);
    EXPECT_EQ(separate.buffers.at(0).uri, "my%20caf%C3%A9%20%231.bin");
    const tinygltf::Model binary = ReadBack(scene);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(files[i], cases[i].File);
        EXPECT_EQ(separate.images.at(i).name, cases[i].Json) << i;
        EXPECT_EQ(binary.images.at(i).name, cases[i].Json) << i;
        EXPECT_EQ(binary.materials.at(i).name, cases[i].Json) << i;
        std::string uri = "my%20caf%C3%A9%20%231-" + files[i].substr(stem.size() + 1);
        EXPECT_EQ(separate.images.at(i).uri, uri) << i;
    }
    // OBJ keeps its bytes; its material names are the pictures' file names.
    const std::string mtl = MtlText(scene, stem);
    EXPECT_NE(mtl.find("newmtl CAF-2\nKa"), std::string::npos) << mtl;
    EXPECT_NE(mtl.find("map_Kd my café #1-WALL-2.png\n"), std::string::npos) << mtl;
}

// Lit materials are the unlit ones without the extension: the same
// pictures, cut-out and sides, and nothing that names the extension.
TEST_F(ExportTest, LitMaterialsLeaveOnlyTheUnlitExtensionOut) {
    Cube cube;
    const ExportScene scene = BuildExport(cube.S.Root, Palette, ExportOptions{});
    tinygltf::Model unlit, lit;
    BuildGltfModel(scene, GltfForm::Binary, "", unlit, GltfMaterials::Unlit);
    BuildGltfModel(scene, GltfForm::Binary, "", lit, GltfMaterials::Lit);
    EXPECT_EQ(unlit.extensionsUsed, std::vector<std::string>{"KHR_materials_unlit"});
    EXPECT_TRUE(lit.extensionsUsed.empty());
    ASSERT_EQ(lit.materials.size(), 6u);
    ASSERT_EQ(unlit.materials.size(), 6u);
    for (size_t i = 0; i < lit.materials.size(); ++i) {
        const tinygltf::Material &l = lit.materials[i], &u = unlit.materials[i];
        EXPECT_TRUE(u.extensions.count("KHR_materials_unlit")) << i;
        EXPECT_TRUE(l.extensions.empty()) << i;
        EXPECT_EQ(l.alphaMode, u.alphaMode) << i;
        EXPECT_EQ(l.doubleSided, u.doubleSided) << i;
        EXPECT_EQ(l.pbrMetallicRoughness.baseColorTexture.index, u.pbrMetallicRoughness.baseColorTexture.index);
        EXPECT_EQ(l.pbrMetallicRoughness.baseColorFactor, u.pbrMetallicRoughness.baseColorFactor) << i;
        EXPECT_DOUBLE_EQ(l.pbrMetallicRoughness.metallicFactor, 0.0);
        EXPECT_DOUBLE_EQ(l.pbrMetallicRoughness.roughnessFactor, 1.0);
    }
    EXPECT_EQ(GlbBytes(scene, GltfMaterials::Lit).find("KHR_materials_unlit"), std::string::npos);
}

// What readers other than the viewer need to draw it right: a texture is
// masked only where it has texels to cut out, the OBJ's map_d names a mask
// of its own (whose name no picture takes), and the animation's name is
// none of the nodes'.
TEST_F(ExportTest, OutsideReadersCutOutOnlyWhatTheViewerLeavesOut) {
    OwnedScene s;
    const struct {
        const char* Name;
        bool Cut;
    } pictures[] = {{"TEX\\T.PCX", true}, {"TEX\\SOLID.PCX", false}, {"TEX\\T-MASK.PCX", true}};
    for (size_t k = 0; k < std::size(pictures); ++k) {
        std::array<scene::Vertex*, 4> corners;
        for (int c = 0; c < 4; ++c) {
            const Vec3 p = FrontSquare(10, int16_t(-5 * int(k)))[size_t(c)];
            corners[size_t(c)] = AddPoint(s.Root, int(k) * 4 + c + 1, p.X, p.Y, p.Z);
        }
        const bool cut = pictures[k].Cut;
        const uint8_t colour = uint8_t(20 + k);
        AddQuad(s.Root, corners, {{{0, 0}, {255, 0}, {255, 255}, {0, 255}}},
                AddTexture(s.Root, pictures[k].Name, [=](int u, int) { return cut && u < 9 ? uint8_t(0) : colour; }));
    }
    scene::BuildObjectArrays(s.Root);
    const ExportScene scene = BuildExport(s.Root, Palette, ExportOptions{});
    ASSERT_EQ(scene.Pictures.size(), 3u);

    const tinygltf::Model m = ReadBack(scene);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(m.materials.at(k).alphaMode, pictures[k].Cut ? "MASK" : "OPAQUE") << pictures[k].Name;
    ASSERT_EQ(m.animations.size(), 1u);
    for (const tinygltf::Node& n : m.nodes) EXPECT_NE(n.name, m.animations[0].name);

    const std::vector<std::string> masks = MaskFileNames(scene, "out");
    EXPECT_EQ(masks, (std::vector<std::string>{"out-T-mask-2.png", "", "out-T-MASK-mask.png"}));
    const std::string mtl = MtlText(scene, "out");
    EXPECT_NE(mtl.find("map_Kd out-T.png\nmap_d out-T-mask-2.png\n"), std::string::npos) << mtl;
    EXPECT_NE(mtl.find("map_Kd out-SOLID.png\n\n"), std::string::npos) << mtl;
    EXPECT_NE(mtl.find("map_Kd out-T-MASK.png\nmap_d out-T-MASK-mask.png\n"), std::string::npos) << mtl;
    // The mask: white and opaque where the texture shows, black and
    // transparent where it is cut out.
    const std::vector<uint8_t> mask = MaskPicture(scene.Pictures[0]);
    EXPECT_EQ(std::vector<uint8_t>(mask.begin(), mask.begin() + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(mask.begin() + 9 * 4, mask.begin() + 10 * 4), (std::vector<uint8_t>{255, 255, 255, 255}));
}

TEST_F(ExportTest, AThreeLevelChainHangsWhereTheViewerHangsIt) {
    Chain chain;
    ExportOptions opt;
    opt.Frame = 7;
    opt.Animation = false;
    const ExportScene scene = BuildExport(chain.S.Root, Palette, opt);
    const tinygltf::Model m = ReadBack(scene);

    // tilt -> turn -> SCENE -> SCENE.#1 -> SCENE.#1.#1 -> SCENE.#1.#1.#1
    const char* names[4] = {"SCENE", "SCENE.#1", "SCENE.#1.#1", "SCENE.#1.#1.#1"};
    ASSERT_EQ(m.scenes.at(0).nodes, std::vector<int>{NodeNamed(m, "shpview tilt")});
    EXPECT_EQ(m.nodes[size_t(NodeNamed(m, "shpview tilt"))].children,
              std::vector<int>{NodeNamed(m, "shpview turn")});
    EXPECT_EQ(m.nodes[size_t(NodeNamed(m, "shpview turn"))].children, std::vector<int>{NodeNamed(m, "SCENE")});
    for (int level = 0; level < 3; ++level)
        EXPECT_EQ(m.nodes[size_t(NodeNamed(m, names[level]))].children,
                  std::vector<int>{NodeNamed(m, names[level + 1])});
    EXPECT_TRUE(m.nodes[size_t(NodeNamed(m, names[3]))].children.empty());

    // Each level's corners land where the viewer puts them, within the
    // viewer's fixed-point rounding: every product of a turn rounds down,
    // which moves a point by less than 4 units per turn on its way.
    for (int level = 0; level < 4; ++level) {
        const int node = NodeNamed(m, names[level]);
        const tinygltf::Primitive& prim = m.meshes.at(size_t(m.nodes[size_t(node)].mesh)).primitives.at(0);
        const std::vector<float> pos = Floats(m, prim.attributes.at("POSITION"));
        for (int c = 0; c < 4; ++c) {
            const V3 got = World(m, node, Point(pos, uint32_t(c))), want = ViewerCorner(*chain.Levels[level], c);
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(got[size_t(axis)], want[size_t(axis)], Rounding(level))
                    << names[level] << " corner " << c << " axis " << axis;
        }
    }
}

TEST_F(ExportTest, SubObjectsOfTheSameContentShareOneMesh) {
    OwnedScene s;
    const auto fill = [](scene::SceneObject& obj) {
        std::array<scene::Vertex*, 4> corners;
        for (int c = 0; c < 4; ++c) {
            const Vec3 p = FrontSquare(5, 0)[size_t(c)];
            corners[size_t(c)] = AddPoint(obj, c + 1, p.X, p.Y, p.Z);
        }
        // Each object loads the picture for itself; the pixels are the same.
        AddQuad(obj, corners, {{{0, 0}, {9, 0}, {9, 9}, {0, 9}}}, AddTexture(obj, "TREE.PCX", [](int, int) {
                    return uint8_t(3);
                }));
    };
    fill(s.Root);
    for (int k = 0; k < 3; ++k)
        AddSubObject(s.Root, AddPoint(s.Root, 10 + k, int16_t(30 * k), 0, 0), Vec3{0, int16_t(40 * k), 0}, fill);
    scene::BuildObjectArrays(s.Root);
    const ExportScene scene = BuildExport(s.Root, Palette, ExportOptions{});
    EXPECT_EQ(scene.Meshes.size(), 1u);
    EXPECT_EQ(scene.Pictures.size(), 1u);
    EXPECT_EQ(scene.Nodes.size(), 3u + 3);   // tilt, turn, root and the three
    for (const Node& n : scene.Nodes) {
        if (n.Name.rfind("SCENE", 0) == 0) {
            EXPECT_EQ(n.Mesh, 0) << n.Name;
        }
    }
    EXPECT_EQ(scene.TriangleCount, 8);
}

TEST_F(ExportTest, WhatTheViewerNeverDrawsIsLeftOutAndCounted) {
    OwnedScene s;
    scene::SceneObject& root = s.Root;
    scene::Vertex* p[4];
    for (int c = 0; c < 4; ++c) {
        const Vec3 q = FrontSquare(10, 0)[size_t(c)];
        p[c] = AddPoint(root, c + 1, q.X, q.Y, q.Z);
    }
    scene::Texture* t = AddTexture(root, "T.PCX", [](int, int) { return uint8_t(5); });
    const std::array<scene::TexCoord, 4> tex{{{0, 0}, {9, 0}, {9, 9}, {0, 9}}};
    AddQuad(root, {p[0], p[1], p[2], p[3]}, tex, t);            // drawn
    AddQuad(root, {p[0], p[1], nullptr, p[3]}, tex, t);         // a corner names no vertex
    AddQuad(root, {p[0], p[1], p[2], p[3]}, tex, nullptr);      // its texture file does not exist
    AddQuad(root, {p[0], p[1], p[2], p[0]}, tex, t);            // a triangle: one triangle only
    AddQuad(root, {p[0], p[1], p[0], p[1]}, tex, t);            // no area at all
    const auto square = [&](scene::SceneObject& obj) {
        scene::Vertex* a = AddPoint(obj, 1, 0, 0, 0);
        scene::Vertex* b = AddPoint(obj, 2, 4, 0, 0);
        scene::Vertex* c = AddPoint(obj, 3, 4, 4, 0);
        AddQuad(obj, {a, b, c, AddPoint(obj, 4, 0, 4, 0)}, tex, AddTexture(obj, "T.PCX", [](int, int) {
                    return uint8_t(5);
                }));
    };
    AddSubObject(root, nullptr, Vec3{0, 0, 0}, square);          // its anchor names no vertex
    AddSubObject(root, p[2], Vec3{0, 0, 0}, square);             // taken over by the next one
    AddSubObject(root, p[2], Vec3{0, 45, 0}, square);            // drawn
    scene::BuildObjectArrays(root);

    const ExportScene scene = BuildExport(root, Palette, ExportOptions{});
    EXPECT_EQ(scene.UndrawnQuads, 2);
    EXPECT_EQ(scene.UndrawnSubObjects, 2);
    EXPECT_EQ(scene.TriangleCount, 2 + 1 + 2);
    ASSERT_EQ(scene.Nodes.size(), 4u);
    EXPECT_EQ(scene.Nodes[3].Name, "SCENE.#3");
    EXPECT_EQ(scene.World.size(), 3u);
    const std::string obj = ObjText(scene, "out");
    size_t faces = 0;
    for (size_t at = obj.find("\nf "); at != std::string::npos; at = obj.find("\nf ", at + 1)) ++faces;
    EXPECT_EQ(faces, 5u);
}

TEST_F(ExportTest, TheTurnsSamplesFollowTheViewersTurn) {
    constexpr uint32_t Start = 65530;   // the frame counter wraps within the turn
    Chain chain;
    ExportOptions opt;
    opt.Frame = Start;
    const ExportScene scene = BuildExport(chain.S.Root, Palette, opt);
    const tinygltf::Model m = ReadBack(scene);
    ASSERT_EQ(m.animations.size(), 1u);
    const tinygltf::Animation& anim = m.animations[0];
    ASSERT_EQ(anim.channels.size(), 1u);
    EXPECT_EQ(anim.channels[0].target_node, NodeNamed(m, "shpview turn"));
    EXPECT_EQ(anim.channels[0].target_path, "rotation");
    const tinygltf::AnimationSampler& sampler = anim.samplers.at(size_t(anim.channels[0].sampler));
    EXPECT_EQ(sampler.interpolation, "LINEAR");
    const std::vector<float> times = Floats(m, sampler.input), rotations = Floats(m, sampler.output);
    ASSERT_EQ(times.size(), 361u);
    ASSERT_EQ(rotations.size(), 361u * 4);
    EXPECT_FLOAT_EQ(times[90], 90.0f / 70.0f);
    EXPECT_FLOAT_EQ(times[360], 360.0f / 70.0f);

    // Samples 0 and 90 against the viewer's frames Start and Start + 90 of
    // the same vertices (the frame counter is 16 bits: Start + 90 turns by
    // 84 degrees).
    for (int k : {0, 90}) {
        const std::vector<double> turn(rotations.begin() + k * 4, rotations.begin() + k * 4 + 4);
        render::TransformObject(chain.S.Root);
        render::RotateObject(chain.S.Root, 30, int16_t(uint16_t(Start + uint32_t(k))), 0);
        for (int level = 0; level < 4; ++level) {
            const char* names[4] = {"SCENE", "SCENE.#1", "SCENE.#1.#1", "SCENE.#1.#1.#1"};
            const int node = NodeNamed(m, names[level]);
            const tinygltf::Primitive& prim = m.meshes.at(size_t(m.nodes[size_t(node)].mesh)).primitives.at(0);
            const std::vector<float> pos = Floats(m, prim.attributes.at("POSITION"));
            for (int c = 0; c < 4; ++c) {
                const V3 got = World(m, node, Point(pos, uint32_t(c)), &turn);
                const V3 want = ViewerCorner(*chain.Levels[level], c);
                for (int axis = 0; axis < 3; ++axis)
                    EXPECT_NEAR(got[size_t(axis)], want[size_t(axis)], Rounding(level))
                        << "sample " << k << " " << names[level] << " corner " << c << " axis " << axis;
            }
        }
    }
}

}  // namespace
