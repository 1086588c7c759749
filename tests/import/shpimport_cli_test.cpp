// shpimport as a user runs it: models from elsewhere become scene sets that
// shpcheck finds nothing in and shprender draws in the textures' colours;
// bad input gets a reason and writes nothing.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scene_files.h"
#include "tests/support/temp_dir.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// A unit cube as OBJ: six quads, counter-clockwise from outside, textured.
std::string CubeObj(const std::string& mtl) {
    // The edges are 2 units long, from -1 to 1. All six faces share the eight v lines and take the
    // four vt corners in the same order. The closing "l 1 2" is a line element, there to be left
    // out and reported. The file that mtl names has to define the material red.
    return "mtllib " + mtl + "\n"
           "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
           "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
           "usemtl red\n"
           "f 5/1 6/2 7/3 8/4\nf 2/1 1/2 4/3 3/4\nf 6/1 2/2 3/3 7/4\nf 1/1 5/2 8/3 4/4\nf 8/1 7/2 3/3 4/4\nf 1/1 2/2 6/3 5/4\n"
           "l 1 2\n";
}

// The frame shprender draws of dir at frame k, as 64000 palette indices.
std::string RawFrame(const std::string& dir, int k) {
    // The picture is read before this folder goes out of scope. The name has the frame number
    // padded to five digits: frame 45 is in frame-00045.raw.
    TempDir out;
    ProgramResult r = RunTool("shprender", {"--raw", "--out", out.Path, "--start", std::to_string(k), dir});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%05d.raw", k);
    return ReadFile(out.Path + name);
}

void ExpectClean(const std::string& dir) {
    ProgramResult check = RunTool("shpcheck", {dir});
    // shpcheck's own output goes into the failure message, so that its findings can be read in the
    // test log.
    EXPECT_EQ(check.ExitCode, 0) << check.Stdout << check.Stderr;
}

TEST(Shpimport, AnObjModelBecomesACheckedSceneInItsTexturesColours) {
    TempDir dir;
    dir.Write("model/cube.obj", CubeObj("cube.mtl"));
    dir.Write("model/cube.mtl", "newmtl red\nKd 1 1 1\nmap_Kd tex/red.tga\n");
    std::vector<uint8_t> red;
    // Four bytes for each of 16 pixels, 64 in all, as a picture of 4 by 4 needs.
    for (int i = 0; i < 16; ++i) red.insert(red.end(), {200, 30, 20, 255});
    dir.Write("model/tex/red.tga", TgaPicture(4, 4, red));
    // Run inside the temporary folder with relative names, so that the messages, which repeat the
    // names as given, can be compared as fixed text.
    ProgramResult r = RunTool("shpimport", {"model/cube.obj", "scene"}, {.WorkDir = dir.Path});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    // The summary goes to standard error; standard output stays empty.
    EXPECT_EQ(r.Stdout, "");
    EXPECT_NE(r.Stderr.find("shpimport: wrote scene from model/cube.obj\n"), std::string::npos) << r.Stderr;
    // Eight points show that corners shared by faces were not written twice. The six quads were
    // cut into 12 triangles on the way and have to come out joined again.
    EXPECT_NE(r.Stderr.find("1 object, 8 points, 6 faces (6 quads joined from triangle pairs, 0 triangles"), std::string::npos) << r.Stderr;
    // This is the "l 1 2" at the end of CubeObj.
    EXPECT_NE(r.Stderr.find("changed: 1 line: left out\n"), std::string::npos) << r.Stderr;
    const std::string scene = dir.Path + "/scene";
    EXPECT_TRUE(fs::exists(scene + "/SCENE.SHP"));
    EXPECT_TRUE(fs::exists(scene + "/RED.PCX"));
    EXPECT_TRUE(fs::exists(scene + "/GRAPHICS/HOUSE.PCX"));
    ExpectClean(scene);
    // Seen from any side the cube covers the middle of the picture, in the
    // texture's one colour, whatever entry the palette gave it.
    for (int k : {0, 45, 100, 200}) {
        const std::string frame = RawFrame(scene, k);
        ASSERT_EQ(frame.size(), 64000u);
        // Byte 100 * 320 + 160 = 32160 is the middle of a picture 320 wide and 200 high. Entry 0
        // there would mean that the cube is not drawn.
        EXPECT_NE(frame[100 * 320 + 160], 0) << "frame " << k;
        // A second pixel, five rows up and five columns to the left, still on the cube. Equal
        // entries show one flat colour without fixing its number, which the importer is free to
        // choose.
        EXPECT_EQ(frame[100 * 320 + 160], frame[95 * 320 + 155]) << "frame " << k;
    }
}

TEST(Shpimport, ASceneThatShpexportWroteComesBackCheckedAndDrawn) {
    TempDir dir;
    WriteScene(dir,
               "#object\n"
               "point 1 (-20, -20, 0)\npoint 2 (20, -20, 0)\npoint 3 (20, 20, 0)\npoint 4 (-20, 20, 0)\npoint 5 (0, -20, 0)\n"
               "face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"WALL.PCX\"\n"
               "face 4 (0,0) 3 (255,0) 2 (255,255) 1 (0,255) \"WALL.PCX\"\n"
               "subobj 5 (0, 0, 0) \"FLAG.SHP\"\n#end\n");
    dir.Write("WALL.PCX", PictureFile(8, 8, 77));
    dir.Write("FLAG.SHP", "#object\npoint 1 (0, 0, 0)\npoint 2 (10, -10, 0)\npoint 3 (0, -20, 0)\n"
                          "face 1 (0,0) 2 (255,0) 3 (255,255) 3 (0,255) \"WALL.PCX\"\n"
                          "face 3 (0,0) 2 (255,0) 1 (255,255) 1 (0,255) \"WALL.PCX\"\n#end\n");
    ProgramResult e = RunTool("shpexport", {dir.Path, dir.Path + "/x.glb"});
    ASSERT_EQ(e.ExitCode, 0) << e.Stderr;
    // The palette is given by its full path, model and output relative to WorkDir. Importing with
    // the scene's own palette is what lets the last check look for entry 77 by number.
    ProgramResult r = RunTool("shpimport", {"--palette", dir.Path + "/GRAPHICS/HOUSE.PCX", "x.glb", "back"}, {.WorkDir = dir.Path});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    ExpectClean(dir.Path + "/back");
    // The node tree: the flag is a sub-object file of its own.
    size_t shp = 0;
    // Adds 1 for each file whose extension is .SHP in capitals, the form in which the importer
    // writes them.
    for (const auto& f : fs::directory_iterator(dir.Path + "/back")) shp += f.path().extension() == ".SHP";
    EXPECT_GE(shp, 2u);
    const std::string frame = RawFrame(dir.Path + "/back", 0);
    EXPECT_NE(frame.find(char(77)), std::string::npos);  // the wall's entry, through the palette given
}

// An empty folder that exists receives the scene, also as the current one;
// a scene file as OUTDIR names its folder, as it does for the viewer.
TEST(Shpimport, AnEmptyFolderReceivesTheScene) {
    // Wrote is the folder as the summary names it: "empty/SCENE.SHP" is cut to its folder, while
    // "." and "empty/" are repeated as typed.
    const struct {
        std::string WorkDir, Out, Wrote;
    } cases[] = {
        {"", "empty/SCENE.SHP", "empty"},
        {"here", ".", "."},
        {"", "empty/", "empty/"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.Write("ok.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        fs::create_directory(dir.Path + "/empty");
        fs::create_directory(dir.Path + "/here");
        // The model lies in the temporary folder itself, so from inside "here" it is one level up.
        const std::string model = c.WorkDir.empty() ? "ok.obj" : "../ok.obj";
        ProgramResult r = RunTool("shpimport", {model, c.Out}, {.WorkDir = dir.Path + "/" + c.WorkDir});
        ASSERT_EQ(r.ExitCode, 0) << c.Out << ": " << r.Stderr;
        EXPECT_NE(r.Stderr.find("shpimport: wrote " + c.Wrote + " from " + model + "\n"), std::string::npos) << r.Stderr;
        // Where the scene must be: in "empty", or in the working folder when the output was ".".
        const std::string scene = dir.Path + "/" + (c.WorkDir.empty() ? "empty" : c.WorkDir);
        EXPECT_TRUE(fs::is_regular_file(scene + "/SCENE.SHP")) << c.Out;
        EXPECT_TRUE(fs::is_regular_file(scene + "/GRAPHICS/HOUSE.PCX")) << c.Out;
        // Names that begin with a dot would be the importer's scratch files, which have to be gone
        // after a successful run.
        for (const auto& f : fs::directory_iterator(scene))
            EXPECT_NE(f.path().filename().string()[0], '.') << c.Out << ": left behind: " << f.path();
        ExpectClean(scene);
    }
}

// The textures are counted on a terminal, in one line that is cleared
// before the summary; in a pipe or with --quiet only the summary.
TEST(Shpimport, ProgressOnATerminalOnly) {
    TempDir dir;
    dir.Write("cube.obj", CubeObj("cube.mtl"));
    dir.Write("cube.mtl", "newmtl red\nKd 1 1 1\nmap_Kd red.tga\n");
    std::vector<uint8_t> red;
    for (int i = 0; i < 16; ++i) red.insert(red.end(), {200, 30, 20, 255});
    dir.Write("red.tga", TgaPicture(4, 4, red));
    // Three runs of the same import, into a, b and c, since a folder that has been filled is
    // refused.
    const ProgramResult piped = RunTool("shpimport", {"cube.obj", "a"}, {.WorkDir = dir.Path});
    ASSERT_EQ(piped.ExitCode, 0) << piped.Stderr;
    // rfind with position 0 can match at the very start alone, so this says that the text begins
    // with the line: nothing was printed before the summary.
    ASSERT_EQ(piped.Stderr.rfind("shpimport: wrote a from cube.obj\n", 0), 0u) << piped.Stderr;
    // What follows the first line is the same for all three runs, as just that line names the
    // output folder. It is taken from the piped run and serves as the pattern for the other two.
    std::string summary;  // on the terminal its line ends are CR LF
    for (char c : piped.Stderr.substr(piped.Stderr.find('\n') + 1))
        summary += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const ProgramResult quiet = RunTool("shpimport", {"-q", "cube.obj", "b"}, {.WorkDir = dir.Path, .StderrOnTerminal = true});
    EXPECT_EQ(quiet.Stderr, "shpimport: wrote b from cube.obj\r\n" + summary);
    const ProgramResult shown = RunTool("shpimport", {"cube.obj", "c"}, {.WorkDir = dir.Path, .StderrOnTerminal = true});
    ASSERT_EQ(shown.ExitCode, 0) << shown.Stderr;
    EXPECT_EQ(shown.Stderr.rfind("texture 0 of 1, 0 %", 0), 0u) << shown.Stderr;
    // A carriage return and ESC [ K go back to the start of the progress line and clear it, so the
    // summary does not begin behind the rest of a longer text.
    const std::string end = "\r\033[Kshpimport: wrote c from cube.obj\r\n" + summary;
    // Guards the subtraction below, which would wrap round if the output were shorter than end.
    ASSERT_GT(shown.Stderr.size(), end.size());
    EXPECT_EQ(shown.Stderr.substr(shown.Stderr.size() - end.size()), end) << shown.Stderr;
}

// A picture kept beside the model's folder: refused by name unless the
// user allows it; a missing one becomes the material colour on request.
TEST(Shpimport, FilesOutsideTheModelsFolderOnlyWhenAllowed) {
    TempDir dir;
    dir.Write("model/cube.obj", CubeObj("cube.mtl"));
    dir.Write("model/cube.mtl", "newmtl red\nKd 1 0 0\nmap_Kd ../pictures/red.tga\n");
    std::vector<uint8_t> red;
    for (int i = 0; i < 16; ++i) red.insert(red.end(), {200, 30, 20, 255});
    dir.Write("pictures/red.tga", TgaPicture(4, 4, red));
    dir.Write("gone/cube.obj", CubeObj("cube.mtl"));
    dir.Write("gone/cube.mtl", "newmtl red\nKd 1 0 0\nmap_Kd red.tga\n");
    const struct {
        std::vector<std::string> Args;
        // 1 where the input is refused, 2 where the command line itself is wrong.
        int Exit;
        std::string Stderr;   // its first line
    } cases[] = {
        {{"model/cube.obj", "a"}, 1,
         "shpimport: model/cube.obj: material red: map_Kd ../pictures/red.tga is outside the model's folder (--allow-outside reads it)\n"},
        {{"--allow-outside", "model/cube.obj", "b"}, 0, "shpimport: wrote b from model/cube.obj\n"},
        {{"--missing-textures=colour", "gone/cube.obj", "c"}, 0,
         "shpimport: gone/cube.obj: missing texture red.tga (material red): its colour is used\n"},
        {{"--missing-textures=grey", "gone/cube.obj", "d"}, 2, "shpimport: --missing-textures wants colour or error, not 'grey'\n"},
    };
    for (const auto& c : cases) {
        const ProgramResult r = RunTool("shpimport", c.Args, {.WorkDir = dir.Path});
        EXPECT_EQ(r.ExitCode, c.Exit) << r.Stderr;
        // The first line with its line end. If there is none, npos + 1 is 0 and the piece is
        // empty, so the comparison fails instead of throwing.
        EXPECT_EQ(r.Stderr.substr(0, r.Stderr.find('\n') + 1), c.Stderr) << r.Stderr;
        // The last argument is the output folder, which must exist exactly when the run succeeded.
        EXPECT_EQ(fs::exists(dir.Path + "/" + c.Args.back()), c.Exit == 0) << c.Args.back();
    }
    ExpectClean(dir.Path + "/b");
    ExpectClean(dir.Path + "/c");
}

// Ctrl-C or SIGTERM while the textures are made ends the import by the
// signal (a shell sees 130 or 143) and removes its scratch folder.  The
// model: a row of quads, each with a noise texture of its own, so that
// the textures take seconds (the signal comes after the first line).
TEST(Shpimport, AnInterruptedImportLeavesNothingBehind) {
    TempDir dir;
    constexpr int Quads = 400;
    std::string obj = "mtllib row.mtl\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n", mtl;
    // A fixed start value gives the same noise on each run. The unsigned multiplication wraps at
    // 32 bits by definition, and the bytes are taken from the top, since the low bits of such a
    // generator repeat quickly.
    uint32_t state = 1;
    for (int i = 0; i < Quads; ++i) {
        const std::string x0 = std::to_string(i), x1 = std::to_string(i + 1);
        obj += "v " + x0 + " 0 0\nv " + x1 + " 0 0\nv " + x1 + " 1 0\nv " + x0 + " 1 0\n";
        // OBJ counts vertices from 1 through the whole file, and each quad brings four of its own:
        // quad 2 uses 9 to 12. The four vt lines are shared by all.
        obj += "usemtl m" + x0 + "\nf " + std::to_string(4 * i + 1) + "/1 " + std::to_string(4 * i + 2) + "/2 " +
               std::to_string(4 * i + 3) + "/3 " + std::to_string(4 * i + 4) + "/4\n";
        mtl += "newmtl m" + x0 + "\nKd 1 1 1\nmap_Kd t" + x0 + ".tga\n";
        std::vector<uint8_t> noise;
        for (int p = 0; p < 64 * 64; ++p) {
            state = state * 1103515245u + 12345u;
            noise.insert(noise.end(), {uint8_t(state >> 24), uint8_t(state >> 16), uint8_t(state >> 8), 255});
        }
        dir.Write("t" + x0 + ".tga", TgaPicture(64, 64, noise));
    }
    dir.Write("row.obj", obj);
    dir.Write("row.mtl", mtl);
    fs::create_directory(dir.Path + "/empty");
    // Taken once all inputs and the folder "empty" are there, so anything extra found later came
    // from the importer.
    const std::set<std::string> before = [&] {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.Path)) names.insert(e.path().filename().string());
        return names;
    }();
    for (int sig : {SIGINT, SIGTERM}) {
        // Both kinds of output: "new" must not appear, "empty" must stay and stay empty.
        for (const std::string out : {"new", "empty"}) {
            // The signal is sent once the first progress text has been seen, so the import is
            // surely at its textures. That text is shown on a terminal alone, hence
            // StderrOnTerminal.
            const ProgramResult r = RunTool(
                "shpimport", {"--scale", "0.05", "row.obj", out},
                {.WorkDir = dir.Path, .StderrOnTerminal = true, .SendSignal = sig,
                 .SignalWhen = [](const std::string& err) { return err.find("texture 0 of 400") != std::string::npos; }});
            // -1 together with a signal number means that the process was ended by the signal and
            // did not exit with a code of its own.
            EXPECT_EQ(r.ExitCode, -1) << out << ": " << r.Stderr;
            EXPECT_EQ(r.Signal, sig) << out;
            std::set<std::string> names;
            for (const auto& e : fs::directory_iterator(dir.Path)) names.insert(e.path().filename().string());
            EXPECT_EQ(names, before) << out;
            EXPECT_TRUE(fs::is_empty(dir.Path + "/empty")) << out;
            // A line end would mean that a summary or an error had been printed; an interrupted
            // run shows nothing but the progress line.
            EXPECT_EQ(r.Stderr.find('\n'), std::string::npos) << r.Stderr;
            // The last four bytes, CR, ESC, [ and K, clear the progress line, so the shell's
            // prompt starts on an empty one.
            EXPECT_EQ(r.Stderr.substr(r.Stderr.size() - 4), "\r\033[K") << r.Stderr;
        }
    }
}

TEST(Shpimport, BadInputGetsAReasonAndWritesNothing) {
    TempDir dir;
    dir.Write("note.glb", "this is not a model\n");
    dir.Write("note.obj", "# nothing here\n");
    dir.Write("nomap.obj", CubeObj("nomap.mtl"));
    dir.Write("nomap.mtl", "newmtl red\nmap_Kd gone.png\n");
    dir.Write("big.obj", "v 0 0 0\nv 100000 0 0\nv 0 1 0\nf 1 2 3\n");
    dir.Write("ok.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    dir.Write("full/keep", "mine");
    const struct {
        std::vector<std::string> Args;
        // Out is a folder that must not exist afterwards, and is empty where the folder was there
        // before the run. Stderr is the beginning of the message and may leave out its end. Exit
        // is 1 for a bad model or output folder and 2 for a wrong command line.
        std::string Out, Stderr;
        int Exit;
    } cases[] = {
        {{"note.glb", "out"}, "out", "shpimport: note.glb: not a glTF file (the JSON does not parse at byte 1)\n", 1},
        {{"note.obj", "out"}, "out", "shpimport: note.obj: not an OBJ model: no faces\n", 1},
        {{"nomap.obj", "out"}, "out", "shpimport: nomap.obj: material red: map_Kd gone.png is not there (--missing-textures=colour uses its colour)\n", 1},
        {{"--scale", "1", "big.obj", "out"}, "out", "shpimport: the model is 3.05 times too large", 1},
        {{"missing.gltf", "out"}, "out", "shpimport: missing.gltf: no such file\n", 1},
        {{"ok.obj", "full"}, "", "shpimport: cannot write full: it exists and is not empty (nothing is replaced)\n", 1},
        {{"ok.obj", "full/scene.shp"}, "", "shpimport: cannot write full: it exists and is not empty (nothing is replaced)\n", 1},
        {{"ok.dae", "out"}, "out", "shpimport: IN must end in .glb, .gltf or .obj: ok.dae\nTry 'shpimport --help'.\n", 2},
        {{"--scale", "1", "--fit", "9", "ok.obj", "out"}, "out", "shpimport: --scale and --fit exclude each other\nTry 'shpimport --help'.\n", 2},
        {{"--fit", "0", "ok.obj", "out"}, "out", "shpimport: option --fit wants a whole number from 1 to 323", 2},
        {{"--fit", "324", "ok.obj", "out"}, "out", "shpimport: option --fit wants a whole number from 1 to 323", 2},
    };
    for (const auto& c : cases) {
        ProgramResult r = RunTool("shpimport", c.Args, {.WorkDir = dir.Path});
        // The input is the argument before the last in all cases, with options or without.
        const std::string what = c.Args[c.Args.size() - 2];
        EXPECT_EQ(r.ExitCode, c.Exit) << what << ": " << r.Stderr;
        EXPECT_EQ(r.Stderr.rfind(c.Stderr, 0), 0u) << what << ": " << r.Stderr;
        if (!c.Out.empty()) {
            EXPECT_FALSE(fs::exists(dir.Path + "/" + c.Out)) << what;
        }
    }
    // The two cases that aim at "full", one by a scene file name in small letters, must have left
    // its content alone.
    EXPECT_EQ(ReadFile(dir.Path + "/full/keep"), "mine");
    // Nothing but what was there: no scratch folder left behind.
    size_t entries = 0;
    for (const auto& f : fs::directory_iterator(dir.Path)) entries += f.path().filename().string()[0] == '.';
    EXPECT_EQ(entries, 0u);
}

}  // namespace
