// shpexport as a user runs it: the files each format writes and nothing
// else, bad command lines, outputs that cannot be written (a reason, the
// run-time error, nothing left behind) and scenes that stop loading (the
// same line and exit code as the viewer's other front ends).
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/scene_files.h"
#include "tests/support/text_match.h"
#include "tests/support/run_program.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// One textured square, the texture a 4x4 picture of colour 7 (scaled to
// 256x256), and one particle.
void WriteSquareScene(const TempDir& dir) {
    // The picture is built by hand from a 128-byte header, 16 pixel bytes and a palette at the
    // end. Bytes 8 and 10 hold the largest x and y, both 3, so the picture is 4 by 4; byte 65
    // gives one plane and byte 66 four bytes per line. The pixel value 07 lies below C0, so it
    // needs no run count.
    std::string pcx(128, '\0');
    pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8;
    pcx[8] = 3, pcx[10] = 3, pcx[65] = 1, pcx[66] = 4;
    pcx += std::string(16, '\x07');
    pcx += '\x0c' + std::string(768, '\x10');
    dir.Write("TEX/SQUARE.PCX", pcx);
    // Both faces have the same corners, but TEX/NONE.PCX is not written here. The first face
    // accounts for the 2 triangles drawn in the summaries, the second for the 1 quad reported as
    // left out.
    WriteScene(dir,
               "#object\n"
               "point 1 (-10, -10, 0)\npoint 2 (10, -10, 0)\npoint 3 (10, 10, 0)\npoint 4 (-10, 10, 0)\n"
               "face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"TEX\\SQUARE.PCX\"\n"
               "face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"TEX\\NONE.PCX\"\n"
               "pixelcyl r1 (0,0,0) (0,0,0) 9 9 0 5 (5,0,0) (5,0,0) (0,0,0) (0,0,0)\n"
               "#end\n");
}

// Lists the top level without descending, so a scratch directory or a dangling link left there
// shows up by name. The set makes the order in which the system returns entries irrelevant.
std::set<std::string> Entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

TEST(ShpexportTest, EachFormatWritesItsFilesAndNothingElse) {
    TempDir scene;
    WriteSquareScene(scene);
    // One of most things: the counts say so in the singular.
    const std::string glTF = ": 4 nodes, 2 meshes, 2 triangles drawn, 2 materials, 1 texture, 1 particle, "
                             "one turn animated\n";
    // A .glb holds everything in one file; the other formats add companions named after OUT
    // without its ending, the picture also after its texture. The last case checks that the ending
    // is recognised in capitals and the name kept as typed.
    const struct {
        std::string Out;
        std::set<std::string> Files;
        std::string Summary;
    } cases[] = {
        {"square.glb", {"square.glb"}, glTF},
        {"square.gltf", {"square.gltf", "square.bin", "square-SQUARE.png"}, glTF},
        {"square.obj", {"square.obj", "square.mtl", "square-SQUARE.png"}, ": frame 0, 2 triangles, 1 texture\n"},
        {"SQUARE.GLB", {"SQUARE.GLB"}, glTF},
    };
    for (const auto& c : cases) {
        TempDir out;
        // Twice: the second run replaces the files of the first.
        for (int run = 0; run < 2; ++run) {
            ProgramResult r = RunTool("shpexport", {scene.Path, c.Out}, {.WorkDir = out.Path});
            EXPECT_EQ(r.ExitCode, 0) << c.Out << ": " << r.Stderr;
            EXPECT_EQ(r.Stdout, "") << c.Out;
            EXPECT_NE(r.Stderr.find("wrote " + c.Out + c.Summary), std::string::npos) << r.Stderr;
            EXPECT_NE(r.Stderr.find("left out what the viewer never draws: 1 quad, 0 sub-objects\n"),
                      std::string::npos)
                << r.Stderr;
            EXPECT_EQ(Entries(out.Path), c.Files) << c.Out;
        }
    }
    // The OBJ: the two triangles of the square, textured.
    TempDir out;
    // A single operand is OUT, and the scene is then taken from the working directory. The .obj
    // must name its companions without the directory part of OUT.
    ASSERT_EQ(RunTool("shpexport", {out.Path + "/sq.obj"}, {.WorkDir = scene.Path}).ExitCode, 0);
    const std::string obj = ReadFile(out.Path + "/sq.obj");
    EXPECT_NE(obj.find("mtllib sq.mtl\n"), std::string::npos);
    EXPECT_NE(obj.find("usemtl SQUARE\n"), std::string::npos);
    std::string faces;
    // Collects the face lines, stepping to the character after each line end. When no line end
    // follows, find returns npos and adding 1 would give 0, restarting the scan for ever, so the
    // loop breaks out before that step.
    for (size_t at = 0; at < obj.size(); at = obj.find('\n', at) + 1) {
        if (obj.compare(at, 2, "f ") == 0) faces += obj.substr(at, obj.find('\n', at) - at + 1);
        if (obj.find('\n', at) == std::string::npos) break;
    }
    // The pairs are position and texture coordinate indices. The square is cut along the diagonal
    // between corners 1 and 3, and both triangles run against the numbering: 1, 3, 2 and 1, 4, 3.
    EXPECT_EQ(faces, "f 1/1 3/3 2/2\nf 1/1 4/4 3/3\n") << obj;
    EXPECT_NE(ReadFile(out.Path + "/sq.mtl").find("map_Kd sq-SQUARE.png\n"), std::string::npos);
}

TEST(ShpexportTest, BadCommandLinesAreRefusedWithAReason) {
    TempDir scene;
    WriteSquareScene(scene);
    // Says need only be the start of the message, since it is searched for after the program's
    // name. The cases separate an OUT without a known ending, such as glb with no dot, from .glb,
    // which is an ending with no name.
    const struct {
        std::vector<std::string> Args;
        const char* Says;
    } cases[] = {
        {{"out.txt"}, "OUT must end in .glb, .gltf or .obj: out.txt"},
        {{"out"}, "OUT must end in .glb, .gltf or .obj: out"},
        {{"glb"}, "OUT must end in .glb, .gltf or .obj: glb"},
        {{".glb"}, "OUT needs a name before its ending: .glb"},
        {{}, "no OUT given"},
        {{".", "a.glb", "b.glb"}, "more than a scene directory and OUT: b.glb"},
        {{"--frame", "x", "a.glb"}, "option --frame wants a whole number from 0 to 999999, not 'x'"},
        {{"--frame=1000000", "a.glb"}, "option --frame wants a whole number"},
        {{"--scale", "0", "a.glb"}, "option --scale wants a number above 0, not '0'"},
        {{"--scale"}, "option '--scale' needs a value"},
        {{"--no-animation=1", "a.glb"}, "option '--no-animation' takes no value"},
        {{"--bogus", "a.glb"}, "unknown option '--bogus'"},
        {{"--no", "a.glb"}, "option '--no' is ambiguous: --no-animation, --no-particles"},
        {{"/no/such/scene/dir", "a.glb"}, "cannot enter /no/such/scene/dir"},
    };
    for (const auto& c : cases) {
        ProgramResult r = RunTool("shpexport", c.Args, {.WorkDir = scene.Path});
        const std::string what = c.Args.empty() ? "(none)" : c.Args.back();
        EXPECT_EQ(r.ExitCode, 2) << what;
        EXPECT_NE(r.Stderr.find(std::string("shpexport: ") + c.Says), std::string::npos) << what << ": " << r.Stderr;
        EXPECT_EQ(r.Stdout, "") << what;
    }
    // The runs work inside the scene directory, so an a.glb written before the refusal would
    // appear here. The parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(Entries(scene.Path), (std::set<std::string>{"SCENE.SHP", "GRAPHICS", "TEX"}));
}

// The command line reads as the other tools' do: abbreviated long options,
// values after "=", options after operands, and "--" before an OUT that
// starts with "-".
TEST(ShpexportTest, TheCommandLineReadsAsTheOtherToolsDo) {
    TempDir scene;
    WriteSquareScene(scene);
    TempDir out;
    // --no-anim is long enough to tell --no-animation from --no-particles, which --no alone is
    // not.
    const ProgramResult r =
        RunTool("shpexport", {scene.Path, "--no-anim", "--fr=3", "--", "-posed.glb"}, {.WorkDir = out.Path});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_NE(r.Stderr.find("wrote -posed.glb:"), std::string::npos) << r.Stderr;
    EXPECT_NE(r.Stderr.find("posed at frame 3"), std::string::npos) << r.Stderr;
    EXPECT_EQ(Entries(out.Path), (std::set<std::string>{"-posed.glb"}));
}

// The frames run up to --frame count on a terminal, in one line that is
// cleared before the summary; in a pipe or with --quiet only the summary.
TEST(ShpexportTest, ProgressOnATerminalOnly) {
    TempDir scene, out;
    WriteSquareScene(scene);
    const ProgramResult piped = RunTool("shpexport", {scene.Path, "--frame=40", "a.glb"}, {.WorkDir = out.Path});
    ASSERT_EQ(piped.ExitCode, 0) << piped.Stderr;
    // rfind with position 0 can match at the very start and nowhere else, so this says that
    // nothing was printed before the summary.
    ASSERT_EQ(piped.Stderr.rfind("shpexport: wrote ", 0), 0u) << piped.Stderr;
    std::string summary;  // on the terminal its line ends are CR LF
    for (char c : piped.Stderr) summary += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const ProgramResult quiet =
        RunTool("shpexport", {scene.Path, "--frame=40", "-q", "a.glb"}, {.WorkDir = out.Path, .StderrOnTerminal = true});
    EXPECT_EQ(quiet.Stderr, summary);
    const ProgramResult shown =
        RunTool("shpexport", {scene.Path, "--frame=40", "a.glb"}, {.WorkDir = out.Path, .StderrOnTerminal = true});
    ASSERT_EQ(shown.ExitCode, 0) << shown.Stderr;
    // Frames 0 to 40 are run, hence 41 in the count.
    EXPECT_EQ(shown.Stderr.rfind("frame 0 of 41, 0 %", 0), 0u) << shown.Stderr;
    ASSERT_GT(shown.Stderr.size(), summary.size());
    // The 4 is the length of the clearing sequence: carriage return, escape, [ and K. Comparing
    // the tail shows that the line is cleared directly before the summary and that nothing follows
    // it.
    EXPECT_EQ(shown.Stderr.substr(shown.Stderr.size() - summary.size() - 4), "\r\033[K" + summary) << shown.Stderr;
}

TEST(ShpexportTest, AnOutputThatCannotBeWrittenLeavesNothingBehind) {
    TempDir scene;
    WriteSquareScene(scene);
    TempDir out;
    // The obstacles are a plain file where a directory is needed, and directories that already
    // hold the names to be written. The .gltf and .obj cases matter because these formats write
    // companions that could be left over.
    out.Write("file", "x");
    fs::create_directory(out.Path + "/taken.gltf");
    fs::create_directory(out.Path + "/taken.obj");
    const struct {
        std::string Out;
        int Code;
        std::string Path, Reason;
    } cases[] = {
        {out.Path + "/missing/a.glb", 2, out.Path + "/missing/a.glb", "no such file"},
        {out.Path + "/file/a.glb", 2, out.Path + "/file/a.glb", "no such file (a part of the path is not a directory)"},
        {out.Path + "/taken.gltf", 5, out.Path + "/taken.gltf", "a directory, not a file"},
        {out.Path + "/taken.obj", 5, out.Path + "/taken.obj", "a directory, not a file"},
        {out.Path + "/loop/a.glb", 101, out.Path + "/loop/a.glb", "too many levels of symbolic links"},
    };
    // The link points to itself, so resolving a path through it cannot end.
    fs::create_symlink("loop", out.Path + "/loop");
    for (const auto& c : cases) {
        ProgramResult r = RunTool("shpexport", {c.Out}, {.WorkDir = scene.Path});
        EXPECT_EQ(r.ExitCode, c.Code) << c.Out;
        EXPECT_TRUE(Matches(r.Stderr, "shpexport: cannot write " + c.Path + ": " + c.Reason + " (Runtime error " +
                                          std::to_string(c.Code) + " at 0x########)\n"))
            << r.Stderr;
        // Only what was there before: no scratch directory, no picture or
        // buffer of the failed export.
        EXPECT_EQ(Entries(out.Path), (std::set<std::string>{"file", "loop", "taken.gltf", "taken.obj"})) << c.Out;
        EXPECT_TRUE(fs::is_empty(out.Path + "/taken.gltf"));
    }
}

// Ctrl-C or SIGTERM while the export runs ends it by the signal (a shell
// sees 130 or 143) and removes its scratch folder: OUT's folder is as it
// was, and the progress line is cleared.
TEST(ShpexportTest, AnInterruptedExportLeavesNothingBehind) {
    TempDir scene;
    WriteSquareScene(scene);
    for (int sig : {SIGINT, SIGTERM}) {
        TempDir out;
        out.Write("keep", "x");
        const ProgramResult r = RunTool(
            "shpexport", {scene.Path, "--frame=999999", "a.gltf"},
            {.WorkDir = out.Path, .StderrOnTerminal = true, .SendSignal = sig,
             .SignalWhen = [](const std::string& err) { return err.find("frame 0 of 1000000") != std::string::npos; }});
        EXPECT_EQ(r.ExitCode, -1) << sig << ": " << r.Stderr;
        EXPECT_EQ(r.Signal, sig);
        EXPECT_EQ(Entries(out.Path), std::set<std::string>{"keep"}) << sig;
        EXPECT_EQ(r.Stderr.find('\n'), std::string::npos) << r.Stderr;
        EXPECT_EQ(r.Stderr.substr(r.Stderr.size() - 4), "\r\033[K") << r.Stderr;
    }
}

TEST(ShpexportTest, ASceneThatStopsLoadingStopsTheExportAsItStopsTheViewer) {
    TempDir missing;   // no SCENE.SHP at all
    TempDir cycle;
    // The two files refer to each other: SCENE.SHP hangs A.SHP on a point and A.SHP hangs
    // SCENE.SHP, so following the references would not end by itself.
    WriteScene(cycle, "#object\npoint 1 (0,0,0)\nsubobj 1 (0,0,0) \"A.SHP\"\n#end\n");
    cycle.Write("A.SHP", "#object\npoint 1 (0,0,0)\nsubobj 1 (0,0,0) \"SCENE.SHP\"\n#end\n");
    for (const TempDir* dir : {&missing, &cycle}) {
        TempDir out, frames;
        // The renderer supplies the expected result, so no exit code is written down here.
        // Requiring it to fail first keeps the comparison below from passing when both programs
        // succeed.
        const ProgramResult viewer = RunTool("shprender", {"--raw", "--out", frames.Path, dir->Path});
        ASSERT_NE(viewer.ExitCode, 0);
        const ProgramResult r = RunTool("shpexport", {dir->Path, "a.glb"}, {.WorkDir = out.Path});
        EXPECT_EQ(r.ExitCode, viewer.ExitCode);
        EXPECT_EQ(r.Stdout, viewer.Stdout);
        EXPECT_TRUE(fs::is_empty(out.Path));
    }
}

}  // namespace
