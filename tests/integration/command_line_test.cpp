// The command line of every program, as GNU programs read theirs: bad
// options get a reason and "Try 'PROG --help'." with exit code 2; values
// after "=", abbreviations, "--" and options after operands are taken.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scene_files.h"
#include "tests/support/run_program.h"

using namespace testsupport;

namespace {

// The programs share their option handling rules, so the tests that loop over this list hold each
// of them to the same wording. A name added here must meet the help, version and error checks
// below.
const std::vector<std::string> AllPrograms = {"shpview", "shprender", "shpcheck", "shpdump", "pcxinfo", "shpexport", "shptex", "shpimport"};

// Compares both streams whole, so a stray line beside the reason fails too. For pcxinfo without
// arguments the expected Stderr is "pcxinfo: no FILE given", a newline, then "Try 'pcxinfo
// --help'." and a newline.
void ExpectUsageError(const std::string& prog, const ProgramResult& r, const std::string& reason) {
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Stdout, "");
    EXPECT_EQ(r.Stderr, prog + ": " + reason + "\nTry '" + prog + " --help'.\n");
}

// Runs the same faulty command lines through each program, then the spellings of help and an
// abbreviated version request. The scene in dir gives the programs something to load, so a program
// that ignored a bad option would run on and show it by its output or exit code.
TEST(CommandLine, EveryProgramGivesAReasonAndTheWayToHelp) {
    TempDir dir;
    WriteScene(dir, "#object\n#end\n");
    struct Case {
        std::vector<std::string> Args;
        std::string Reason;
    };
    // The reason names the option without its value, so "--bogus=1" is reported as '--bogus'. In
    // the last case the version request comes first, yet the unknown option after it must still
    // win.
    const std::vector<Case> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--bogus=1"}, "unknown option '--bogus'"},
        {{"-j"}, "unknown option '-j'"},
        {{"--help=yes"}, "option '--help' takes no value"},
        {{"--version", "--frobnicate"}, "unknown option '--frobnicate'"},
    };
    for (const std::string& prog : AllPrograms) {
        for (const Case& c : cases) {
            // Args[0] is read without a check, so each case in this table needs at least one
            // argument.
            SCOPED_TRACE(prog + " " + c.Args[0]);
            ExpectUsageError(prog, RunTool(prog, c.Args, {.WorkDir = dir.Path, .Stdin = "\n"}), c.Reason);
        }
        SCOPED_TRACE(prog);
        // "--he" is an abbreviation and must act as the full option does.
        for (const char* help : {"--help", "-h", "--he"}) {
            ProgramResult r = RunTool(prog, {help}, {.WorkDir = dir.Path, .Stdin = "\n"});
            EXPECT_EQ(r.ExitCode, 0) << help;
            // Searching backwards from position 0 can match only at position 0, so this tests that
            // the text begins with the usage line.
            EXPECT_EQ(r.Stdout.rfind("usage: " + prog, 0), 0u) << help << r.Stdout;
            EXPECT_EQ(r.Stderr, "");
            // Every line fits a terminal of 80 columns without wrapping.
            for (size_t at = 0, end; at < r.Stdout.size(); at = end + 1) {
                end = r.Stdout.find('\n', at);
                // A last line without a newline ends at the end of the text; the step to end + 1
                // then passes the size and stops the loop.
                if (end == std::string::npos) end = r.Stdout.size();
                // The limit is strict: 79 characters pass, 80 fail. The length is counted in
                // bytes.
                EXPECT_LT(end - at, 80u) << help << ": " << r.Stdout.substr(at, end - at);
            }
        }
        ProgramResult r = RunTool(prog, {"--vers"}, {.WorkDir = dir.Path, .Stdin = "\n"});
        EXPECT_EQ(r.ExitCode, 0);
        // SHPVIEW_VERSION is joined to the literals around it by the compiler, so it has to be
        // defined as a string literal.
        EXPECT_EQ(r.Stdout, prog + " " SHPVIEW_VERSION "\n");
    }
}

// The operands are counted, not compared: "." given twice is refused although both name the same
// folder.
TEST(CommandLine, OneDirectoryOrFileAtMost) {
    TempDir dir;
    WriteScene(dir, "#object\n#end\n");
    for (const char* prog : {"shpview", "shpcheck"})
        ExpectUsageError(prog, RunTool(prog, {".", "."}, {.WorkDir = dir.Path, .Stdin = "\n"}), "more than one scene directory: . and .");
    // The "o" belongs to --out and must not be counted as a folder, so the reason names "." and
    // "x" only.
    ExpectUsageError("shprender", RunTool("shprender", {"--out", "o", ".", "x"}, {.WorkDir = dir.Path, .Stdin = "\n"}),
                     "more than one scene directory: . and x");
    ExpectUsageError("shpdump", RunTool("shpdump", {"SCENE.SHP", "x"}, {.WorkDir = dir.Path, .Stdin = "\n"}),
                     "more than one FILE: SCENE.SHP and x");
    // An empty operand is a fault of its own and must not be taken as no operand at all, which
    // would mean the current folder.
    ExpectUsageError("shpview", RunTool("shpview", {""}, {.WorkDir = dir.Path, .Stdin = "\n"}), "empty scene directory name");
}

// A scene file stands for its folder, found in any letter case as the
// viewer finds its files; another file is not a folder.
TEST(CommandLine, ASceneFileMeansItsFolder) {
    // The programs run in here, which gets no scene, so a success can come only from the scene
    // file named in dir.
    TempDir dir, here;
    WriteScene(dir, "#object\npoint 1 (0,0,0)\n#end\n");
    dir.Write("OTHER.SHP", "#object\n#end\n");
    const struct {
        std::string Program;
        std::vector<std::string> Args;
        // Only the beginning of the output is compared with this. An empty string therefore
        // accepts whatever is printed and leaves the exit code as the check.
        std::string Stdout;
    } cases[] = {
        {"shpview", {}, "1\n0\n"},
        {"shprender", {"--out", "frames"}, "1\n0\n"},
        {"shpcheck", {}, ""},
        {"shpexport", {"a.glb"}, ""},
    };
    for (const auto& c : cases)
        for (const std::string& file : {dir.Path + "/SCENE.SHP", dir.Path + "/scene.shp"}) {
            // The scene file goes before the options, so shprender also has to take --out after an
            // operand.
            std::vector<std::string> args = {file};
            args.insert(args.end(), c.Args.begin(), c.Args.end());
            const ProgramResult r = RunTool(c.Program, args, {.WorkDir = here.Path, .Stdin = "\n"});
            EXPECT_EQ(r.ExitCode, 0) << c.Program << " " << file << ": " << r.Stderr;
            EXPECT_EQ(r.Stdout.substr(0, c.Stdout.size()), c.Stdout) << c.Program;
        }
    for (const char* prog : {"shpview", "shpcheck"})
        ExpectUsageError(prog, RunTool(prog, {dir.Path + "/OTHER.SHP"}, {.WorkDir = here.Path, .Stdin = "\n"}),
                         "cannot enter " + dir.Path +
                             "/OTHER.SHP: a file, not a folder (a folder's scene is its SCENE.SHP: give the folder or "
                             "that file)");
}

TEST(CommandLine, DoubleDashEndsTheOptionsAndOptionsMayFollowOperands) {
    TempDir dir;
    WriteScene(dir, "#object\npoint 1 (0,0,0)\n#end\n");
    // This scene has two points and the one in dir itself has one, so "2" in the output proves
    // that the folder named "-scene" was opened and not the current one.
    dir.Write("-scene/SCENE.SHP", "#object\npoint 1 (0,0,0)\npoint 2 (0,0,0)\n#end\n");
    dir.Write("-scene/GRAPHICS/HOUSE.PCX", PalettePicture());

    ProgramResult r = RunTool("shpview", {"--", "-scene"}, {.WorkDir = dir.Path, .Stdin = "\n"});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout, "2\n0\n");
    r = RunTool("shpcheck", {"--", "-scene"}, {.WorkDir = dir.Path, .Stdin = "\n"});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    // Without "--" the leading dash makes the name a group of short options, and the first letter
    // that is unknown, 's', is reported.
    r = RunTool("shprender", {"-scene", "--out=frames", "--raw"}, {.WorkDir = dir.Path, .Stdin = "\n"});
    ExpectUsageError("shprender", r, "unknown option '-s'");
    r = RunTool("shprender", {"--out=frames", "--", "-scene"}, {.WorkDir = dir.Path, .Stdin = "\n"});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;  // after "--" it is a directory
    // An abbreviation with a value after "=" and after the operand, all at once. Frames are
    // numbered from 0, so --fr=2 must leave frame-00001.raw as its second file.
    r = RunTool("shprender", {".", "--fr=2", "--out=frames", "--raw"}, {.WorkDir = dir.Path, .Stdin = "\n"});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout, "1\n0\n");
    EXPECT_TRUE(std::filesystem::exists(dir.Path + "/frames/frame-00001.raw"));
    r = RunTool("shpdump", {"--", "-scene/SCENE.SHP"}, {.WorkDir = dir.Path, .Stdin = "\n"});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_NE(r.Stdout.find("point - 2"), std::string::npos) << r.Stdout;
}

TEST(CommandLine, OptionValuesAndTheirFaults) {
    TempDir dir;
    WriteScene(dir, "#object\n#end\n");
    struct Case {
        std::string Prog;
        std::vector<std::string> Args;
        std::string Reason;
    };
    // "2x" fails because the whole value must be a number; the upper bound shown is 2^64 - 1.
    // "--s" begins two options, so it is refused with both names. "--save=" does have a value, an
    // empty one, and so gets another reason than "--save" with nothing after it.
    const std::vector<Case> cases = {
        {"shprender", {"--out"}, "option '--out' needs a value"},
        {"shprender", {"--out", "o", "--frames=2x"},
         "option --frames wants a whole number from 1 to 18446744073709551615, not '2x'"},
        {"shprender", {"--out", "o", "--s", "2"}, "option '--s' is ambiguous: --start, --scale"},
        {"shprender", {}, "nothing to write: give --out DIR, --gif FILE or --video FILE"},
        {"shprender", {"--frames", "3"}, "nothing to write: give --out DIR, --gif FILE or --video FILE"},
        {"shprender", {"--gif-exact", "--out", "o"}, "--gif-exact needs --gif FILE"},
        {"shprender", {"--gif=a.gif", "--gif-exact", "--gif-delay=3"}, "--gif-delay and --gif-exact exclude each other"},
        {"shpdump", {"--save"}, "option '--save' needs a value"},
        {"shpdump", {"--save=", "x"}, "--save needs a file name"},
        {"pcxinfo", {"--png"}, "option '--png' needs a value"},
        {"pcxinfo", {"--png", "o.png", "a", "b"}, "--png takes exactly one FILE"},
        {"pcxinfo", {}, "no FILE given"},
    };
    for (const Case& c : cases) {
        // Some cases run a program without arguments, where Args[0] does not exist, so the trace
        // shows an empty string for them.
        SCOPED_TRACE(c.Prog + " " + (c.Args.empty() ? std::string() : c.Args[0]));
        ExpectUsageError(c.Prog, RunTool(c.Prog, c.Args, {.WorkDir = dir.Path, .Stdin = "\n"}), c.Reason);
    }
    // Several cases above name "o" as the output folder. None may create it, so the faults have to
    // be found before any output is prepared.
    EXPECT_FALSE(std::filesystem::exists(dir.Path + "/o"));
}

}  // namespace
