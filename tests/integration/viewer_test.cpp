#include <gtest/gtest.h>

#include <regex>

#include "tests/integration/scene_files.h"
#include "tests/support/run_program.h"

using namespace testsupport;

namespace {

ProgramResult RunViewer(const std::string& dir, const std::string& input, std::vector<std::string> args = {}) {
    ProgramRun run;
    run.Args = {Program("shpview")};
    run.Args.insert(run.Args.end(), args.begin(), args.end());
    run.Stdin = input;
    run.WorkDir = dir;
    run.Env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    run.TimeoutSeconds = 30;
    return testsupport::Run(run);
}

TEST(Viewer, EnterOnStdinEndsAndPrintsTheCounts) {
    TempDir dir;
    WriteScene(dir, "#object\r\n#end\r\n");
    ProgramResult r = RunViewer(dir.Path, "\n");
    EXPECT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout, "0\n0\n");
}

TEST(Viewer, OtherKeyOnStdinWaitsForTheLineEnd) {
    TempDir dir;
    WriteScene(dir, "#object\n#end\n");
    ProgramResult r = RunViewer(dir.Path, "q then more\n");
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout, "0\n0\n");
}

TEST(Viewer, MissingSceneIsRuntimeError2) {
    TempDir dir;
    dir.Write("GRAPHICS/HOUSE.PCX", PalettePicture());
    ProgramResult r = RunViewer(dir.Path, "\n");
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_TRUE(std::regex_match(r.Stdout, std::regex("Runtime error 2 at 0x[0-9A-F]{8}\n"))) << r.Stdout;
}

TEST(Viewer, MissingPaletteIsRuntimeError2) {
    TempDir dir;
    dir.Write("SCENE.SHP", "#object\n#end\n");
    ProgramResult r = RunViewer(dir.Path, "\n");
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_TRUE(std::regex_match(r.Stdout, std::regex("Runtime error 2 at 0x[0-9A-F]{8}\n"))) << r.Stdout;
}

TEST(Viewer, ErrorAddressesAreStableAndNameTheOperation) {
    TempDir noScene, noPalette;
    noScene.Write("GRAPHICS/HOUSE.PCX", PalettePicture());
    noPalette.Write("SCENE.SHP", "#object\n#end\n");
    ProgramResult a = RunViewer(noScene.Path, "\n"), b = RunViewer(noScene.Path, "\n");
    ProgramResult c = RunViewer(noPalette.Path, "\n");
    EXPECT_EQ(a.Stdout, b.Stdout);
    EXPECT_NE(a.Stdout, c.Stdout);
}

TEST(Viewer, SceneDirectoryArgumentHelpVersionAndUsage) {
    TempDir dir;
    WriteScene(dir, "#object\n#end\n");
    ProgramResult r = RunViewer("/", "\n", {dir.Path});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout, "0\n0\n");

    r = RunViewer(dir.Path, "", {"--help"});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_NE(r.Stdout.find("usage: shpview"), std::string::npos);

    r = RunViewer(dir.Path, "", {"--version"});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout.rfind("shpview ", 0), 0u);

    for (auto bad : std::vector<std::vector<std::string>>{{"--bogus"}, {"a", "b"}, {"/no/such/dir"}}) {
        r = RunViewer(dir.Path, "\n", bad);
        EXPECT_EQ(r.ExitCode, 2) << bad[0];
        EXPECT_EQ(r.Stdout, "");
        EXPECT_FALSE(r.Stderr.empty());
    }
}

TEST(Viewer, NoWindowIsOneLineAndExitCode1) {
    TempDir dir;
    WriteScene(dir, "#object\n#end\n");
    ProgramRun run;
    run.Args = {Program("shpview")};
    run.Stdin = "\n";
    run.WorkDir = dir.Path;
    run.Env = {"SDL_VIDEODRIVER=x11", "DISPLAY=:none-such"};
    run.TimeoutSeconds = 30;
    ProgramResult r = testsupport::Run(run);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stdout, "");
    EXPECT_NE(r.Stderr.find("cannot open a window"), std::string::npos) << r.Stderr;
}

}  // namespace
