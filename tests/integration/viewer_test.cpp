/*
 * Runs shpview as a separate process on small scenes in temporary directories and checks its exit
 * code and both output streams. A scene needs SCENE.SHP and GRAPHICS/HOUSE.PCX; leaving one out
 * gives a run-time error line on standard output and exit code 2. With both present, a line on
 * standard input ends the viewer, which then prints two counts. Wrong arguments and a missing
 * display are reported on standard error instead.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/run_program.h"
#include "tests/support/scene_files.h"
#include "tests/support/text_match.h"

using namespace testsupport;

namespace {

TEST(Viewer, EnterOnStdinEndsAndPrintsTheCounts) {
    TempDir dir;
    // The object is empty, so both counts are 0. The line ends here are CR LF, while the other
    // scenes use a bare LF; both must read the same.
    WriteScene(dir, "#object\r\n#end\r\n");
    ProgramResult r = RunTool("shpview", {}, {.WorkDir = dir.Path, .Stdin = "\n"});
    EXPECT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout, "0\n0\n");
}

TEST(Viewer, OtherKeyOnStdinWaitsForTheLineEnd) {
    TempDir dir;
    WriteScene(dir, "#object\n#end\n");
    // The text before the newline must change neither the exit code nor the counts.
    ProgramResult r = RunTool("shpview", {}, {.WorkDir = dir.Path, .Stdin = "q then more\n"});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout, "0\n0\n");
}

TEST(Viewer, MissingSceneIsRuntimeError2) {
    TempDir dir;
    // Only the palette is written, so the scene is the one file that can be missing.
    dir.Write("GRAPHICS/HOUSE.PCX", PalettePicture());
    ProgramResult r = RunTool("shpview", {}, {.WorkDir = dir.Path, .Stdin = "\n"});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_TRUE(Matches(r.Stdout, RuntimeErrorLine(2))) << r.Stdout;
}

TEST(Viewer, MissingPaletteIsRuntimeError2) {
    TempDir dir;
    dir.Write("SCENE.SHP", "#object\n#end\n");
    ProgramResult r = RunTool("shpview", {}, {.WorkDir = dir.Path, .Stdin = "\n"});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_TRUE(Matches(r.Stdout, RuntimeErrorLine(2))) << r.Stdout;
}

TEST(Viewer, ErrorAddressesAreStableAndNameTheOperation) {
    TempDir noScene, noPalette;
    noScene.Write("GRAPHICS/HOUSE.PCX", PalettePicture());
    noPalette.Write("SCENE.SHP", "#object\n#end\n");
    // Two separate processes fail in the same way, so an address that varied from run to run would
    // show up here. The third run also ends with error 2 but in another operation, and its line
    // must differ.
    ProgramResult a = RunTool("shpview", {}, {.WorkDir = noScene.Path, .Stdin = "\n"}), b = RunTool("shpview", {}, {.WorkDir = noScene.Path, .Stdin = "\n"});
    ProgramResult c = RunTool("shpview", {}, {.WorkDir = noPalette.Path, .Stdin = "\n"});
    EXPECT_EQ(a.Stdout, b.Stdout);
    EXPECT_NE(a.Stdout, c.Stdout);
}

TEST(Viewer, SceneDirectoryArgumentHelpVersionAndUsage) {
    TempDir dir;
    WriteScene(dir, "#object\n#end\n");
    // Running from / means the scene can be found only through the directory argument.
    ProgramResult r = RunTool("shpview", {dir.Path}, {.WorkDir = "/", .Stdin = "\n"});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout, "0\n0\n");

    r = RunTool("shpview", {"--help"}, {.WorkDir = dir.Path});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_NE(r.Stdout.find("usage: shpview"), std::string::npos);

    r = RunTool("shpview", {"--version"}, {.WorkDir = dir.Path});
    EXPECT_EQ(r.ExitCode, 0);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // output begins with the program's name.
    EXPECT_EQ(r.Stdout.rfind("shpview ", 0), 0u);

    // An unknown option, one argument too many and a directory that does not exist. They share
    // exit code 2 with a missing scene file, but the message goes to standard error and standard
    // output stays empty.
    for (auto bad : std::vector<std::vector<std::string>>{{"--bogus"}, {"a", "b"}, {"/no/such/dir"}}) {
        r = RunTool("shpview", bad, {.WorkDir = dir.Path, .Stdin = "\n"});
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
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(free))) ++free;
    // If sockets X90 and X91 exist, the loop stops at 92 and this becomes ":92".
    std::string none = ":" + std::to_string(free);
    // The rows cover no display variable at all, a display that does not answer, and the same dead
    // display with the x11 driver chosen by hand, which must give the same message.
    struct Case {
        std::vector<std::string> Env;   // a NAME without "=" removes NAME
        std::string Says;
    } cases[] = {
        {{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, "no display: DISPLAY and WAYLAND_DISPLAY are not set"},
        {{"DISPLAY=" + none, "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, "cannot connect to display " + none},
        {{"DISPLAY=" + none, "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11"}, "cannot connect to display " + none},
    };
    for (const Case& c : cases) {
        // A viewer that ran on would never end: its standard input stays open.
        ProgramResult r =
            RunTool("shpview", {}, {.WorkDir = dir.Path, .KeepStdinOpen = true, .TimeoutSeconds = 30, .Env = c.Env});
        EXPECT_FALSE(r.TimedOut) << "not ended within 30 s: " << c.Says;
        EXPECT_EQ(r.ExitCode, 1) << c.Says;
        EXPECT_EQ(r.Stdout, "");
        // The whole stream is compared, so an extra line from a library underneath would fail the
        // test too.
        EXPECT_EQ(r.Stderr, "shpview: " + c.Says + " (shprender makes frames without one)\n");
    }
}

}  // namespace
