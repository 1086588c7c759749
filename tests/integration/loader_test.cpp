/*
 * Runs the viewer and the renderer on scenes in scratch directories and checks how loading ends:
 * with the expected counts, or with the exit code and text of a failure. Some scenes are copied
 * from the fixtures, others are written by the test. Scenes that could keep a loader busy without
 * end run under a time limit, so that they fail instead of hanging.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/run_program.h"
#include "tests/support/scene_files.h"
#include "tests/support/text_match.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

std::string FixtureScenes() { return (fs::path(SHP_FIXTURES) / "scenes").string(); }

// Copies a fixture scene into dir, with a palette picture when it has none.
void CopyFixture(const TempDir& dir, const std::string& name) {
    // Copies the contents of the fixture, subfolders included, and replaces files already there.
    // The picture is added only afterwards, so a fixture's own HOUSE.PCX is kept.
    fs::copy(fs::path(FixtureScenes()) / name, dir.Path, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    if (!fs::exists(fs::path(dir.Path) / "GRAPHICS" / "HOUSE.PCX")) dir.Write("GRAPHICS/HOUSE.PCX", PalettePicture());
}

TEST(LoaderProgram, CountsOfFixtureScenes) {
    struct Case {
        const char* Fixture;
        const char* Counts;
    };
    for (Case c : {Case{"counts", "12\n1\n"}, Case{"house", "18\n8\n"}}) {
        SCOPED_TRACE(c.Fixture);
        TempDir dir;
        CopyFixture(dir, c.Fixture);
        ProgramResult r = RunTool("shpview", {}, {.WorkDir = dir.Path, .Stdin = "\n"});
        EXPECT_EQ(r.ExitCode, 0) << r.Stdout << r.Stderr;
        EXPECT_EQ(r.Stdout, c.Counts);
        r = RunTool("shprender", {"--frames", "3", "--raw", "--out", "frames"}, {.WorkDir = dir.Path, .Stdin = "\n"});
        EXPECT_EQ(r.ExitCode, 0) << r.Stdout << r.Stderr;
        EXPECT_EQ(r.Stdout, c.Counts);
    }
}

TEST(LoaderProgram, MissingSubObjectFileIsRuntimeError2) {
    TempDir dir;
    CopyFixture(dir, "missing");
    ProgramResult r = RunTool("shpview", {}, {.WorkDir = dir.Path, .Stdin = "\n"});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_TRUE(Matches(r.Stdout, RuntimeErrorLine(2))) << r.Stdout;
}

TEST(LoaderProgram, CycleStopsWithTheChain) {
    TempDir dir;
    CopyFixture(dir, "cycle");
    // The short limit turns an endless descent into a reported failure. The expected chain ends at
    // the first file met a second time, A.SHP, and the exit code is 1, not a runtime error's
    // number.
    ProgramResult r = RunTool("shpview", {}, {.WorkDir = dir.Path, .Stdin = "\n", .TimeoutSeconds = 20});
    EXPECT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stdout, "SCENE.SHP -> A.SHP -> B.SHP -> A.SHP\n");
}

TEST(LoaderProgram, AbsurdCylinderIsRuntimeError203Promptly) {
    TempDir dir;
    // The range 1 to 2000000000 asks for two thousand million particles from a single line.
    WriteScene(dir, "#object\n"
                    "pixelcyl 0 (0,0,0) (0,0,0) 1 2000000000 0 15 (9,9,9) (0,0,0) (0,0,0) (0,0,0)\n"
                    "#end\n");
    // A viewer that set out to make the particles would be stopped by the limit.
    ProgramResult r = RunTool("shpview", {}, {.WorkDir = dir.Path, .Stdin = "\n", .TimeoutSeconds = 30});
    EXPECT_FALSE(r.TimedOut) << "not ended within 30 s";
    EXPECT_EQ(r.ExitCode, 203);
    EXPECT_TRUE(Matches(r.Stdout, RuntimeErrorLine(203))) << r.Stdout;
}

// Builds a chain in which file i names file i + 1 and file 1000 names none, so the nesting ends
// without a cycle. The names use a backslash in the scene while the files lie under "N/" on disk.
TEST(LoaderProgram, ThousandNestedFilesLoadAndRender) {
    constexpr int Depth = 1000;
    TempDir dir;
    WriteScene(dir, "#object\npoint 1 (0,0,0)\npoint 2 (3,0,0)\nsubobj 2 (0,10,0) \"N\\1.SHP\"\n#end\n");
    for (int i = 1; i <= Depth; ++i) {
        std::string body = "#object\npoint 1 (0,0,0)\npoint 2 (3,0,0)\npixelcyl 0 (0,0,0) (0,0,0) 5 6 0 15 (9,9,0) (0,0,0) (0,0,0) (0,0,0)\n";
        if (i < Depth) body += "subobj 2 (0,10,0) \"N\\" + std::to_string(i + 1) + ".SHP\"\n";
        dir.Write("N/" + std::to_string(i) + ".SHP", body + "#end\n");
    }
    ProgramResult r = RunTool("shprender", {"--frames", "2", "--raw", "--out", "frames"},
                              {.WorkDir = dir.Path, .Stdin = "\n", .TimeoutSeconds = 60});
    EXPECT_EQ(r.ExitCode, 0) << r.Stdout << r.Stderr;
    // Only the root's own two points and one sub-object are counted; the points and cylinders of
    // the thousand files below it add nothing.
    EXPECT_EQ(r.Stdout, "2\n1\n");
}

}  // namespace
