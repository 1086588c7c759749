#include <gtest/gtest.h>

#include <regex>

#include <unistd.h>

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

// Without a display the viewer does not run invisibly: it ends at once with
// one line that says what is missing.  Only a video driver the user chose
// may be an off-screen one.
TEST(Viewer, NoDisplayIsOneLineAndExitCode1) {
    TempDir dir;
    WriteScene(dir, "#object\n#end\n");
    // A display number no server listens on.
    int free = 90;
    while (::access(("/tmp/.X11-unix/X" + std::to_string(free)).c_str(), F_OK) == 0) ++free;
    std::string none = ":" + std::to_string(free);
    struct Case {
        std::vector<std::string> Env;   // a NAME without "=" removes NAME
        std::string Says;
    } cases[] = {
        {{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, "no display: DISPLAY and WAYLAND_DISPLAY are not set"},
        {{"DISPLAY=" + none, "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, "cannot connect to display " + none},
        {{"DISPLAY=" + none, "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11"}, "cannot connect to display " + none},
    };
    for (const Case& c : cases) {
        ProgramRun run;
        run.Args = {Program("shpview")};
        run.KeepStdinOpen = true;   // a viewer that ran on would never end
        run.WorkDir = dir.Path;
        run.Env = c.Env;
        run.TimeoutSeconds = 5;
        ProgramResult r = testsupport::Run(run);
        EXPECT_FALSE(r.TimedOut) << c.Says;
        EXPECT_EQ(r.ExitCode, 1) << c.Says;
        EXPECT_EQ(r.Stdout, "");
        EXPECT_EQ(r.Stderr, "shpview: " + c.Says + " (shprender makes frames without one)\n");
    }
}

}  // namespace
