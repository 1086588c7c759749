// A scene that shpexport wrote comes back from shpimport with the same
// frames, byte for byte; edited elsewhere, with the moved points in its
// scene files, or as any other model when more than positions changed.
#include <gtest/gtest.h>

#include <tiny_gltf.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scene_files.h"
#include "tests/support/temp_dir.h"
#include "tools/roundtrip/gltf_space.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Frames 0..2 and 200 of dir as shprender --raw writes them, with the palette.
std::vector<std::string> Frames(const std::string& dir) {
    std::vector<std::string> frames;
    // Two runs, each followed by its palette, give six entries: 0 to 2 are the first frames, 3
    // their palette, 4 is frame 200 and 5 the palette again. A failure message that says "frame 4"
    // therefore means frame 200.
    for (const auto& [start, count] : {std::pair{0, 3}, std::pair{200, 1}}) {
        // A folder for each run, declared inside the loop: its files have to be read before the
        // pass ends.
        TempDir out;
        ProgramResult r = RunTool("shprender", {"--raw", "--out", out.Path, "--start", std::to_string(start), "--frames",
                                                std::to_string(count), dir});
        EXPECT_EQ(r.ExitCode, 0) << dir << ": " << r.Stderr;
        for (int k = start; k < start + count; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%05d.raw", k);
            frames.push_back(ReadFile(out.Path + name));
        }
        frames.push_back(ReadFile(out.Path + "/palette.raw"));
    }
    return frames;
}

// Exports scene to a model file, imports that into a fresh folder and compares what shprender
// draws of both. An ASSERT here ends this helper and not the test that called it, so the scenes
// after a failed one still get their turn.
void ExpectRoundTrip(const std::string& scene, const std::string& what, const std::string& ending = ".glb") {
    TempDir work;
    ProgramResult e = RunTool("shpexport", {scene, work.Path + "/model" + ending});
    ASSERT_EQ(e.ExitCode, 0) << what << ": " << e.Stderr;
    ProgramResult i = RunTool("shpimport", {work.Path + "/model" + ending, work.Path + "/back"});
    ASSERT_EQ(i.ExitCode, 0) << what << ": " << i.Stderr;
    // Equal frames alone would not show which way the importer took. This line of its summary
    // proves that it put the carried scene set back instead of building a scene from the
    // triangles.
    EXPECT_NE(i.Stderr.find("the scene set shpexport wrote it from"), std::string::npos) << what << ": " << i.Stderr;
    const std::vector<std::string> before = Frames(scene), after = Frames(work.Path + "/back");
    // Fatal, because the loop below indexes both lists by the same k.
    ASSERT_EQ(before.size(), after.size());
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(before[k].size(), after[k].size()) << what << " frame " << k;
        // Compared inside EXPECT_TRUE so that a difference does not print two whole binary frames,
        // as EXPECT_EQ would.
        EXPECT_TRUE(before[k] == after[k]) << what << ": frame " << k << " differs";
    }
}

TEST(RoundTrip, GoldenFixturesAndTheDemoComeBackFrameForFrame) {
    ExpectRoundTrip(std::string(SHP_FIXTURES) + "/render/castle", "castle");
    ExpectRoundTrip(std::string(SHP_FIXTURES) + "/render/faults", "faults");
    // The castle goes through a second time as .gltf, where the model is JSON text with its data
    // beside it and not one binary file.
    ExpectRoundTrip(std::string(SHP_FIXTURES) + "/render/castle", "castle as .gltf", ".gltf");
    ExpectRoundTrip(SHP_DEMO_DIR, "demo");
}

TEST(RoundTrip, OddScenesComeBackFrameForFrame) {
    // Points 1 to 4, a square of 18 by 18 units at z = 0. Files that start with it number their
    // own points from 5, and a face listing 4 3 2 1 is the same square seen from behind.
    const std::string square = "point 1 (-9, -9, 0)\npoint 2 (9, -9, 0)\npoint 3 (9, 9, 0)\npoint 4 (-9, 9, 0)\n";
    const struct {
        std::string Name;
        // Names here are paths on disk, with forward slashes; names inside the texts are what the
        // scene says. In a literal, two backslashes put one into the file and four put two. A \x
        // escape runs on to the first character that is no hex digit, so a name with A to F right
        // after one would need its literal split.
        std::vector<std::pair<std::string, std::string>> Files;  // besides GRAPHICS/HOUSE.PCX
    } cases[] = {
        {"sub-objects four deep",
         {{"SCENE.SHP", "#object\n" + square + "point 5 (0, -20, 0)\nface 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"T.PCX\"\n"
                        "subobj 5 (0, 30, 0) \"A.SHP\"\n#end\n"},
          {"A.SHP", "#object\n" + square + "point 5 (0, -20, 0)\nface 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"T.PCX\"\nsubobj 5 (10, 0, 0) \"B.SHP\"\n#end\n"},
          {"B.SHP", "#object\n" + square + "point 5 (0, -20, 0)\nface 4 (0,0) 3 (255,0) 2 (255,255) 1 (0,255) \"T.PCX\"\nsubobj 5 (0, 0, 20) \"C.SHP\"\n#end\n"},
          {"C.SHP", "#object\n" + square + "point 5 (5, 5, 5)\nface 1 (0,0) 2 (9,0) 3 (9,9) 4 (0,9) \"T.PCX\"\nsubobj 5 (0, 45, 0) \"D.SHP\"\n#end\n"},
          {"D.SHP", "#object\n" + square + "face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"T.PCX\"\n#end\n"},
          {"T.PCX", PictureFile(16, 16, 90)}}},
        {"pixel cylinders of every mode",
         {{"SCENE.SHP", "#object\n" + square + "face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"T.PCX\"\n"
                        "pixelcyl random (0, 0, 0) (0, 0, 0) 10 29 0 200 (30, 20, 0) (5, -20, 0) (50, 30, 200) (0,0,0)\n"
                        "pixelcyl r4 (0, 0, 0) (90, 0, 0) 30 41 0 201 (30, 20, 0) (5, -20, 0) (0, 0, 100) (0,0,0)\n"
                        "pixelcyl h3l5 (5, 0, 0) (0, 0, 45) 50 64 0 202 (30, 20, 90) (5, -20, 10) (10, 50, 0) (0,0,0)\n"
                        "pixelcyl r2h2l3 (0, -10, 0) (0, 0, 0) 70 81 0 203 (20, 10, 0) (20, 10, 0) (-30, -10, -300) (0,0,0)\n"
                        "#end\n"},
          {"T.PCX", PictureFile(256, 256, 40)}}},
        {"DOS names: backslashes, letter case",
         {{"SCENE.SHP", "#object\n" + square + "point 5 (0, 0, 0)\n"
                        "face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"GRAPH\\\\WAND.PCX\"\n"
                        "face 4 (0,0) 3 (255,0) 2 (255,255) 1 (0,255) \"graph\\\\wand.pcx\"\n"
                        "subobj 5 (0, 0, 0) \"SUB\\\\KORPER.SHP\"\n#end\n"},
          {"GRAPH/WAND.PCX", PictureFile(320, 200, 120)},
          {"SUB/KORPER.SHP", "#object\npoint 1 (0,0,0)\npoint 2 (0,-15,0)\npoint 3 (15,-15,0)\n"
                                "face 1 (0,0) 2 (0,255) 3 (255,255) 3 (255,0) \"GRAPH\\\\WAND.PCX\"\n#end\n"}}},
        {"names that are not UTF-8",
         {{"SCENE.SHP", "#object\n" + square + "point 5 (0, 0, 0)\n"
                        "face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"M\xC4RZ\\\\W\xE4ND.PCX\"\n"
                        "subobj 5 (0, 90, 0) \"K\xF6RPER.SHP\"\n#end\n"},
          {"M\xC4RZ/W\xE4ND.PCX", PictureFile(64, 64, 7)},
          {"K\xF6RPER.SHP", "#object\n" + square + "face 4 (0,0) 3 (255,0) 2 (255,255) 1 (0,255) \"M\xC4RZ\\\\W\xE4ND.PCX\"\n#end\n"}}},
        {"particles alone",
         {{"SCENE.SHP", "#object\npixelcyl r3 (0, 0, 0) (0, 0, 0) 1 30 0 9 (30, 20, 0) (5, -20, 0) (50, 30, 200) (0,0,0)\n#end\n"}}},
        // Every way of naming a file inside the folder that the viewer
        // opens: "." parts, ".." parts that come back (also through a
        // folder that holds nothing carried, and in another letter case),
        // doubled and trailing separators.
        {"names with . and .. parts and separators to spare",
         {{"SCENE.SHP", "#object\n" + square + "point 5 (0, 0, 0)\npoint 6 (0, -20, 0)\npoint 7 (0, 20, 0)\n"
                        "face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \".\\TEX\\A.PCX\"\n"
                        "face 4 (0,0) 3 (255,0) 2 (255,255) 1 (0,255) \"TEX\\..\\TEX\\B.PCX\"\n"
                        "face 1 (0,0) 2 (9,0) 3 (9,9) 4 (0,9) \"TEX\\C.PCX\\\"\n"
                        "face 4 (0,0) 3 (9,0) 2 (9,9) 1 (0,9) \"EMPTY\\..\\D.PCX\"\n"
                        "face 2 (0,0) 3 (9,0) 4 (9,9) 1 (0,9) \"tex\\.\\..\\TEX\\\\E.PCX\"\n"
                        "subobj 5 (0, 0, 0) \"SUB\\.\\K.SHP\\\"\n"
                        "subobj 6 (0, 90, 0) \".\\SUB\\..\\SUB\\\\L.SHP\"\n"
                        "subobj 7 (90, 0, 0) \"EMPTY\\..\\M.SHP\"\n#end\n"},
          {"TEX/A.PCX", PictureFile(16, 16, 11)},
          {"TEX/B.PCX", PictureFile(16, 16, 22)},
          {"TEX/C.PCX", PictureFile(16, 16, 33)},
          {"TEX/E.PCX", PictureFile(16, 16, 44)},
          {"D.PCX", PictureFile(16, 16, 55)},
          {"EMPTY/UNUSED.TXT", "not a file the scene names"},
          {"SUB/K.SHP", "#object\n" + square + "face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"SUB\\..\\TEX\\A.PCX\"\n#end\n"},
          {"SUB/L.SHP", "#object\n" + square + "face 4 (0,0) 3 (255,0) 2 (255,255) 1 (0,255) \".\\D.PCX\"\n#end\n"},
          {"M.SHP", "#object\n" + square + "face 4 (0,0) 3 (99,0) 2 (99,99) 1 (0,99) \"TEX\\\\E.PCX\"\n#end\n"}}},
        {"textures of odd sizes",
         {{"SCENE.SHP", "#object\n" + square + "point 5 (0, -9, 9)\npoint 6 (0, 9, 9)\n"
                        "face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"ODD1.PCX\"\n"
                        "face 2 (0,0) 5 (200,0) 6 (200,200) 3 (0,200) \"ODD2.PCX\"\n"
                        "face 4 (3,3) 3 (250,3) 2 (250,250) 1 (3,250) \"ODD3.PCX\"\n#end\n"},
          {"ODD1.PCX", PictureFile(1, 1, 33)},
          {"ODD2.PCX", PictureFile(321, 7, 66)},
          {"ODD3.PCX", PictureFile(257, 256, 99)}}},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so that a file left by one scene cannot satisfy a name in
        // the next.
        TempDir dir;
        dir.Write("GRAPHICS/HOUSE.PCX", PictureFile(1, 1, 1));
        for (const auto& [name, bytes] : c.Files) dir.Write(name, bytes);
        ExpectRoundTrip(dir.Path, c.Name);
    }
}

// A carried set whose names lead out of the folder is refused with the
// first such name; --foreign imports the geometry all the same.
TEST(RoundTrip, CarriedNamesThatLeadOutAreAnErrorUnlessForeignIsAsked) {
    TempDir dir;
    dir.Write("GRAPHICS/HOUSE.PCX", PictureFile(1, 1, 1));
    dir.Write("T.PCX", PictureFile(8, 8, 3));
    dir.Write("SCENE.SHP", "#object\npoint 1 (-9, -9, 0)\npoint 2 (9, -9, 0)\npoint 3 (9, 9, 0)\npoint 4 (-9, 9, 0)\n"
                           "face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"T.PCX\"\n#end\n");
    TempDir work;
    // Written as .gltf because its JSON is plain text, in which a carried name can be exchanged by
    // a string replacement.
    ASSERT_EQ(RunTool("shpexport", {dir.Path, work.Path + "/m.gltf"}).ExitCode, 0);
    const std::string json = ReadFile(work.Path + "/m.gltf");
    const std::string name = "\"VC5QQ1g=\"";   // base64 of T.PCX
    // Fatal, since the replacement below would throw at position npos if the name were not there.
    ASSERT_NE(json.find(name), std::string::npos);
    // Three ways out of the folder: a leading "..", an absolute path, and a path that first goes
    // down. A/../../T.PCX enters A, comes back with the first ".." and leaves the folder with the
    // second.
    const struct {
        const char* Base64;
        const char* Shown;
    } cases[] = {{"Li4vVC5QQ1g=", "../T.PCX"}, {"L1QuUENY", "/T.PCX"}, {"QS8uLi8uLi9ULlBDWA==", "A/../../T.PCX"}};
    for (const auto& c : cases) {
        // Each case starts from the untouched export, so just one bad name is in the file at a
        // time.
        std::string edited = json;
        edited.replace(edited.find(name), name.size(), std::string("\"") + c.Base64 + "\"");
        const std::string in = work.Write("bad.gltf", edited);
        // The --foreign run of the case before left a scene here; it has to go, or the check that
        // a refused import writes nothing would find that one.
        fs::remove_all(work.Path + "/back");
        ProgramResult r = RunTool("shpimport", {in, work.Path + "/back"});
        EXPECT_EQ(r.ExitCode, 1) << c.Shown << ": " << r.Stderr;
        EXPECT_NE(r.Stderr.find(std::string("the name ") + c.Shown + " leads out of the scene's folder"), std::string::npos)
            << r.Stderr;
        EXPECT_FALSE(fs::exists(work.Path + "/back")) << c.Shown;
        // The same edited file again: the bad name matters for the carried set, not for the
        // triangles, so this import has to succeed.
        r = RunTool("shpimport", {"--foreign", in, work.Path + "/back"});
        EXPECT_EQ(r.ExitCode, 0) << c.Shown << ": " << r.Stderr;
        EXPECT_TRUE(fs::exists(work.Path + "/back/SCENE.SHP")) << c.Shown;
    }
}

// The importer cannot put back a file outside the scene's folder: such a
// scene is exported without its scene set, and said so.
TEST(RoundTrip, ASceneNamingFilesOutsideItsFolderIsExportedWithoutItsSceneSet) {
    TempDir dir;
    // OUT.PCX lies beside the folder "in" that is exported, so ..\OUT.PCX leads to a file that
    // exists. What is tested is where it lies, not that it cannot be found.
    dir.Write("OUT.PCX", PictureFile(8, 8, 3));
    dir.Write("in/GRAPHICS/HOUSE.PCX", PictureFile(1, 1, 1));
    dir.Write("in/T.PCX", PictureFile(8, 8, 5));
    dir.Write("in/SCENE.SHP", "#object\npoint 1 (-9, -9, 0)\npoint 2 (9, -9, 0)\npoint 3 (9, 9, 0)\npoint 4 (-9, 9, 0)\n"
                              "face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"T.PCX\"\n"
                              "face 4 (0,0) 3 (255,0) 2 (255,255) 1 (0,255) \"..\\OUT.PCX\"\n#end\n");
    TempDir work;
    ProgramResult e = RunTool("shpexport", {dir.Path + "/in", work.Path + "/m.glb"});
    ASSERT_EQ(e.ExitCode, 0) << e.Stderr;
    EXPECT_NE(e.Stderr.find("the scene names ..\\OUT.PCX, outside its folder"), std::string::npos) << e.Stderr;
    // The JSON part of a .glb is stored as plain text, so a search through the whole binary file
    // finds the key if the set was carried.
    EXPECT_EQ(ReadFile(work.Path + "/m.glb").find("\"files\""), std::string::npos);
    ProgramResult i = RunTool("shpimport", {work.Path + "/m.glb", work.Path + "/back"});
    ASSERT_EQ(i.ExitCode, 0) << i.Stderr;
    // With no set in the model the importer must build the scene from its geometry and not speak
    // of a scene set at all.
    EXPECT_EQ(i.Stderr.find("scene set"), std::string::npos) << i.Stderr;
    EXPECT_EQ(RunTool("shpcheck", {work.Path + "/back"}).ExitCode, 0);
}

// Another program's re-export of an edited export: it reads the .gltf,
// lets edit change the meshes' triangles (decoded, one list per triangle
// primitive) and the nodes, and writes it again as Blender does: the
// extras kept, every primitive's vertices shared where position and
// texture position agree, every triangle begun at its second corner.
struct Triangles {
    // P and UV run in parallel, entry c of both being the same corner, and corners 3k to 3k + 2
    // form triangle k. An edit that adds or removes corners must do so in both, by threes.
    std::vector<std::array<float, 3>> P;   // three corners a triangle
    std::vector<std::array<float, 2>> UV;
};
using Edit = std::function<void(tinygltf::Model&, std::vector<std::vector<Triangles>>&)>;

// Takes the first node of that name. If there is none the test is marked as failed and 0 returned,
// so that callers can go on indexing m.nodes with the result.
int NodeNamed(const tinygltf::Model& m, const std::string& name) {
    for (size_t i = 0; i < m.nodes.size(); ++i)
        if (m.nodes[i].name == name) return int(i);
    ADD_FAILURE() << "no node " << name;
    return 0;
}

// Passes the picture's name through as its URI and writes no picture. The re-exported model must
// therefore lie where that name still leads to the picture of the first export.
bool KeepUri(const std::string*, const std::string* file, const tinygltf::Image*, bool, std::string* uri, void*) {
    *uri = *file;
    return true;
}

// Stores the picture's bytes as they were read, without decoding them; as_is tells tinygltf that
// image holds the encoded file and not pixels.
bool KeepBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int, const unsigned char* bytes,
               int size, void*) {
    image->image.assign(bytes, bytes + size);
    image->as_is = true;
    return true;
}

// Decodes the triangles into plain lists, hands model and lists to edit, then encodes the lists as
// new accessors and writes the model. Each triangle primitive must have indices, POSITION and
// TEXCOORD_0; at() throws where an attribute is not there. It returns void because ASSERT needs
// that, so a caller does not learn of a failure from a return value.
void ReExport(const std::string& in, const std::string& out, const Edit& edit) {
    tinygltf::TinyGLTF io;
    io.SetImageLoader(KeepBytes, nullptr);
    io.SetImageWriter(KeepUri, nullptr);
    tinygltf::Model m;
    std::string err, warn;
    ASSERT_TRUE(io.LoadASCIIFromFile(&m, &err, &warn, in)) << err;
    std::vector<std::vector<Triangles>> meshes(m.meshes.size());
    std::string error;
    for (size_t k = 0; k < m.meshes.size(); ++k)
        for (const tinygltf::Primitive& p : m.meshes[k].primitives) {
            // The entry comes before the mode is looked at, so that primitives of another mode get
            // an empty one and meshes[k][j] stays the partner of primitive j of mesh k.
            meshes[k].emplace_back();
            if (p.mode != TINYGLTF_MODE_TRIANGLES) continue;
            std::vector<double> pos, uv, idx;
            ASSERT_TRUE(roundtrip::ReadAccessor(m, p.attributes.at("POSITION"), 3, pos, error)) << error;
            ASSERT_TRUE(roundtrip::ReadAccessor(m, p.attributes.at("TEXCOORD_0"), 2, uv, error)) << error;
            ASSERT_TRUE(roundtrip::ReadAccessor(m, p.indices, 1, idx, error)) << error;
            // Indices are resolved here: a vertex that six triangles share becomes six separate
            // corners, and an edit can move one of them without the others.
            for (double i : idx) {
                const size_t v = size_t(i);
                meshes[k].back().P.push_back({float(pos[v * 3]), float(pos[v * 3 + 1]), float(pos[v * 3 + 2])});
                meshes[k].back().UV.push_back({float(uv[v * 2]), float(uv[v * 2 + 1])});
            }
        }
    // An edit may append meshes, but then to both lists, since the loop below runs over m.meshes
    // and uses the same k in meshes.
    edit(m, meshes);
    std::vector<unsigned char>& data = m.buffers.at(0).data;
    // Appends bytes to buffer 0 and returns the index of a new accessor for them. Nothing old is
    // moved or removed, so accessors of primitives that are not rewritten keep pointing at their
    // data. The padding comes first because glTF wants the offset of 4-byte components to be a
    // multiple of 4: at 10 bytes, two zeros are added and the data starts at 12.
    const auto add = [&](const void* bytes, size_t size, int component, size_t count, int type) {
        while (data.size() % 4) data.push_back(0);
        m.bufferViews.push_back(tinygltf::BufferView{});
        m.bufferViews.back().buffer = 0;
        // Taken after the padding and before the bytes go in; in any other order the view would
        // begin at the wrong place.
        m.bufferViews.back().byteOffset = data.size();
        m.bufferViews.back().byteLength = size;
        data.insert(data.end(), static_cast<const unsigned char*>(bytes), static_cast<const unsigned char*>(bytes) + size);
        m.accessors.push_back(tinygltf::Accessor{});
        m.accessors.back().bufferView = int(m.bufferViews.size() - 1);
        m.accessors.back().componentType = component;
        m.accessors.back().count = count;
        m.accessors.back().type = type;
        return int(m.accessors.size() - 1);
    };
    for (size_t k = 0; k < m.meshes.size(); ++k)
        for (size_t j = 0; j < m.meshes[k].primitives.size(); ++j) {
            tinygltf::Primitive& p = m.meshes[k].primitives[j];
            if (p.mode != TINYGLTF_MODE_TRIANGLES) continue;
            const Triangles& t = meshes[k][j];
            // Vertices are joined where all five floats are equal. Corners that an edit moved
            // apart by the least amount become vertices of their own.
            std::map<std::pair<std::array<float, 3>, std::array<float, 2>>, uint32_t> shared;
            std::vector<float> pos, uv;
            std::vector<uint32_t> idx;
            for (size_t c = 0; c < t.P.size(); ++c) {
                // The next corner in the same triangle, going round: for c = 3, 4, 5 this gives 4,
                // 5, 3. The triangle starts elsewhere but keeps its winding, so the importer
                // cannot rely on the first corner being the one that shpexport wrote.
                const size_t from = c - c % 3 + (c + 1) % 3;
                const auto key = std::make_pair(t.P[from], t.UV[from]);
                auto it = shared.find(key);
                if (it == shared.end()) {
                    // The new vertex gets the number of vertices so far, so this must happen
                    // before its position is appended: with six floats in pos its index is 2.
                    it = shared.emplace(key, uint32_t(pos.size() / 3)).first;
                    pos.insert(pos.end(), t.P[from].begin(), t.P[from].end());
                    uv.insert(uv.end(), t.UV[from].begin(), t.UV[from].end());
                }
                idx.push_back(it->second);
            }
            // Just these accessors are exchanged; material and extras stay on the primitive. The
            // reference p stays valid, as add grows the buffer, the views and the accessors but
            // not the primitives.
            p.attributes["POSITION"] = add(pos.data(), pos.size() * 4, TINYGLTF_COMPONENT_TYPE_FLOAT, pos.size() / 3, TINYGLTF_TYPE_VEC3);
            p.attributes["TEXCOORD_0"] = add(uv.data(), uv.size() * 4, TINYGLTF_COMPONENT_TYPE_FLOAT, uv.size() / 2, TINYGLTF_TYPE_VEC2);
            p.indices = add(idx.data(), idx.size() * 4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, idx.size(), TINYGLTF_TYPE_SCALAR);
        }
    // The data file is named after the new model. Under its old name it would overwrite that of
    // the first export, which is read again for the next case.
    m.buffers[0].uri = fs::path(out).stem().string() + ".bin";
    // The flags in order: pictures not embedded, buffers not embedded, JSON indented, no .glb
    // container.
    ASSERT_TRUE(io.WriteGltfSceneToFile(&m, out, false, false, true, false));
}

std::vector<roundtrip::Point> CornersOf(const std::string& gltf) {
    tinygltf::TinyGLTF io;
    io.SetImageLoader(KeepBytes, nullptr);
    tinygltf::Model m;
    std::string err, warn;
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(io.LoadASCIIFromFile(&m, &err, &warn, gltf)) << err;
    return roundtrip::WorldCorners(m);
}

// How many of the corners of b lie within 1.5 units of a corner of a.
size_t NearCorners(const std::vector<roundtrip::Point>& a, const std::vector<roundtrip::Point>& b) {
    // The corners of a are rounded to whole units, and a corner of b counts if its own cell or one
    // of the 26 around it is occupied. Rounding decides the borderline: on one axis 0.4 and 1.4
    // fall into cells 0 and 1 and match, 0.4 and 1.6 into 0 and 2 and do not. Less than one unit
    // apart on each axis is sure to match.
    std::set<std::array<long, 3>> cells;
    for (const roundtrip::Point& p : a) cells.insert({std::lround(p[0]), std::lround(p[1]), std::lround(p[2])});
    size_t near = 0;
    for (const roundtrip::Point& p : b) {
        bool found = false;
        for (int dx = -1; dx <= 1 && !found; ++dx)
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dz = -1; dz <= 1 && !found; ++dz)
                    found = cells.count({std::lround(p[0]) + dx, std::lround(p[1]) + dy, std::lround(p[2]) + dz}) > 0;
        near += found;
    }
    return near;
}

// The lines of a text.
std::vector<std::string> Lines(const std::string& text) {
    // Carriage returns are dropped, so CR LF and LF files compare equal. A last line without a
    // line end counts, and a line end at the very end adds no empty line: "a\r\nb" and "a\nb\n"
    // both give a and b.
    std::vector<std::string> out;
    std::string line;
    for (char c : text) {
        if (c == '\n') out.push_back(line), line.clear();
        else if (c != '\r') line += c;
    }
    if (!line.empty()) out.push_back(line);
    return out;
}

// The demo exported, edited elsewhere and imported back: where only
// positions moved, the scene set with the points where they went; else
// the geometry as any model, and the summary says why.
TEST(RoundTrip, AnExportEditedElsewhereComesBack) {
    TempDir work;
    ASSERT_EQ(RunTool("shpexport", {SHP_DEMO_DIR, work.Path + "/demo.gltf"}).ExitCode, 0);
    // Adds dy to the y of corners 0 to only in each primitive: 0 moves the first corner alone,
    // SIZE_MAX the whole mesh. The test against the size comes first, so that primitives with no
    // triangles are passed over.
    const auto moveMesh = [](std::vector<Triangles>& prims, float dy, size_t only) {
        for (Triangles& t : prims)
            for (size_t c = 0; c < t.P.size() && c <= only; ++c) t.P[c][1] += dy;
    };
    const struct {
        const char* What;
        Edit Change;
        const char* Said;                  // on standard error
        // A file that is not listed must come back unchanged. Where two or more lines of a file
        // changed, just the first and the last are compared, so two entries are enough.
        std::map<std::string, std::vector<std::string>> Lines;   // file -> its lines that changed, as they read now
    } cases[] = {
        {"nothing but the re-export", [](tinygltf::Model&, std::vector<std::vector<Triangles>>&) {},
         "the scene set shpexport wrote it from, 14 files as they were", {}},
        {"a tree moved, its node",
         [](tinygltf::Model& m, std::vector<std::vector<Triangles>>&) {
             // The node's place comes from one point in the file above it, so moving the node must
             // change that point and leave TREE.SHP alone.
             tinygltf::Node& n = m.nodes[size_t(NodeNamed(m, "SCENE.15"))];
             n.translation[0] += 5, n.translation[2] -= 2;
         },
         "moved: SCENE.SHP: 1 point", {{"SCENE.SHP", {"    point 4 (-21, 16, -21)   // a tree"}}}},
        {"every tree a unit higher, their one mesh",
         [&](tinygltf::Model& m, std::vector<std::vector<Triangles>>& meshes) {
             // All the tree nodes share this mesh, so the change belongs in the points of TREE.SHP
             // and not in the places of the trees in SCENE.SHP.
             moveMesh(meshes[size_t(m.nodes[size_t(NodeNamed(m, "SCENE.15"))].mesh)], 1, SIZE_MAX);
         },
         "moved: TREE.SHP: 17 points",
         {{"TREE.SHP", {"    point 1 (0, -18, 0)", "    point 17 (-1, -1, 1)"}}}},
        {"one vertex of one copy moved",
         [&](tinygltf::Model& m, std::vector<std::vector<Triangles>>& meshes) {
             tinygltf::Node& tree = m.nodes[size_t(NodeNamed(m, "SCENE.15"))];
             // Mesh and triangles are copied by value, since a reference into either list could
             // dangle once push_back moves its storage. The reference tree is not affected, as
             // m.nodes does not grow.
             const tinygltf::Mesh mesh = m.meshes[size_t(tree.mesh)];
             const std::vector<Triangles> copy = meshes[size_t(tree.mesh)];
             m.meshes.push_back(mesh);
             meshes.push_back(copy);
             tree.mesh = int(m.meshes.size() - 1);
             // One tree now has a corner where its siblings, still on the old mesh, do not. They
             // all come from the same line of TREE.SHP, which can hold just one place.
             moveMesh(meshes.back(), 3, 0);
         },
         "not in its points alone (the point of line 3 of TREE.SHP would go to two places", {}},
        {"a face deleted",
         [](tinygltf::Model& m, std::vector<std::vector<Triangles>>& meshes) {
             // Cuts off the last triangle, three corners, in both lists so that they stay
             // parallel.
             Triangles& t = meshes[size_t(m.nodes[size_t(NodeNamed(m, "SCENE.13"))].mesh)][0];
             t.P.resize(t.P.size() - 3), t.UV.resize(t.UV.size() - 3);
         },
         "not in its points alone (the faces or materials of node SCENE.13 are others now)", {}},
        {"a tree turned",
         [](tinygltf::Model& m, std::vector<std::vector<Triangles>>&) {
             // A quaternion in the order x, y, z, w: sin 22.5° and cos 22.5° on the y axis, a turn
             // by 45 degrees.
             m.nodes[size_t(NodeNamed(m, "SCENE.15"))].rotation = {0, 0.38268343, 0, 0.92387953};
         },
         "not in its points alone (its node SCENE.15 was turned)", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // The edited model lies beside demo.gltf, where the picture names that KeepUri passes
        // through still hold.
        const std::string again = work.Path + "/again.gltf", back = work.Path + "/back";
        ReExport(work.Path + "/demo.gltf", again, c.Change);
        // The importer refuses a folder that is not empty, and the case before filled this one.
        fs::remove_all(back);
        ProgramResult r = RunTool("shpimport", {again, back});
        ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
        EXPECT_NE(r.Stderr.find(c.Said), std::string::npos) << r.Stderr;
        if (r.Stderr.find("not in its points alone") != std::string::npos) {
            // Any model, but upright, where the viewer turns it and at the
            // scale it was written: exported again, nearly all its corners
            // are where the demo's are (tilted twice, or fitted into 60
            // units, next to none would be).
            EXPECT_NE(r.Stderr.find("(as shpexport wrote it), the model's origin on the turning axis"), std::string::npos)
                << r.Stderr;
            EXPECT_EQ(RunTool("shpcheck", {back}).ExitCode, 0);
            ASSERT_EQ(RunTool("shpexport", {back, work.Path + "/foreign.gltf"}).ExitCode, 0);
            const std::vector<roundtrip::Point> demo = CornersOf(work.Path + "/demo.gltf"),
                                                foreign = CornersOf(work.Path + "/foreign.gltf");
            // Whole-number arithmetic: of 1,000 corners more than 900 must be near. An import with
            // no corners fails as well, since 0 is not greater than 0.
            EXPECT_GT(NearCorners(demo, foreign), foreign.size() * 9 / 10) << foreign.size() << " corners";
            continue;
        }
        // The scene set, each file as it was but for the lines named.
        for (const auto& entry : fs::recursive_directory_iterator(SHP_DEMO_DIR)) {
            if (!entry.is_regular_file()) continue;
            const std::string name = fs::relative(entry.path(), SHP_DEMO_DIR).string();
            const std::vector<std::string> was = Lines(ReadFile(entry.path().string())), now = Lines(ReadFile(back + "/" + name));
            // Fatal, because the lines are compared by their index: one line added or lost would
            // make all that follow it look changed.
            ASSERT_EQ(was.size(), now.size()) << name;
            std::vector<std::string> changed;
            for (size_t k = 0; k < was.size(); ++k)
                if (was[k] != now[k]) changed.push_back(now[k]);
            const auto want = c.Lines.find(name);
            if (want == c.Lines.end()) {
                // front() on an empty list does no harm here: gtest evaluates the message just
                // when the expectation fails, and then there is a changed line.
                EXPECT_TRUE(changed.empty()) << name << ": " << changed.front();
            } else if (changed.size() < 2) {
                // An empty list ends up here too and fails against the line that was wanted.
                EXPECT_EQ(changed, want->second) << name;
            } else {
                EXPECT_EQ(changed.front(), want->second.front()) << name;
                EXPECT_EQ(changed.back(), want->second.back()) << name;
            }
        }
    }
}

}  // namespace
