// A scene that shpexport wrote comes back from shpimport with the same
// frames, byte for byte; a model changed since is imported as any other.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scene_files.h"
#include "tests/support/temp_dir.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Frames 0..2 and 200 of dir as shprender --raw writes them, with the palette.
std::vector<std::string> Frames(const std::string& dir) {
    std::vector<std::string> frames;
    for (const auto& [start, count] : {std::pair{0, 3}, std::pair{200, 1}}) {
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

void ExpectRoundTrip(const std::string& scene, const std::string& what, const std::string& ending = ".glb") {
    TempDir work;
    ProgramResult e = RunTool("shpexport", {scene, work.Path + "/model" + ending});
    ASSERT_EQ(e.ExitCode, 0) << what << ": " << e.Stderr;
    ProgramResult i = RunTool("shpimport", {work.Path + "/model" + ending, work.Path + "/back"});
    ASSERT_EQ(i.ExitCode, 0) << what << ": " << i.Stderr;
    EXPECT_NE(i.Stderr.find("the scene set shpexport wrote it from"), std::string::npos) << what << ": " << i.Stderr;
    const std::vector<std::string> before = Frames(scene), after = Frames(work.Path + "/back");
    ASSERT_EQ(before.size(), after.size());
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(before[k].size(), after[k].size()) << what << " frame " << k;
        EXPECT_TRUE(before[k] == after[k]) << what << ": frame " << k << " differs";
    }
}

TEST(RoundTrip, GoldenFixturesAndTheDemoComeBackFrameForFrame) {
    ExpectRoundTrip(std::string(SHP_FIXTURES) + "/render/castle", "castle");
    ExpectRoundTrip(std::string(SHP_FIXTURES) + "/render/faults", "faults");
    ExpectRoundTrip(std::string(SHP_FIXTURES) + "/render/castle", "castle as .gltf", ".gltf");
    ExpectRoundTrip(SHP_DEMO_DIR, "demo");
}

TEST(RoundTrip, OddScenesComeBackFrameForFrame) {
    const std::string square = "point 1 (-9, -9, 0)\npoint 2 (9, -9, 0)\npoint 3 (9, 9, 0)\npoint 4 (-9, 9, 0)\n";
    const struct {
        std::string Name;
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
    ASSERT_EQ(RunTool("shpexport", {dir.Path, work.Path + "/m.gltf"}).ExitCode, 0);
    const std::string json = ReadFile(work.Path + "/m.gltf");
    const std::string name = "\"VC5QQ1g=\"";   // base64 of T.PCX
    ASSERT_NE(json.find(name), std::string::npos);
    const struct {
        const char* Base64;
        const char* Shown;
    } cases[] = {{"Li4vVC5QQ1g=", "../T.PCX"}, {"L1QuUENY", "/T.PCX"}, {"QS8uLi8uLi9ULlBDWA==", "A/../../T.PCX"}};
    for (const auto& c : cases) {
        std::string edited = json;
        edited.replace(edited.find(name), name.size(), std::string("\"") + c.Base64 + "\"");
        const std::string in = work.Write("bad.gltf", edited);
        fs::remove_all(work.Path + "/back");
        ProgramResult r = RunTool("shpimport", {in, work.Path + "/back"});
        EXPECT_EQ(r.ExitCode, 1) << c.Shown << ": " << r.Stderr;
        EXPECT_NE(r.Stderr.find(std::string("the name ") + c.Shown + " leads out of the scene's folder"), std::string::npos)
            << r.Stderr;
        EXPECT_FALSE(fs::exists(work.Path + "/back")) << c.Shown;
        r = RunTool("shpimport", {"--foreign", in, work.Path + "/back"});
        EXPECT_EQ(r.ExitCode, 0) << c.Shown << ": " << r.Stderr;
        EXPECT_TRUE(fs::exists(work.Path + "/back/SCENE.SHP")) << c.Shown;
    }
}

// The importer cannot put back a file outside the scene's folder: such a
// scene is exported without its scene set, and said so.
TEST(RoundTrip, ASceneNamingFilesOutsideItsFolderIsExportedWithoutItsSceneSet) {
    TempDir dir;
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
    EXPECT_EQ(ReadFile(work.Path + "/m.glb").find("\"files\""), std::string::npos);
    ProgramResult i = RunTool("shpimport", {work.Path + "/m.glb", work.Path + "/back"});
    ASSERT_EQ(i.ExitCode, 0) << i.Stderr;
    EXPECT_EQ(i.Stderr.find("scene set"), std::string::npos) << i.Stderr;
    EXPECT_EQ(RunTool("shpcheck", {work.Path + "/back"}).ExitCode, 0);
}

TEST(RoundTrip, AModelChangedSinceIsImportedAsAnyOther) {
    TempDir work;
    ASSERT_EQ(RunTool("shpexport", {std::string(SHP_FIXTURES) + "/render/castle", work.Path + "/m.gltf"}).ExitCode, 0);
    // The first values of the buffer are the first mesh's first position.
    std::fstream bin(work.Path + "/m.bin", std::ios::in | std::ios::out | std::ios::binary);
    const float moved = 0.25f;
    bin.write(reinterpret_cast<const char*>(&moved), sizeof moved);
    bin.close();
    ProgramResult r = RunTool("shpimport", {work.Path + "/m.gltf", work.Path + "/back"});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_NE(r.Stderr.find("was changed since shpexport wrote it: its geometry is imported as that of any model"),
              std::string::npos) << r.Stderr;
    EXPECT_EQ(r.Stderr.find("the scene set shpexport wrote it from"), std::string::npos);
    ProgramResult check = RunTool("shpcheck", {work.Path + "/back"});
    EXPECT_EQ(check.ExitCode, 0) << check.Stdout;
}

}  // namespace
