#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/integration/scene_files.h"
#include "tests/support/run_program.h"

using namespace testsupport;

namespace {

ProgramResult RunDump(const std::string& dir, std::vector<std::string> args) {
    ProgramRun run;
    run.Args = {Program("shpdump")};
    run.Args.insert(run.Args.end(), args.begin(), args.end());
    run.WorkDir = dir;
    run.TimeoutSeconds = 30;
    return Run(run);
}

TEST(Shpdump, DumpsWithTheSceneKeywords) {
    TempDir dir;
    dir.Write("SCENE.SHP",
              "// test scene\r\n"
              "#object\r\n"
              "\tpoint 1 (10,20,30) // corner\r\n"
              "#end\r\n"
              "Point 2\r\n");
    ProgramResult r = RunDump(dir.Path, {"scene.shp"});   // names resolve as the viewer's do
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout,
              "_ 0 -  -  -  test scene\n"
              "B 0 - #object -  - \n"
              ">block< ------------>\n"
              "   N 4 - point - 1 (10,20,30)  -  corner\n"
              "   E 0 - #end -  - \n"
              "U 0 - Point - 2 - \n");
    EXPECT_EQ(r.Stderr, "");
}

TEST(Shpdump, KeywordOptionsReplaceTheSceneTable) {
    TempDir dir;
    dir.Write("notes.txt", "begin\nprint 1\nelse\n#object\nend\n");
    ProgramResult r = RunDump(dir.Path, {"--keyword", "begin/else/end", "--keyword=print", "notes.txt"});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout,
              "B 0 - begin -  - \n"
              ">block< ------------>\n"
              "   N 0 - print - 1 - \n"
              "   S 0 - else -  - \n"
              "   >subordinate< ------>\n"
              "      U 0 - #object -  - \n"
              "      E 0 - end -  - \n");
}

TEST(Shpdump, SaveRoundTrip) {
    TempDir dir;
    dir.Write("in.shp", "#object\n\tpoint  1 (0,0,0)//c\n#end\n");
    ProgramResult r = RunDump(dir.Path, {"--save", "out.shp", "in.shp"});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout, "");
    EXPECT_EQ(ReadFile(dir.Path + "/out.shp"), "#object\r\n    point  1 (0,0,0)//c\r\n#end\r\n");

    ProgramResult a = RunDump(dir.Path, {"in.shp"}), b = RunDump(dir.Path, {"out.shp"});
    EXPECT_EQ(a.ExitCode, 0);
    EXPECT_EQ(a.Stdout, b.Stdout);
}

TEST(Shpdump, HelpVersionAndErrors) {
    TempDir dir;
    ProgramResult r = RunDump(dir.Path, {"--help"});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout.rfind("usage: shpdump", 0), 0u);

    r = RunDump(dir.Path, {"--version"});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, std::string("shpdump ") + SHPVIEW_VERSION + "\n");

    r = RunDump(dir.Path, {"MISSING.SHP"});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Stdout, "");
    EXPECT_EQ(r.Stderr.rfind("shpdump: cannot read MISSING.SHP: no such file", 0), 0u) << r.Stderr;

    for (auto bad : std::vector<std::vector<std::string>>{{"--bogus", "x"}, {}, {"a", "b"}, {"x", "--keyword"}}) {
        r = RunDump(dir.Path, bad);
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_EQ(r.Stdout, "");
        EXPECT_NE(r.Stderr.find("shpdump --help"), std::string::npos) << r.Stderr;
    }
}

}  // namespace
