// The command line of every program, as GNU programs read theirs: bad
// options get a reason and "Try 'PROG --help'." with exit code 2; values
// after "=", abbreviations, "--" and options after operands are taken.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/integration/scene_files.h"
#include "tests/support/run_program.h"

using namespace testsupport;

namespace {

const std::vector<std::string> AllPrograms = {"shpview", "shprender", "shpcheck", "shpdump", "pcxinfo"};

ProgramResult RunProgram(const std::string& prog, const std::string& dir, const std::vector<std::string>& args) {
    ProgramRun run;
    run.Args = {Program(prog)};
    run.Args.insert(run.Args.end(), args.begin(), args.end());
    run.Stdin = "\n";
    run.WorkDir = dir;
    run.Env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    run.TimeoutSeconds = 30;
    return Run(run);
}

void ExpectUsageError(const std::string& prog, const ProgramResult& r, const std::string& reason) {
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Stdout, "");
    EXPECT_EQ(r.Stderr, prog + ": " + reason + "\nTry '" + prog + " --help'.\n");
}

TEST(CommandLine, EveryProgramGivesAReasonAndTheWayToHelp) {
    TempDir dir;
    WriteScene(dir, "#object\n#end\n");
    struct Case {
        std::vector<std::string> Args;
        std::string Reason;
    };
    const std::vector<Case> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--bogus=1"}, "unknown option '--bogus'"},
        {{"-q"}, "unknown option '-q'"},
        {{"--help=yes"}, "option '--help' takes no value"},
        {{"--version", "--frobnicate"}, "unknown option '--frobnicate'"},
    };
    for (const std::string& prog : AllPrograms) {
        for (const Case& c : cases) {
            SCOPED_TRACE(prog + " " + c.Args[0]);
            ExpectUsageError(prog, RunProgram(prog, dir.Path, c.Args), c.Reason);
        }
        SCOPED_TRACE(prog);
        for (const char* help : {"--help", "-h", "--he"}) {
            ProgramResult r = RunProgram(prog, dir.Path, {help});
            EXPECT_EQ(r.ExitCode, 0) << help;
            EXPECT_EQ(r.Stdout.rfind("usage: " + prog, 0), 0u) << help << r.Stdout;
            EXPECT_EQ(r.Stderr, "");
        }
        ProgramResult r = RunProgram(prog, dir.Path, {"--vers"});
        EXPECT_EQ(r.ExitCode, 0);
        EXPECT_EQ(r.Stdout, prog + " " SHPVIEW_VERSION "\n");
    }
}

TEST(CommandLine, OneDirectoryOrFileAtMost) {
    TempDir dir;
    WriteScene(dir, "#object\n#end\n");
    for (const char* prog : {"shpview", "shpcheck"})
        ExpectUsageError(prog, RunProgram(prog, dir.Path, {".", "."}), "more than one scene directory: . and .");
    ExpectUsageError("shprender", RunProgram("shprender", dir.Path, {"--out", "o", ".", "x"}),
                     "more than one scene directory: . and x");
    ExpectUsageError("shpdump", RunProgram("shpdump", dir.Path, {"SCENE.SHP", "x"}),
                     "more than one FILE: SCENE.SHP and x");
    ExpectUsageError("shpview", RunProgram("shpview", dir.Path, {""}), "empty scene directory name");
}

TEST(CommandLine, DoubleDashEndsTheOptionsAndOptionsMayFollowOperands) {
    TempDir dir;
    WriteScene(dir, "#object\npoint 1 (0,0,0)\n#end\n");
    dir.Write("-scene/SCENE.SHP", "#object\npoint 1 (0,0,0)\npoint 2 (0,0,0)\n#end\n");
    dir.Write("-scene/GRAPHICS/HOUSE.PCX", PalettePicture());

    ProgramResult r = RunProgram("shpview", dir.Path, {"--", "-scene"});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout, "2\n0\n");
    r = RunProgram("shpcheck", dir.Path, {"--", "-scene"});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    r = RunProgram("shprender", dir.Path, {"-scene", "--out=frames", "--raw"});
    ExpectUsageError("shprender", r, "unknown option '-s'");
    r = RunProgram("shprender", dir.Path, {"--out=frames", "--", "-scene"});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;  // after "--" it is a directory
    r = RunProgram("shprender", dir.Path, {".", "--fr=2", "--out=frames", "--raw"});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout, "1\n0\n");
    EXPECT_TRUE(std::filesystem::exists(dir.Path + "/frames/frame-00001.raw"));
    r = RunProgram("shpdump", dir.Path, {"--", "-scene/SCENE.SHP"});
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
    const std::vector<Case> cases = {
        {"shprender", {"--out"}, "option '--out' needs a value"},
        {"shprender", {"--out", "o", "--frames=2x"},
         "option --frames wants a whole number from 1 to 18446744073709551615, not '2x'"},
        {"shprender", {"--out", "o", "--s", "2"}, "option '--s' is ambiguous: --start, --scale"},
        {"shprender", {}, "nothing to write: give --out DIR, --gif FILE or both"},
        {"shprender", {"--frames", "3"}, "nothing to write: give --out DIR, --gif FILE or both"},
        {"shprender", {"--gif-exact", "--out", "o"}, "--gif-exact needs --gif FILE"},
        {"shprender", {"--gif=a.gif", "--gif-exact", "--gif-delay=3"}, "--gif-delay and --gif-exact exclude each other"},
        {"shpdump", {"--save"}, "option '--save' needs a value"},
        {"shpdump", {"--save=", "x"}, "--save needs a file name"},
        {"pcxinfo", {"--png"}, "option '--png' needs a value"},
        {"pcxinfo", {"--png", "o.png", "a", "b"}, "--png takes exactly one FILE"},
        {"pcxinfo", {}, "no FILE given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Prog + " " + (c.Args.empty() ? std::string() : c.Args[0]));
        ExpectUsageError(c.Prog, RunProgram(c.Prog, dir.Path, c.Args), c.Reason);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path + "/o"));
}

}  // namespace
