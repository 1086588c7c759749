#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scene_files.h"

using namespace testsupport;

namespace {

TEST(Shpdump, DumpsWithTheSceneKeywords) {
    TempDir dir;
    dir.Write("SCENE.SHP",
              "// test scene\r\n"
              "#object\r\n"
              "\tpoint 1 (10,20,30) // corner\r\n"
              "#end\r\n"
              "Point 2\r\n");
    ProgramResult r = RunTool("shpdump", {"scene.shp"}, {.WorkDir = dir.Path});   // names resolve as the viewer's do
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
    ProgramResult r = RunTool("shpdump", {"--keyword", "begin/else/end", "--keyword=print", "notes.txt"}, {.WorkDir = dir.Path});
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
    ProgramResult r = RunTool("shpdump", {"--save", "out.shp", "in.shp"}, {.WorkDir = dir.Path});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout, "");
    EXPECT_EQ(ReadFile(dir.Path + "/out.shp"), "#object\r\n    point  1 (0,0,0)//c\r\n#end\r\n");

    ProgramResult a = RunTool("shpdump", {"in.shp"}, {.WorkDir = dir.Path}), b = RunTool("shpdump", {"out.shp"}, {.WorkDir = dir.Path});
    EXPECT_EQ(a.ExitCode, 0);
    EXPECT_EQ(a.Stdout, b.Stdout);
}

TEST(Shpdump, HelpVersionAndErrors) {
    TempDir dir;
    ProgramResult r = RunTool("shpdump", {"--help"}, {.WorkDir = dir.Path});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout.rfind("usage: shpdump", 0), 0u);

    r = RunTool("shpdump", {"--version"}, {.WorkDir = dir.Path});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, std::string("shpdump ") + SHPVIEW_VERSION + "\n");

    r = RunTool("shpdump", {"MISSING.SHP"}, {.WorkDir = dir.Path});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Stdout, "");
    EXPECT_EQ(r.Stderr.rfind("shpdump: cannot read MISSING.SHP: no such file", 0), 0u) << r.Stderr;

    for (auto bad : std::vector<std::vector<std::string>>{{"--bogus", "x"}, {}, {"a", "b"}, {"x", "--keyword"}}) {
        r = RunTool("shpdump", bad, {.WorkDir = dir.Path});
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_EQ(r.Stdout, "");
        EXPECT_NE(r.Stderr.find("shpdump --help"), std::string::npos) << r.Stderr;
    }
}

}  // namespace
