#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "tests/support/run_program.h"
#include "tests/support/scene_files.h"
#include "tests/support/text_match.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

TEST(Shpcheck, CleanSceneGivesTheTreeAndExit0) {
    TempDir dir;
    fs::copy(fs::path(SHP_FIXTURES) / "scenes" / "house", dir.Path,
             fs::copy_options::recursive);
    ProgramResult r = RunTool("shpcheck", {dir.Path}, {.WorkDir = "/"});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout,
              "SCENE.SHP: 18 vertices, 8 faces, 1 texture\n"
              "  PARTS\\ROOF.SHP: 6 vertices, 2 faces, 1 texture\n");
}

TEST(Shpcheck, ReportsWhatTheLoaderAbsorbs) {
    TempDir dir;
    WriteScene(dir, "point 9 (0,0,0)\n"
                    "#object\n"
                    "    point 1 (0, 0, 0)\n"
                    "    point 2 (10, 0, 0)\n"
                    "    point 1 (5, 5, 5)\n"
                    "    Point 3 (0, 0, 0)\n"
                    "    face 1 (0,0) 2 (255,0) 2 (255,255) 7 (0,255) WALL.PCX\n"
                    "    face 1 (0,0) 2 (255,0) 2 (255,255) 1 (0,255) \"GONE.PCX\"\n"
                    "    subobj 1 (0, 0, 0) \"part.shp\"\n"
                    "    subobj 1 (0, 90, 0) \"PART.SHP\"\n"
                    "    pixelcyl 0 (0,0,0) (0,0,0) 9 5 0 15 (9,9,0) (0,0,0) (0,0,0) (0,0,0)\n"
                    "    pixelcyl 0 (0,0,0) (0,0,0) 2 4 0 15 (9,9,0) (0,0,0) (0,0,0) (0,0,0)\n"
                    "#end\n"
                    "#object\n"
                    "#end\n");
    dir.Write("WALL.PCX", PalettePicture());
    dir.Write("PART.SHP", "point 1 (0,0,0)\n");
    ProgramResult r = RunTool("shpcheck", {}, {.WorkDir = dir.Path});
    EXPECT_EQ(r.ExitCode, 1) << r.Stderr;
    EXPECT_EQ(r.Stdout,
              "SCENE.SHP:1: \"point\" line outside the \"#object\" block is ignored\n"
              "SCENE.SHP:5: point Id 1 is defined again (first at line 3); every reference finds the first\n"
              "SCENE.SHP:6: \"Point\" is not a keyword (keywords are case-sensitive: \"point\"); the line is ignored\n"
              "SCENE.SHP:7: face corner 3: vertex 7 is not defined by any \"point\" line; the face has no such corner\n"
              "SCENE.SHP:7: texture file \"WALL\" does not exist; the face has no texture\n"
              "SCENE.SHP:7: text after the texture name is ignored: \"PCX\" (an unquoted name ends before the first "
              "\".\", \"\\\" or blank: write the whole name in double quotes)\n"
              "SCENE.SHP:8: texture file \"GONE.PCX\" does not exist; the face has no texture\n"
              "SCENE.SHP:9: sub-object file \"part.shp\" is found only as \"PART.SHP\" (letter case differs)\n"
              "SCENE.SHP:9: this sub-object is never placed: line 10 hangs another sub-object on vertex 1\n"
              "SCENE.SHP:11: the last particle Id 5 is below the first, 9: the cylinder has no particles\n"
              "SCENE.SHP:12: particle Ids 2 to 4 include the point Id 2 of line 4\n"
              "SCENE.SHP:14: a second \"#object\" block is ignored: only the first one is read\n"
              "part.shp:1: \"point\" line outside the \"#object\" block is ignored\n"
              "part.shp:1: no \"#object\" block: the object is empty\n"
              "SCENE.SHP: 6 vertices, 6 faces, 0 textures\n"
              "  part.shp: 0 vertices, 0 faces, 0 textures\n"
              "  PART.SHP: 0 vertices, 0 faces, 0 textures\n");
}

TEST(Shpcheck, CutsAndOpenBlocks) {
    TempDir cut, open;
    WriteScene(cut, "#object\npoint 5 (1,2,3)" + std::string(300, ' ') + "\n#end\n");
    ProgramResult r = RunTool("shpcheck", {}, {.WorkDir = cut.Path});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stdout,
              "SCENE.SHP:2: the line is longer than 255 characters and is cut there\n"
              "SCENE.SHP:2: the parameters are longer than 128 characters and are cut there\n"
              "SCENE.SHP: 1 vertex, 0 faces, 0 textures\n");

    WriteScene(open, "#object\npoint 1 (0,0,0)\n#object\npoint 2 (0,0,0)\n");
    r = RunTool("shpcheck", {}, {.WorkDir = open.Path});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stdout,
              "SCENE.SHP:1: the \"#object\" block has no \"#end\": it runs to the end of the file\n"
              "SCENE.SHP:3: nested \"#object\" block inside the object block is ignored with all its lines; it has "
              "no \"#end\", so it takes the rest of the file\n"
              "SCENE.SHP: 1 vertex, 0 faces, 0 textures\n");
}

TEST(Shpcheck, ScenesThatCannotBeShownExit2WithTheReason) {
    TempDir missing, cycle, noPalette;
    WriteScene(missing, "#object\npoint 1 (0,0,0)\nsubobj 1 (0,0,0) \"NOPE.SHP\"\n#end\n");
    ProgramResult r = RunTool("shpcheck", {}, {.WorkDir = missing.Path});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Stdout, "shpcheck: the scene cannot be shown: SCENE.SHP:3: scene file \"NOPE.SHP\" does not exist "
                        "(run-time error 2)\n");

    WriteScene(cycle, "#object\nsubobj 1 (0,0,0) \"A.SHP\"\n#end\n");
    cycle.Write("A.SHP", "#object\npoint 1 (0,0,0)\nsubobj 1 (0,0,0) \"SCENE.SHP\"\n#end\n");
    r = RunTool("shpcheck", {}, {.WorkDir = cycle.Path});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Stdout, "SCENE.SHP:2: sub-object anchor: vertex 1 is not defined by any \"point\" line; the sub-object "
                        "is never placed\n"
                        "shpcheck: the scene cannot be shown: A.SHP:3: sub-object files name each other in a circle: SCENE.SHP -> "
                        "A.SHP -> SCENE.SHP\n");

    noPalette.Write("SCENE.SHP", "#object\n#end\n");
    r = RunTool("shpcheck", {}, {.WorkDir = noPalette.Path});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_TRUE(Matches(r.Stdout, "SCENE.SHP: 0 vertices, 0 faces, 0 textures\n"
                                  "shpcheck: the scene cannot be shown: the palette picture "
                                  "\"GRAPHICS\\HOUSE.PCX\": no such file (Runtime error 2 at 0x########)\n"))
        << r.Stdout;
}

// Every field that reads otherwise than written is named with its text
// and what the loader makes of it (the fields one by one: the scene tests).
TEST(Shpcheck, MalformedNumbersAreListedWithWhatTheyReadAs) {
    TempDir dir;
    WriteScene(dir, "#object\n"
                    "    point x (1,2,3)\n"
                    "    point 2 (1, two, 3)\n"
                    "    point 3 (1.5, 2, 3)\n"
                    "    point 4.5 (4, 4, 4)\n"
                    "    point 5\n"
                    "    point 6 (70000,0,0)\n"
                    "    face 2 (zz,0) 3 (300,0) 5 (0,255) 6 (0,0) \"WALL.PCX\"\n"
                    "    subobj 2 (0, 90.5, 0) \"PART.SHP\"\n"
                    "    pixelcyl (0,0,0) (0,0,0) 100 101 0 300 (9,9,0) (0,0,0) (0,0,0) (0,0,0)\n"
                    "    point 7 (1, 2, 3\n"
                    "#end\n");
    dir.Write("WALL.PCX", PalettePicture());
    dir.Write("PART.SHP", "#object\n#end\n");
    ProgramResult r = RunTool("shpcheck", {}, {.WorkDir = dir.Path});
    EXPECT_EQ(r.ExitCode, 1) << r.Stderr;
    EXPECT_EQ(r.Stdout,
              "SCENE.SHP:2: vertex number \"x\" reads as 0\n"
              "SCENE.SHP:3: position \"(1, two, 3)\" reads as (1, 3, 0)\n"
              "SCENE.SHP:4: position \"(1.5, 2, 3)\" reads as (1, 5, 2)\n"
              "SCENE.SHP:5: vertex number \"4.5\" reads as 4\n"
              "SCENE.SHP:5: position \".5 (4, 4, 4)\" reads as (5, 4, 4)\n"
              "SCENE.SHP:6: position \"\" reads as (0, 0, 0)\n"
              "SCENE.SHP:7: position \"(70000,0,0)\" reads as (4464, 0, 0)\n"
              "SCENE.SHP:8: corner 0 texture position \"(zz,0)\" reads as (0, 0)\n"
              "SCENE.SHP:8: corner 1 texture position \"(300,0)\" reads as (300, 0); outside the texture's 0 to "
              "255, where the texture repeats every 256 texels\n"
              "SCENE.SHP:9: angles \"(0, 90.5, 0)\" reads as (0, 90, 5)\n"
              "SCENE.SHP:10: placement mode \"(0,0,0)\" reads as \"(\"\n"
              "SCENE.SHP:10: colour \"300\" reads as 44\n"
              "SCENE.SHP:11: position \"(1, 2, 3\" reads as (1, 2, 3); without its \")\" it takes the rest of "
              "the line\n"
              "SCENE.SHP: 9 vertices, 3 faces, 1 texture\n"
              "  PART.SHP: 0 vertices, 0 faces, 0 textures\n");
}

// A file that is there but cannot be read is not "missing": the reason and
// the viewer's run-time error (as another user where this runs as root).
TEST(Shpcheck, UnreadableFilesGiveTheirReason) {
    TempDir asDirectory;
    asDirectory.Write("SCENE.SHP/x", "");
    asDirectory.Write("GRAPHICS/HOUSE.PCX", PalettePicture());
    ProgramResult r = RunTool("shpcheck", {}, {.WorkDir = asDirectory.Path});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Stdout, "shpcheck: the scene cannot be shown: scene file \"SCENE.SHP\" cannot be read: a directory, "
                        "not a file (run-time error 2)\n");

    TempDir dir;
    WriteScene(dir, "#object\npoint 1 (0,0,0)\n"
                    "face 1 (0,0) 1 (255,0) 1 (255,255) 1 (0,255) \"FOLDER\"\n"
                    "face 1 (0,0) 1 (255,0) 1 (255,255) 1 (0,255) \"LOCKED.PCX\"\n"
                    "subobj 1 (0,0,0) \"PART.SHP\"\n#end\n");
    dir.Write("FOLDER/x", "");
    dir.Write("LOCKED.PCX", PalettePicture());
    dir.Write("PART.SHP", "#object\n#end\n");
    bool possible = false;
    const std::vector<std::string> as = AsUnprivilegedUser(possible);
    if (!possible) GTEST_SKIP() << "running as root without setpriv";
    for (const char* path : {"", "/GRAPHICS", "/FOLDER"}) ASSERT_EQ(::chmod((dir.Path + path).c_str(), 0755), 0);
    for (const char* path : {"/SCENE.SHP", "/PART.SHP", "/GRAPHICS/HOUSE.PCX"})
        ASSERT_EQ(::chmod((dir.Path + path).c_str(), 0644), 0);
    ASSERT_EQ(::chmod((dir.Path + "/LOCKED.PCX").c_str(), 0), 0);
    r = RunTool("shpcheck", {}, {.WorkDir = dir.Path, .TimeoutSeconds = 30, .Prefix = as});
    EXPECT_EQ(r.ExitCode, 1) << r.Stderr;
    EXPECT_EQ(r.Stdout, "SCENE.SHP:3: texture file \"FOLDER\" cannot be read: a directory, not a file; the face has "
                        "no texture\n"
                        "SCENE.SHP:4: texture file \"LOCKED.PCX\" cannot be read: permission denied; the face has no "
                        "texture\n"
                        "SCENE.SHP: 1 vertex, 3 faces, 0 textures\n"
                        "  PART.SHP: 0 vertices, 0 faces, 0 textures\n");

    ASSERT_EQ(::chmod((dir.Path + "/PART.SHP").c_str(), 0), 0);
    r = RunTool("shpcheck", {}, {.WorkDir = dir.Path, .TimeoutSeconds = 30, .Prefix = as});
    EXPECT_EQ(r.ExitCode, 2) << r.Stderr;
    EXPECT_NE(r.Stdout.find("shpcheck: the scene cannot be shown: SCENE.SHP:5: scene file \"PART.SHP\" cannot be "
                            "read: permission denied (run-time error 5)\n"),
              std::string::npos)
        << r.Stdout;
}

TEST(Shpcheck, ATextureThatStopsLoadingIsNamedWithItsLine) {
    TempDir dir;
    WriteScene(dir, "#object\npoint 1 (0,0,0)\n"
                    "face 1 (0,0) 1 (255,0) 1 (255,255) 1 (0,255) \"SHORT.PCX\"\n#end\n");
    dir.Write("SHORT.PCX", std::string(50, '\x0a'));
    ProgramResult r = RunTool("shpcheck", {}, {.WorkDir = dir.Path});
    EXPECT_EQ(r.ExitCode, 2);
    const std::string head = "shpcheck: the scene cannot be shown: SCENE.SHP:3: \"SHORT.PCX\": the file is 50 bytes, "
                             "shorter than the 128-byte PCX header (Runtime error 100 at 0x";
    EXPECT_EQ(r.Stdout.substr(0, head.size()), head) << r.Stdout;
    EXPECT_EQ(r.Stdout.size(), head.size() + 10) << r.Stdout;  // eight digits, ")", line end
}

TEST(Shpcheck, CommandLine) {
    TempDir dir;
    WriteScene(dir, "#object\n#end\n");
    ProgramResult r = RunTool("shpcheck", {"--version"}, {.WorkDir = dir.Path});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout.rfind("shpcheck ", 0), 0u);
    r = RunTool("shpcheck", {"--help"}, {.WorkDir = dir.Path});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_NE(r.Stdout.find("usage: shpcheck [DIR]"), std::string::npos);
    for (auto bad : std::vector<std::vector<std::string>>{{"--bogus"}, {"a", "b"}, {"/no/such/dir"}}) {
        r = RunTool("shpcheck", bad, {.WorkDir = dir.Path});
        EXPECT_EQ(r.ExitCode, 2) << bad[0];
        EXPECT_EQ(r.Stdout, "");
        EXPECT_NE(r.Stderr.find("Try 'shpcheck --help'."), std::string::npos) << r.Stderr;
    }
}

}  // namespace
