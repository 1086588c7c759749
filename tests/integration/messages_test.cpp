// Every stop of the viewer and shprender: standard output keeps exactly the
// run-time error line (or the cycle's chain), and standard error gets one
// line that names the file and the scene line that led to it.  A full disk
// reads alike in every tool that writes files.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <vector>

#include "image/pcx_writer.h"
#include "tests/support/scene_files.h"
#include "tests/support/run_program.h"
#include "tests/support/text_match.h"

using namespace testsupport;

namespace {

const char* const Quad = "point 1 (-40,-40,0)\npoint 2 (40,-40,0)\npoint 3 (40,40,0)\npoint 4 (-40,40,0)\n";

std::string Object(const std::string& body) { return "#object\n" + body + "#end\n"; }

// Matches a whole line only. The line end put in front of text lets its very first line match too;
// a last line without a line end does not match.
bool HasLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// Build is a plain function pointer, so its lambda cannot capture anything: what a case needs has
// to come from the folder argument or from the helpers above.
struct Stop {
    const char* Name;
    void (*Build)(const TempDir&);
    int Exit;
    const char* Stdout;  // nullptr: the run-time error line of Exit
    const char* Stderr;  // after "PROGRAM: "
};

const Stop AllStops[] = {
    {"EmptyFolder", [](const TempDir&) {}, 2, nullptr, "SCENE.SHP: no such file"},
    {"SceneIsADirectory",
     [](const TempDir& d) {
         // A file written below SCENE.SHP makes SCENE.SHP itself a folder. The palette is
         // supplied, so the scene is the only thing wrong.
         d.Write("SCENE.SHP/x", "");
         d.Write("GRAPHICS/HOUSE.PCX", PalettePicture());
     },
     2, nullptr, "SCENE.SHP: a directory, not a file"},
    {"MissingSubObjectFile",
     [](const TempDir& d) { WriteScene(d, Object("point 1 (0,0,0)\nsubobj 1 (0,0,0) \"FLAG.SHP\"\n")); }, 2, nullptr,
     "FLAG.SHP (named in SCENE.SHP line 3): no such file"},
    // A name that would not show in the message is quoted.
    {"SubObjectLineWithAnEmptyName",
     [](const TempDir& d) { WriteScene(d, Object("point 1 (0,0,0)\nsubobj 1 (0,0,0) \"\"\n")); }, 2, nullptr,
     "\"\" (named in SCENE.SHP line 3): no such file"},
    {"SubObjectLineWithoutAName",
     [](const TempDir& d) { WriteScene(d, Object("point 1 (0,0,0)\nsubobj 1 (0,0,0)\n")); }, 2, nullptr,
     "\"\" (named in SCENE.SHP line 3): no such file"},
    {"SubObjectNameOfBlanks",
     [](const TempDir& d) { WriteScene(d, Object("point 1 (0,0,0)\nsubobj 1 (0,0,0) \"  \"\n")); }, 2, nullptr,
     "\"  \" (named in SCENE.SHP line 3): no such file"},
    {"MissingFileOfASubObject",
     [](const TempDir& d) {
         WriteScene(d, Object("point 1 (0,0,0)\nsubobj 1 (0,0,0) \"A.SHP\"\n"));
         d.Write("A.SHP", Object("point 1 (0,0,0)\npoint 2 (0,0,0)\nsubobj 2 (0,0,0) \"B.SHP\"\n"));
     },
     2, nullptr, "B.SHP (named in A.SHP line 4): no such file"},
    {"MissingPalette", [](const TempDir& d) { d.Write("SCENE.SHP", Object(Quad)); }, 2, nullptr,
     "GRAPHICS\\HOUSE.PCX: no such file"},
    {"TextureStopsLoading",
     [](const TempDir& d) {
         WriteScene(d, Object(std::string(Quad) + "face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"SHORT.PCX\"\n"));
         d.Write("SHORT.PCX", std::string(50, '\x0a'));
     },
     100, nullptr, "SHORT.PCX (named in SCENE.SHP line 6): the file is 50 bytes, shorter than the 128-byte PCX header"},
    {"ShortPalette",
     [](const TempDir& d) {
         // Both files are written one by one because WriteScene would supply a good palette. 500
         // bytes are enough for a PCX header but not for 768 palette bytes.
         d.Write("SCENE.SHP", Object(Quad));
         d.Write("GRAPHICS/HOUSE.PCX", std::string(500, '\x01'));
     },
     100, nullptr, "GRAPHICS\\HOUSE.PCX: the file is 500 bytes, shorter than the 768-byte palette"},
    {"TwoBillionParticles",
     [](const TempDir& d) {
         // Particle Ids 1 to 2000000000 are two billion particles. 4096 MiB is 4294967296 bytes,
         // little more than 2 bytes for each, so loading has to be refused.
         WriteScene(d, Object("point 1 (0,0,0)\n"
                              "pixelcyl r1 (0,0,0) (0,0,0) 1 2000000000 0 15 (9,9,0) (0,0,0) (0,0,0) (0,0,0)\n"));
     },
     203, nullptr, "SCENE.SHP line 3: not enough memory: loading would take more than the 4096 MiB it may use"},
    {"SubObjectCycle",
     [](const TempDir& d) {
         WriteScene(d, Object("point 1 (0,0,0)\nsubobj 1 (0,0,0) \"A.SHP\"\n"));
         d.Write("A.SHP", Object("point 1 (0,0,0)\nsubobj 1 (0,0,0) \"SCENE.SHP\"\n"));
     },
     1, "SCENE.SHP -> A.SHP -> SCENE.SHP\n",
     "SCENE.SHP (named in A.SHP line 3): sub-object files name each other in a circle"},
};

// GoogleTest finds this through the namespace of Stop and shows a case by its name instead of as
// raw bytes.
void PrintTo(const Stop& s, std::ostream* os) { *os << s.Name; }

class Stops : public ::testing::TestWithParam<Stop> {};

// The viewer, or shprender making one frame, on the scene in dir.
ProgramResult RunIn(const std::string& program, const std::string& dir, const std::vector<std::string>& prefix = {}) {
    std::vector<std::string> args;
    // The viewer gets no arguments and takes the scene from its working folder, while shprender is
    // told the folder.
    if (program == "shprender") args = {"--frames", "1", "--out", dir + "/frames", dir};
    return RunTool(program, args, {.WorkDir = dir, .Stdin = "\n", .TimeoutSeconds = 30, .Prefix = prefix});
}

TEST_P(Stops, StandardOutputKeepsItsLineAndStandardErrorSaysWhy) {
    const Stop& s = GetParam();
    for (const char* program : {"shpview", "shprender"}) {
        TempDir dir;
        s.Build(dir);
        ProgramResult r = RunIn(program, dir.Path);
        const std::string why = std::string(program) + "\nstdout: " + r.Stdout + "\nstderr: " + r.Stderr;
        EXPECT_EQ(r.ExitCode, s.Exit) << why;
        if (s.Stdout)
            EXPECT_EQ(r.Stdout, s.Stdout) << why;
        else
            EXPECT_TRUE(Matches(r.Stdout, RuntimeErrorLine(s.Exit))) << why;
        std::string line = std::string(program) + ": " + s.Stderr;
        // The viewer started in a folder without a scene says which folder.
        if (std::string(program) == "shpview" && std::string(s.Name) == "EmptyFolder")
            line += " in " + std::filesystem::canonical(dir.Path).string();
        EXPECT_TRUE(HasLine(r.Stderr, line)) << why;
    }
}

// Name becomes part of the test's name, so it has to be unique in the table and hold only
// characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(EveryStop, Stops, ::testing::ValuesIn(AllStops),
                         [](const ::testing::TestParamInfo<Stop>& info) { return std::string(info.param.Name); });

TEST(UnreadableFiles, AreRefusedNotMissing) {
    bool possible = false;
    // Permission bits do not stop root, so under root the programs must be started as another user
    // through this prefix.
    std::vector<std::string> as = AsUnprivilegedUser(possible);
    if (!possible) GTEST_SKIP() << "running as root without setpriv";
    TempDir dir;
    WriteScene(dir, Object(std::string(Quad) + "face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"WALL.PCX\"\n" +
                           "face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"FOLDER\"\n"));
    dir.Write("WALL.PCX", PalettePicture());
    dir.Write("FOLDER/x", "");
    ASSERT_EQ(::chmod(dir.Path.c_str(), 0777), 0);  // shprender writes its frames here
    // The other user needs search permission on the folder before the palette inside can be
    // opened.
    ASSERT_EQ(::chmod((dir.Path + "/GRAPHICS").c_str(), 0755), 0);
    for (const char* f : {"/GRAPHICS/HOUSE.PCX", "/SCENE.SHP"}) ASSERT_EQ(::chmod((dir.Path + f).c_str(), 0644), 0);
    ASSERT_EQ(::chmod((dir.Path + "/WALL.PCX").c_str(), 0), 0);
    // An unreadable texture, or a directory, leaves the face without a
    // texture, as a missing one does.
    ProgramResult r = RunIn("shprender", dir.Path, as);
    // A refusal that does not name WALL.PCX means that the programs themselves could not be
    // started, which says nothing about textures. The search leaves out the first letter so that
    // "Permission" and "permission" both match.
    if (r.ExitCode != 0 && r.Stderr.find("ermission denied") != std::string::npos &&
        r.Stderr.find("WALL.PCX") == std::string::npos)
        GTEST_SKIP() << "the other user cannot run the built programs here: " << r.Stderr;
    EXPECT_EQ(r.ExitCode, 0) << r.Stdout << r.Stderr;
    EXPECT_EQ(r.Stdout, "4\n2\n");
    EXPECT_EQ(r.Stderr, "");

    // Locked only now, because the run above needs a readable scene. A face can do without its
    // texture, but the scene file is required, so the same refusal now ends in error 5.
    ASSERT_EQ(::chmod((dir.Path + "/SCENE.SHP").c_str(), 0), 0);
    for (const char* program : {"shpview", "shprender"}) {
        r = RunIn(program, dir.Path, as);
        EXPECT_EQ(r.ExitCode, 5) << program << r.Stderr;
        EXPECT_TRUE(Matches(r.Stdout, RuntimeErrorLine(5))) << r.Stdout;
        EXPECT_TRUE(HasLine(r.Stderr, std::string(program) + ": SCENE.SHP: permission denied")) << r.Stderr;
    }
}

// 320x200 pixels that no encoder can squeeze below a few kilobytes.
std::string NoisePicture() {
    std::vector<uint8_t> pixels(64000), palette(768);
    uint32_t state = 12345;
    // The fixed start value gives the same noise on each run. The top byte is taken because the
    // low bits of this kind of generator repeat after short periods.
    for (uint8_t& p : pixels) p = uint8_t((state = state * 1103515245u + 12345u) >> 24);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(i / 3);
    const std::vector<uint8_t> file = image::EncodePcx(320, 200, pixels.data(), palette.data());
    return std::string(file.begin(), file.end());
}

// Whether the library's own write fails (a large picture fills the stream's
// buffer) or only the closing of the file (a small one), a full disk gives
// the words of the one reason table, and the library prints nothing itself.
TEST(FullDisk, ReadsAlikeInEveryTool) {
    // Writes to /dev/full fail for lack of space. NOISE.PCX and SMALL.PCX make pcxinfo meet that
    // failure at the two different moments, and the empty scene in "black" does so for shprender's
    // GIF.
    TempDir dir;
    dir.Write("NOISE.PCX", NoisePicture());
    dir.Write("SMALL.PCX", PictureFile(3, 2, 7));
    WriteScene(dir, Object(std::string(Quad) + "face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"NOISE.PCX\"\n"));
    dir.Write("black/SCENE.SHP", Object(""));
    dir.Write("black/GRAPHICS/HOUSE.PCX", PalettePicture());
    const std::string reason = ": cannot write /dev/full: no space left on the device";
    const struct {
        std::string Program;
        std::vector<std::string> Args;
        int Exit;
        std::string Stderr;
    } cases[] = {
        {"pcxinfo", {"--png", "/dev/full", "NOISE.PCX"}, 1, reason + "\n"},
        {"pcxinfo", {"--png", "/dev/full", "SMALL.PCX"}, 1, reason + "\n"},
        {"shprender", {"--gif", "/dev/full", "--frames", "1", "."}, 1, reason + "\n"},
        {"shprender", {"--gif", "/dev/full", "--frames", "1", "black"}, 1, reason + "\n"},
        {"shpdump", {"--save", "/dev/full", "SCENE.SHP"}, 101, reason + " (Runtime error 101 at 0x########)\n"},
    };
    for (const auto& c : cases) {
        const ProgramResult r = RunTool(c.Program, c.Args, {.WorkDir = dir.Path, .KeepStdinOpen = true});
        const std::string what = c.Program + " " + c.Args.back();
        EXPECT_EQ(r.ExitCode, c.Exit) << what << ": " << r.Stderr;
        EXPECT_EQ(r.Stdout, "") << what;
        // The whole of standard error is compared, so an extra message from an image library would
        // fail the test.
        EXPECT_TRUE(Matches(r.Stderr, c.Program + c.Stderr)) << what << ": " << r.Stderr;
    }
}

}  // namespace
