/*
 * Runs the shpcheck program on scene directories and compares its report with the expected text. A
 * test fills a TempDir through WriteScene and Write, runs the tool, then checks the exit code and
 * standard output. Code 0 stands for a scene without findings, 1 for findings in a scene that
 * still loads, 2 for a scene that cannot be shown or a bad command line. The expected texts carry
 * line numbers of the scene, so adding a scene line shifts them. The later helpers make pictures
 * with outside tools or, without these, with the project's encoder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "image/pcx_writer.h"
#include "tests/support/run_program.h"
#include "tests/support/scene_files.h"
#include "tests/support/text_match.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

TEST(Shpcheck, CleanSceneGivesTheTreeAndExit0) {
    TempDir dir;
    // Copies the contents of the fixture into the temporary directory. The run below starts in /
    // and gets that directory as its argument, so the scene must be opened from the argument and
    // not from the current directory.
    fs::copy(fs::path(SHP_FIXTURES) / "scenes" / "house", dir.Path,
             fs::copy_options::recursive);
    ProgramResult r = RunTool("shpcheck", {dir.Path}, {.WorkDir = "/"});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout,
              "SCENE.SHP: 18 vertices, 8 faces, 1 texture\n"
              "  PARTS\\ROOF.SHP: 6 vertices, 2 faces, 1 texture\n");
}

// One scene with a mistake on nearly every line. It loads all the same, hence code 1. The findings
// come in the order of the lines, and those of a sub-object file follow the scene's own.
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
    // Both subobj lines lead to this one file, "part.shp" only because letter case is ignored. Its
    // findings appear once, under the name that comes first in the scene. Of the two sub-objects
    // on vertex 1 the later one is placed.
    dir.Write("PART.SHP", "point 1 (0,0,0)\n");
    ProgramResult r = RunTool("shpcheck", {}, {.WorkDir = dir.Path});
    EXPECT_EQ(r.ExitCode, 1) << r.Stderr;
    EXPECT_EQ(r.Stdout,
              "SCENE.SHP:1: \"point\" line outside the \"#object\" block is ignored\n"
              "SCENE.SHP:5: point Id 1 is defined again (first at line 3); every reference finds the first\n"
              "SCENE.SHP:6: \"Point\" is not a keyword (keywords are case-sensitive: \"point\"); the line is ignored\n"
              "SCENE.SHP:7: face corner 3: vertex 7 is not defined by any \"point\" line; the face has no such corner\n"
              "SCENE.SHP:7: texture file \"WALL\" does not exist; the face has no texture\n"
              "SCENE.SHP:7: the face is never drawn: corners 1 and 2 are both vertex 2 (the viewer tells the side "
              "a face shows from its first three corners)\n"
              "SCENE.SHP:7: text after the texture name is ignored: \"PCX\" (an unquoted name ends before the first "
              "\".\", \"\\\" or blank: write the whole name in double quotes)\n"
              "SCENE.SHP:8: texture file \"GONE.PCX\" does not exist; the face has no texture\n"
              "SCENE.SHP:8: the face is never drawn: corners 1 and 2 are both vertex 2 (the viewer tells the side "
              "a face shows from its first three corners)\n"
              "SCENE.SHP:9: sub-object file \"part.shp\" is found only as \"PART.SHP\" (letter case differs)\n"
              "SCENE.SHP:9: this sub-object is never placed: line 10 hangs another sub-object on vertex 1\n"
              "SCENE.SHP:11: the last particle Id 5 is below the first, 9: the cylinder has no particles\n"
              "SCENE.SHP:12: particle Ids 2 to 4 include the point Id 2 of line 4\n"
              "SCENE.SHP:14: a second \"#object\" block is ignored: only the first one is read\n"
              "part.shp:1: \"point\" line outside the \"#object\" block is ignored\n"
              "part.shp:1: no \"#object\" block: the object is empty\n"
              "SCENE.SHP: 6 vertices, 6 faces, 0 textures\n"
              "  part.shp: 0 vertices, 0 faces, 0 textures (never placed)\n"
              "  PART.SHP: 0 vertices, 0 faces, 0 textures\n");
}

// The farthest drawn corner beyond the reach of the projection is named,
// once, with sub-objects placed where they hang (an anchor far out whose
// object comes back in is no finding).
TEST(Shpcheck, AFaceBeyondWhatTheProjectionDrawsIsNamed) {
    TempDir dir;
    dir.Write("WALL.PCX", PalettePicture());
    // Hung on a vertex at y = 400, the corners come to (0, 0, 0), (10, 0, 0) and (0, 10, 0), well
    // inside the limit of 280. The vertex they hang on is 400 units out but is no corner of a
    // face, so the first run has no finding.
    dir.Write("FAR.SHP", "#object\npoint 1 (0, -400, 0)\npoint 2 (10, -400, 0)\npoint 3 (0, -390, 0)\n"
                         "face 1 (0,0) 2 (0,0) 3 (0,0) 3 (0,0) \"WALL.PCX\"\n#end\n");
    const std::string near = "point 1 (0, 400, 0)\nsubobj 1 (0, 0, 0) \"FAR.SHP\"\n";
    WriteScene(dir, "#object\n" + near + "#end\n");
    ProgramResult r = RunTool("shpcheck", {}, {.WorkDir = dir.Path});
    EXPECT_EQ(r.ExitCode, 0) << r.Stdout;
    WriteScene(dir, "#object\n" + near + "point 5 (200, 200, 0)\npoint 6 (0, -300, 4)\npoint 7 (280, 0, 0)\n"
                    "face 5 (0,0) 6 (0,0) 7 (0,0) 7 (0,0) \"WALL.PCX\"\n#end\n");
    r = RunTool("shpcheck", {}, {.WorkDir = dir.Path});
    EXPECT_EQ(r.ExitCode, 1) << r.Stdout;
    // Compares the first line only, line end included; the counts that follow are not of interest
    // here.
    EXPECT_EQ(r.Stdout.substr(0, r.Stdout.find('\n') + 1),
              "SCENE.SHP:7: a corner of this face lies 300 units from the turning centre, beyond the 280 within which "
              "the viewer's projection draws the turning scene without wrapping: the faces out there are drawn wrong "
              "when they come close to the eye\n") << r.Stdout;
}

TEST(Shpcheck, BuiltInNamesFoundOnlyByLetterCase) {
    TempDir dir;
    // Written without WriteScene, which would create both files with the expected letters. The
    // files are still found and read, but the difference in letter case is a finding, so the code
    // is 1.
    dir.Write("scene.shp", "#object\n#end\n");
    dir.Write("graphics/House.pcx", PalettePicture());
    ProgramResult r = RunTool("shpcheck", {}, {.WorkDir = dir.Path});
    EXPECT_EQ(r.ExitCode, 1) << r.Stderr;
    EXPECT_EQ(r.Stdout, "SCENE.SHP: the file is found only as \"scene.shp\" (letter case differs)\n"
                        "GRAPHICS\\HOUSE.PCX: the file is found only as \"graphics/House.pcx\" (letter case differs)\n"
                        "SCENE.SHP: 0 vertices, 0 faces, 0 textures\n");
}

TEST(Shpcheck, CutsAndOpenBlocks) {
    TempDir cut, open;
    // The line has 15 characters and 300 blanks, 315 in all, which is past the 255 for a line, and
    // its parameters are past their 128. Only blanks are lost in the cuts, so the vertex is still
    // read and counted.
    WriteScene(cut, "#object\npoint 5 (1,2,3)" + std::string(300, ' ') + "\n#end\n");
    ProgramResult r = RunTool("shpcheck", {}, {.WorkDir = cut.Path});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stdout,
              "SCENE.SHP:2: the line is longer than 255 characters and is cut there\n"
              "SCENE.SHP:2: the parameters are longer than 128 characters and are cut there\n"
              "SCENE.SHP: 1 vertex, 0 faces, 0 textures\n");

    // The second "#object" opens a block that is skipped whole. Without an "#end" it reaches to
    // the end of the file, so vertex 2 is never read and the count stays at 1.
    WriteScene(open, "#object\npoint 1 (0,0,0)\n#object\npoint 2 (0,0,0)\n");
    r = RunTool("shpcheck", {}, {.WorkDir = open.Path});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stdout,
              "SCENE.SHP:1: the \"#object\" block has no \"#end\": it runs to the end of the file\n"
              "SCENE.SHP:3: nested \"#object\" block inside the object block is ignored with all its lines; it has "
              "no \"#end\", so it takes the rest of the file\n"
              "SCENE.SHP: 1 vertex, 0 faces, 0 textures\n");
}

// Three reasons to give up: a missing sub-object file, a circle of files and a missing palette
// picture. The reason is the last line on standard output, after what was found before it.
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

    // Plain Write leaves out the palette picture that WriteScene adds. The scene itself can be
    // read, so its counts are printed before the failure. The address in the error is not fixed,
    // hence a pattern instead of an exact text.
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
    // A number ends at the first character that cannot belong to it, and text that is no number is
    // passed over, so later numbers move up: "(1, two, 3)" gives 1 and 3 with 0 for the one
    // missing, "(1.5, 2, 3)" gives 1, 5 and 2. In "4.5" the vertex number takes the 4 and leaves
    // ".5" to the position. Positions wrap at 16 bits, 70000 - 65536 = 4464, and colours at 8
    // bits, 300 - 256 = 44. The texture position 300 is kept but reported as outside the texture.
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
              "SCENE.SHP:8: a corner of this face lies 4464 units from the turning centre, beyond the 280 within which the "
              "viewer's projection draws the turning scene without wrapping: the faces out there are drawn wrong when they "
              "come close to the eye\n"
              "SCENE.SHP: 9 vertices, 3 faces, 1 texture\n"
              "  PART.SHP: 0 vertices, 0 faces, 0 textures\n");
}

// A file that is there but cannot be read is not "missing": the reason and
// the viewer's run-time error (as another user where this runs as root).
TEST(Shpcheck, UnreadableFilesGiveTheirReason) {
    TempDir asDirectory;
    // Writing a file below SCENE.SHP makes that name a directory: it exists but cannot be read as
    // a file.
    asDirectory.Write("SCENE.SHP/x", "");
    asDirectory.Write("GRAPHICS/HOUSE.PCX", PalettePicture());
    ProgramResult r = RunTool("shpcheck", {}, {.WorkDir = asDirectory.Path});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Stdout, "shpcheck: the scene cannot be shown: scene file \"SCENE.SHP\" cannot be read: a directory, "
                        "not a file (run-time error 2)\n");

    TempDir dir;
    // A directory and a locked file as textures: both faces lose their texture, but the scene can
    // still be shown. Each face has vertex 1 at all its corners, which adds the same "never drawn"
    // finding to both.
    WriteScene(dir, "#object\npoint 1 (0,0,0)\n"
                    "face 1 (0,0) 1 (255,0) 1 (255,255) 1 (0,255) \"FOLDER\"\n"
                    "face 1 (0,0) 1 (255,0) 1 (255,255) 1 (0,255) \"LOCKED.PCX\"\n"
                    "subobj 1 (0,0,0) \"PART.SHP\"\n#end\n");
    dir.Write("FOLDER/x", "");
    dir.Write("LOCKED.PCX", PalettePicture());
    dir.Write("PART.SHP", "#object\n#end\n");
    bool possible = false;
    // Root can read a file whatever its mode, so the locked file needs a run as another user. The
    // returned arguments go in front of the program, and possible tells whether this can be done
    // here. If not, only the rest of the test is skipped: the directory check above has already
    // run.
    const std::vector<std::string> as = AsUnprivilegedUser(possible);
    if (!possible) GTEST_SKIP() << "running as root without setpriv";
    // The other user must be able to enter the directories and read the remaining files, so their
    // modes are set outright. Otherwise more than LOCKED.PCX could be refused and the report would
    // differ.
    for (const char* path : {"", "/GRAPHICS", "/FOLDER"}) ASSERT_EQ(::chmod((dir.Path + path).c_str(), 0755), 0);
    for (const char* path : {"/SCENE.SHP", "/PART.SHP", "/GRAPHICS/HOUSE.PCX"})
        ASSERT_EQ(::chmod((dir.Path + path).c_str(), 0644), 0);
    ASSERT_EQ(::chmod((dir.Path + "/LOCKED.PCX").c_str(), 0), 0);
    r = RunTool("shpcheck", {}, {.WorkDir = dir.Path, .TimeoutSeconds = 30, .Prefix = as});
    EXPECT_EQ(r.ExitCode, 1) << r.Stderr;
    const std::string never = "the face is never drawn: corners 0 and 1 are both vertex 1 (the viewer tells the side "
                              "a face shows from its first three corners)\n";
    EXPECT_EQ(r.Stdout, "SCENE.SHP:3: texture file \"FOLDER\" cannot be read: a directory, not a file; the face has "
                        "no texture\n"
                        "SCENE.SHP:3: " + never +
                        "SCENE.SHP:4: texture file \"LOCKED.PCX\" cannot be read: permission denied; the face has no "
                        "texture\n"
                        "SCENE.SHP:4: " + never +
                        "SCENE.SHP: 1 vertex, 3 faces, 0 textures\n"
                        "  PART.SHP: 0 vertices, 0 faces, 0 textures\n");

    // The same lock on a sub-object file stops the whole scene, where a locked texture is merely
    // left out. The run-time error is 5, not the 2 of a missing file.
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
    // The file is there and readable, so it is not passed over like a missing texture: with fewer
    // bytes than the header needs, loading stops and the code is 2.
    dir.Write("SHORT.PCX", std::string(50, '\x0a'));
    ProgramResult r = RunTool("shpcheck", {}, {.WorkDir = dir.Path});
    EXPECT_EQ(r.ExitCode, 2);
    const std::string head = "SCENE.SHP:3: the face is never drawn: corners 0 and 1 are both vertex 1 (the viewer "
                             "tells the side a face shows from its first three corners)\n"
                             "shpcheck: the scene cannot be shown: SCENE.SHP:3: \"SHORT.PCX\": the file is 50 bytes, "
                             "shorter than the 128-byte PCX header (Runtime error 100 at 0x";
    // Compares the text up to 0x, since the address after it is not fixed; the next check covers
    // only the length of what remains.
    EXPECT_EQ(r.Stdout.substr(0, head.size()), head) << r.Stdout;
    EXPECT_EQ(r.Stdout.size(), head.size() + 10) << r.Stdout;  // eight digits, ")", line end
}

TEST(Shpcheck, CommandLine) {
    TempDir dir;
    WriteScene(dir, "#object\n#end\n");
    ProgramResult r = RunTool("shpcheck", {"--version"}, {.WorkDir = dir.Path});
    EXPECT_EQ(r.ExitCode, 0);
    // With position 0, rfind can match at the start only, so this tests a prefix without tying the
    // test to a version.
    EXPECT_EQ(r.Stdout.rfind("shpcheck ", 0), 0u);
    r = RunTool("shpcheck", {"--help"}, {.WorkDir = dir.Path});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_NE(r.Stdout.find("usage: shpcheck [DIR]"), std::string::npos);
    // A bad command line is reported on standard error and leaves standard output empty. A scene
    // that cannot be shown has the same code 2 but is reported on standard output. A directory
    // that does not exist belongs to the first kind.
    for (auto bad : std::vector<std::vector<std::string>>{{"--bogus"}, {"a", "b"}, {"/no/such/dir"}}) {
        r = RunTool("shpcheck", bad, {.WorkDir = dir.Path});
        EXPECT_EQ(r.ExitCode, 2) << bad[0];
        EXPECT_EQ(r.Stdout, "");
        EXPECT_NE(r.Stderr.find("Try 'shpcheck --help'."), std::string::npos) << r.Stderr;
    }
}

}  // namespace

namespace {

// A picture from the project's encoder whose header then claims another
// form: lines of lineBytes bytes (planes of bytesPerLine), width pixels
// wide, no palette at the end.
std::string Reformed(int lineBytes, int rows, int width, int bits, int planes) {
    // The lines are encoded as if each byte were a pixel, and only the header is changed
    // afterwards. Reformed(192, 64, 64, 8, 3) holds 192 bytes a line and claims three planes of
    // 64, so there is as much data as the header asks for and no finding about data that ends
    // early.
    std::vector<uint8_t> pixels(size_t(lineBytes) * size_t(rows));
    // The values run from 1 to 7 and never reach 0, the colour the viewer leaves transparent, so
    // no finding about transparent pixels gets in.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i % 7 + 1);
    const std::vector<uint8_t> grey(768, 0);
    std::vector<uint8_t> f = image::EncodePcx(lineBytes, rows, pixels.data(), grey.data());
    // Cuts off the 768 palette bytes and the marker byte before them.
    f.resize(f.size() - 769);
    f[3] = uint8_t(bits);
    // XMax, low byte first: a width of 256 is stored as FF 00.
    f[8] = uint8_t((width - 1) & 0xFF);
    f[9] = uint8_t((width - 1) >> 8);
    f[65] = uint8_t(planes);
    // Bytes per line are counted for one plane. The high byte is set to 0, so lineBytes / planes
    // must stay below 256, and lineBytes should divide evenly, or the header would claim less than
    // a line holds.
    f[66] = uint8_t(lineBytes / planes);
    f[67] = 0;
    return std::string(f.begin(), f.end());
}

// What a file of another kind starts with, made long enough to be read.
std::string Starting(const std::string& magic) { return magic + std::string(2000, '\x01'); }

// A 64x64 picture whose left half is colour left and right half colour
// right, with zero and one as its own colours 0 and 1 (the rest black).
std::string OwnPalette(uint8_t left, uint8_t right, std::array<uint8_t, 3> zero, std::array<uint8_t, 3> one) {
    std::vector<uint8_t> pixels(64 * 64);
    // The remainder of i by 64 is the column, so each colour covers 32 * 64 = 2048 pixels, the
    // number that the expected text gives for colour 0.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 64 < 32 ? left : right;
    std::vector<uint8_t> palette(768, 0);
    std::copy(zero.begin(), zero.end(), palette.begin());
    std::copy(one.begin(), one.end(), palette.begin() + 3);
    const std::vector<uint8_t> f = image::EncodePcx(64, 64, pixels.data(), palette.data());
    return std::string(f.begin(), f.end());
}

// Runs the command through the shell, so that pipes, "&&" and redirections work. Relative file
// names in it refer to dir.
ProgramResult Shell(const std::string& command, const std::string& dir) {
    ProgramRun run;
    run.Args = {"/bin/sh", "-c", command};
    run.WorkDir = dir;
    return testsupport::Run(run);
}

// tools holds names separated by blanks, which the shell splits. The first name that "command -v"
// does not find ends the loop with code 1, so true means that the whole list is there.
bool OnPath(const std::string& tools) {
    return Shell("for t in " + tools + "; do command -v $t >/dev/null || exit 1; done", "").ExitCode == 0;
}

const char* const Square = "point 1 (0,0,0)\npoint 2 (10,0,0)\npoint 3 (10,10,0)\npoint 4 (0,10,0)\n";
const char* const BoxFace = "face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"BOX.PCX\"\n";
const char* const Texture = "SCENE.SHP:6: texture file \"BOX.PCX\": ";
// Ends a finding about a picture form the viewer does not read as meant. It holds the line end, so
// the next finding or the counts can follow directly.
const char* const ReadAs = " (the viewer reads 8 bits per pixel in one plane)\n";
const char* const BoxTree = "SCENE.SHP: 4 vertices, 1 face, 1 texture\n";
// The second half of a line about the palette picture; a case puts the reason in front, such as a
// missing palette or a file of another kind.
const char* const Whatever = "the scene's colours are its last 768 bytes, whatever they hold\n";

// Each picture is made the way a user makes it (ImageMagick, netpbm) where
// the tools are on the machine, else with the project's own encoder.
TEST(Shpcheck, NamesWhatTheViewerShowsOtherwiseThanMeant) {
    // A case has one scene and up to two ways to make its picture: Command, if the machine has the
    // Tools, or else the ready bytes in Made. Both ways must lead to the same text in Says. With a
    // null Picture the case is about points or sub-objects, and Tools, Command and Made go unused.
    struct Case {
        const char* What;
        std::string Scene;    // the "#object" block's lines
        const char* Picture;  // the file the case makes, or nullptr
        const char* Tools;    // what Command needs
        const char* Command;  // run in the scene directory
        std::string Made;     // the picture without the tools
        std::string Says;     // shpcheck's whole output
    };
    // A square with one textured face. The cases about the palette picture use a scene of a single
    // point instead, so no texture finding mixes into their report.
    const std::string box = std::string(Square) + BoxFace;
    const std::string gradient = "convert -size 64x64 gradient:red-blue";
    // Some expected numbers follow from the data. The cut picture keeps 300 - 128 = 172 bytes
    // after its header. A row of 64 equal pixels takes three bytes, a run of 63 and the last
    // pixel, so 57 rows (171 bytes) are whole and the data ends in row 57, counted from 0. The
    // picture with its own palette uses colours 1 and 0: colour 1 is the one that differs, while
    // colour 0 is reported as transparent instead. The corners on one line lie at 0, 1 and 3 times
    // (10, 5, -5).
    const std::vector<Case> cases = {
        {"24-bit colour", box, "BOX.PCX", "convert", "convert -size 64x64 gradient:red-blue in.png && convert in.png PCX:BOX.PCX",
         Reformed(192, 64, 64, 8, 3),
         std::string(Texture) + "24-bit colour in 3 planes: only the first plane is read" + ReadAs + BoxTree},
        {"a PNG picture", box, "BOX.PCX", "convert", "convert -size 64x64 gradient:red-blue PNG:BOX.PCX",
         Starting("\x89PNG\r\n\x1a\n"),
         std::string(Texture) + "a PNG picture, not a PCX picture: the face shows whatever its bytes decode to\n" +
             BoxTree},
        {"a GIF picture", box, "BOX.PCX", "convert", "convert -size 64x64 gradient:red-blue GIF:BOX.PCX",
         Starting("GIF89a"),
         std::string(Texture) + "a GIF picture, not a PCX picture: the face shows whatever its bytes decode to\n" +
             BoxTree},
        {"a JPEG picture", box, "BOX.PCX", "convert", "convert -size 64x64 gradient:red-blue JPEG:BOX.PCX",
         Starting("\xff\xd8\xff\xe0"),
         std::string(Texture) + "a JPEG picture, not a PCX picture: the face shows whatever its bytes decode to\n" +
             BoxTree},
        {"a BMP picture", box, "BOX.PCX", "convert", "convert -size 64x64 gradient:red-blue BMP:BOX.PCX",
         Starting("BM"),
         std::string(Texture) + "a BMP picture, not a PCX picture: the face shows whatever its bytes decode to\n" +
             BoxTree},
        {"1 bit per pixel", box, "BOX.PCX", "pbmmake ppmtopcx", "pbmmake -g 64 64 | ppmtopcx > BOX.PCX",
         Reformed(8, 64, 64, 1, 1),
         std::string(Texture) + "1 bit per pixel: each byte of 8 pixels is read as one pixel" + ReadAs + BoxTree},
        {"4 bits per pixel", box, "BOX.PCX", "pgmramp ppmtopcx", "pgmramp -lr 16 16 | ppmtopcx -packed > BOX.PCX",
         Reformed(8, 16, 16, 4, 1),
         std::string(Texture) + "4 bits per pixel: each byte of 2 pixels is read as one pixel" + ReadAs + BoxTree},
        {"16 colours in planes", box, "BOX.PCX", "pgmramp ppmtopcx", "pgmramp -lr 16 16 | ppmtopcx > BOX.PCX",
         Reformed(8, 16, 16, 1, 4),
         std::string(Texture) +
             "1 bit per pixel in 4 planes: only the first plane is read, and each byte of 8 pixels is read as one "
             "pixel" +
             ReadAs + BoxTree},
        {"a picture cut off after 300 bytes", box, "BOX.PCX", "convert head",
         "convert -size 64x64 xc:red -colors 256 PCX:FULL.PCX && head -c 300 FULL.PCX > BOX.PCX",
         PictureFile(64, 64, 1).substr(0, 300),
         std::string(Texture) + "the picture data ends at row 57 of 64: the rows from there on are blank or garbage\n" +
             BoxTree},
        {"a texture with its own palette", box, "BOX.PCX", "convert ppmtopcx",
         "convert -size 32x64 xc:red xc:blue +append ppm:- | ppmtopcx -8bit > BOX.PCX",
         OwnPalette(1, 0, {0, 0, 255}, {255, 0, 0}),
         std::string(Texture) +
             "its own palette differs from the scene's in the one colour it uses: the face shows the scene's "
             "colours, not its own\n" +
             Texture +
             "2048 of its 4096 pixels will be transparent: they use colour 0, which the viewer leaves transparent, "
             "though its own palette gives colour 0 the colour (0, 0, 255)\n" +
             BoxTree},
        {"a visible colour at colour 0", box, "BOX.PCX", "convert", "convert -size 64x64 xc:red -type palette PCX:BOX.PCX",
         OwnPalette(0, 0, {255, 0, 0}, {0, 0, 0}),
         std::string(Texture) +
             "4096 of its 4096 pixels will be transparent: they use colour 0, which the viewer leaves transparent, "
             "though its own palette gives colour 0 the colour (255, 0, 0)\n" +
             BoxTree},
        {"a 24-bit palette picture", "point 1 (0,0,0)\n", "GRAPHICS/HOUSE.PCX", "convert",
         "convert -size 64x64 gradient:red-blue -rotate 90 PCX:GRAPHICS/HOUSE.PCX", Reformed(192, 64, 64, 8, 3),
         "GRAPHICS\\HOUSE.PCX: 24-bit colour in 3 planes, where the palette picture needs 8 bits per pixel in one "
         "plane\n"
         "GRAPHICS\\HOUSE.PCX: no 256-colour palette at its end: " +
             std::string(Whatever) + "SCENE.SHP: 1 vertex, 0 faces, 0 textures\n"},
        {"a 16-colour palette picture", "point 1 (0,0,0)\n", "GRAPHICS/HOUSE.PCX", "pgmramp pnmquant ppmtopcx",
         "pgmramp -lr 256 64 | pnmquant 16 | ppmtopcx > GRAPHICS/HOUSE.PCX", Reformed(128, 64, 256, 1, 4),
         "GRAPHICS\\HOUSE.PCX: 1 bit per pixel in 4 planes, where the palette picture needs 8 bits per pixel in one "
         "plane\n"
         "GRAPHICS\\HOUSE.PCX: no 256-colour palette at its end: " +
             std::string(Whatever) + "SCENE.SHP: 1 vertex, 0 faces, 0 textures\n"},
        {"a BMP palette picture", "point 1 (0,0,0)\n", "GRAPHICS/HOUSE.PCX", "convert",
         "convert -size 64x64 gradient:red-blue BMP:GRAPHICS/HOUSE.PCX", Starting("BM"),
         "GRAPHICS\\HOUSE.PCX: a BMP picture, not a PCX picture: " + std::string(Whatever) +
             "SCENE.SHP: 1 vertex, 0 faces, 0 textures\n"},
        {"corners at one place", "point 1 (0,0,0)\npoint 2 (0,0,0)\npoint 3 (10,10,0)\npoint 4 (0,10,0)\n" +
                                     std::string(BoxFace),
         nullptr, "", "", "",
         "SCENE.SHP:6: the face is never drawn: corners 0 and 1 (vertices 1 and 2) are at one place (the viewer "
         "tells the side a face shows from its first three corners)\n" +
             std::string(BoxTree)},
        {"corners on one line", "point 1 (0,0,0)\npoint 2 (10,5,-5)\npoint 3 (30,15,-15)\npoint 4 (0,10,0)\n" +
                                    std::string(BoxFace),
         nullptr, "", "", "",
         "SCENE.SHP:6: the face flickers on and off: its first three corners (vertices 1, 2 and 3) lie on one "
         "line, so the rounding on the screen decides from frame to frame whether it is drawn (the viewer tells "
         "the side a face shows from its first three corners)\n" +
             std::string(BoxTree)},
        {"a sub-object hung on no vertex", box + "subobj 9 (0,0,0) \"PART.SHP\"\n", nullptr, "", "", "",
         "SCENE.SHP:7: sub-object anchor: vertex 9 is not defined by any \"point\" line; the sub-object is never "
         "placed\n" +
             std::string("SCENE.SHP: 4 vertices, 2 faces, 1 texture\n  PART.SHP: 0 vertices, 0 faces, 0 textures (never placed)\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TempDir dir;
        WriteScene(dir, "#object\n" + c.Scene + "#end\n");
        // A small BOX.PCX that gives no finding and an empty PART.SHP are there for each case, so
        // the report holds only what the case sets up. The case's own picture comes after them
        // because it replaces BOX.PCX or the GRAPHICS/HOUSE.PCX from WriteScene.
        dir.Write("BOX.PCX", PictureFile(8, 8, 1));
        dir.Write("PART.SHP", "#object\n#end\n");
        if (c.Picture) {
            // One missing tool is enough to take the ready bytes. Where the tools are there, a
            // command that fails ends the whole test, so a broken recipe is not hidden by the
            // other way of making the picture.
            if (OnPath(c.Tools)) {
                ProgramResult made = Shell(c.Command, dir.Path);
                ASSERT_EQ(made.ExitCode, 0) << c.Command << "\n" << made.Stderr;
            } else {
                dir.Write(c.Picture, c.Made);
            }
        }
        ProgramResult r = RunTool("shpcheck", {}, {.WorkDir = dir.Path});
        EXPECT_EQ(r.ExitCode, 1) << r.Stderr;
        // The whole output is compared, so a finding too many fails the case just as a missing one
        // does.
        EXPECT_EQ(r.Stdout, c.Says);
    }
}

}  // namespace
