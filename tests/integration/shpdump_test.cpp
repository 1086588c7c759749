/*
 * Runs shpdump as a separate process on small inputs and compares its exit code, standard output
 * and standard error, or the file it saves, with text written out in full. Each test works in its
 * own temporary directory, which is also the tool's working directory, so relative names resolve
 * there. One helper runs the tool on a pseudo-terminal instead, for output that depends on where
 * it goes. Failures are expected to give exit code 2, an empty standard output and a reason on
 * standard error.
 */
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scene_files.h"

using namespace testsupport;

namespace {

// What shpdump writes to a terminal: it runs on a pseudo-terminal, which
// turns its line ends into CR LF.
std::string DumpOnTerminal(const std::string& file) {
    int master = -1;
    pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    // The child must never return into the test runner: execl comes back only on failure, and
    // _exit then ends the process without flushing the stdio buffers copied from the parent.
    if (pid == 0) {
        const std::string prog = Program("shpdump");
        ::execl(prog.c_str(), prog.c_str(), file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string out;
    // A failed fork gives an empty string, which the caller's search for the expected line then
    // reports.
    if (pid < 0) return out;
    char buf[4096];
    // Read until the end before waiting, since a child blocked on a full terminal buffer would
    // never exit. On Linux the read fails with EIO once the child's side is closed, so an error
    // ends the loop just as 0 does.
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    ::close(master);
    ::waitpid(pid, nullptr, 0);
    return out;
}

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
    // The number after the letter follows the indentation: the tab before point counts as 4, and
    // lines starting at the margin give 0.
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
    // Both spellings of the option add to one table, and #object is reported as U because the
    // given rules take the place of the built-in ones.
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
    // Saving turns LF into CR LF and the tab into four spaces, but keeps the double space and the
    // comment set tight against the bracket.
    EXPECT_EQ(ReadFile(dir.Path + "/out.shp"), "#object\r\n    point  1 (0,0,0)//c\r\n#end\r\n");

    // The tab and the four spaces that replaced it must dump alike, both as indentation 4.
    ProgramResult a = RunTool("shpdump", {"in.shp"}, {.WorkDir = dir.Path}), b = RunTool("shpdump", {"out.shp"}, {.WorkDir = dir.Path});
    EXPECT_EQ(a.ExitCode, 0);
    EXPECT_EQ(a.Stdout, b.Stdout);
}

TEST(Shpdump, HelpVersionAndErrors) {
    TempDir dir;
    ProgramResult r = RunTool("shpdump", {"--help"}, {.WorkDir = dir.Path});
    EXPECT_EQ(r.ExitCode, 0);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(r.Stdout.rfind("usage: shpdump", 0), 0u);

    r = RunTool("shpdump", {"--version"}, {.WorkDir = dir.Path});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, std::string("shpdump ") + SHPVIEW_VERSION + "\n");

    r = RunTool("shpdump", {"MISSING.SHP"}, {.WorkDir = dir.Path});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Stdout, "");
    EXPECT_EQ(r.Stderr.rfind("shpdump: cannot read MISSING.SHP: no such file", 0), 0u) << r.Stderr;

    // In turn: an unknown option, two input files, and an option lacking its value.
    for (auto bad : std::vector<std::vector<std::string>>{{"--bogus", "x"}, {"a", "b"}, {"x", "--keyword"}}) {
        r = RunTool("shpdump", bad, {.WorkDir = dir.Path});
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_EQ(r.Stdout, "");
        EXPECT_NE(r.Stderr.find("shpdump --help"), std::string::npos) << r.Stderr;
    }
}

TEST(Shpdump, ReadsStandardInputForDashOrNoFile) {
    TempDir dir;
    const std::string text = "#object\n point 1 (1,2,3)\n#end\n";
    const std::string dumped =
        "B 0 - #object -  - \n>block< ------------>\n   N 1 - point - 1 (1,2,3) - \n   E 0 - #end -  - \n";
    // The third run spells out rules for the same keywords, so it must give the same dump as the
    // built-in table.
    for (const auto& args : std::vector<std::vector<std::string>>{{"-"}, {}, {"--keyword=#object/#end", "--keyword=point", "-"}}) {
        ProgramResult r = RunTool("shpdump", args, {.WorkDir = dir.Path, .Stdin = text});
        EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
        EXPECT_EQ(r.Stdout, dumped);
    }
    ProgramResult r = RunTool("shpdump", {"--save", "out.shp", "-"}, {.WorkDir = dir.Path, .Stdin = text});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(ReadFile(dir.Path + "/out.shp"), "#object\r\n point 1 (1,2,3)\r\n#end\r\n");
}

TEST(Shpdump, SaysWhyAFileCannotBeRead) {
    TempDir dir;
    // Writing a file inside it creates the directory Sub, which is then asked for as "sub"; the
    // message repeats the name as typed.
    dir.Write("Sub/x", "");
    struct Case {
        std::string File, Reason;
    };
    for (const Case& c : {Case{"sub", "is a directory"}, Case{"/dev/null", "is a device"},
                          Case{"missing.shp", "no such file"}}) {
        ProgramResult r = RunTool("shpdump", {c.File}, {.WorkDir = dir.Path});
        EXPECT_EQ(r.ExitCode, 2) << c.File;  // the viewer's run-time error for what it cannot open
        EXPECT_EQ(r.Stdout, "");
        // The match stops at "0x" so that the address after it is not pinned down.
        EXPECT_EQ(r.Stderr.rfind("shpdump: cannot read " + c.File + ": " + c.Reason + " (Runtime error 2 at 0x", 0), 0u)
            << r.Stderr;
    }
}

TEST(Shpdump, RefusesMalformedKeywordRules) {
    TempDir dir;
    dir.Write("a.txt", "if\nend\n");
    struct Case {
        std::string Rule, Reason;
    };
    // Slashes separate parts, commas separate alternatives and spaces join the words of one
    // alternative. A part holding only a space counts as empty, and 256 characters is one over the
    // limit.
    const std::vector<Case> cases = {
        {"", "empty keyword rule"},
        {"if//end", "keyword rule 'if//end' has an empty part"},
        {"/end", "keyword rule '/end' has an empty part"},
        {"if/", "keyword rule 'if/' has an empty part"},
        {"a/b/c/d", "keyword rule 'a/b/c/d' has more than three parts (KEY, OPEN/CLOSE or OPEN/MIDDLE/CLOSE)"},
        {"if,,when/end", "keyword rule 'if,,when/end' has an empty alternative"},
        {"if,/end", "keyword rule 'if,/end' has an empty alternative"},
        {"if when/x=y", "keyword rule 'if when/x=y': 'x=y' is not one token (a word, #word, number or sign)"},
        {" /end", "keyword rule ' /end' has an empty part"},
        {"a.b", "keyword rule 'a.b': 'a.b' is not one token (a word, #word, number or sign)"},
        {std::string(256, 'k'), "keyword rule '" + std::string(256, 'k') + "' is longer than 255 characters"},
    };
    for (const Case& c : cases) {
        ProgramResult r = RunTool("shpdump", {"--keyword", c.Rule, "a.txt"}, {.WorkDir = dir.Path});
        EXPECT_EQ(r.ExitCode, 2) << c.Rule;
        EXPECT_EQ(r.Stdout, "");
        EXPECT_EQ(r.Stderr, "shpdump: " + c.Reason + "\nTry 'shpdump --help'.\n");
    }
    // Accepted counterparts of the rules above, including a space after a comma, a bare number and
    // a single sign.
    for (const char* good : {"if", "if,when/else/end", "if when, unless/end", "#object/#end", "12", "("}) {
        ProgramResult r = RunTool("shpdump", {"--keyword", good, "a.txt"}, {.WorkDir = dir.Path});
        EXPECT_EQ(r.ExitCode, 0) << good << r.Stderr;
    }
}

TEST(Shpdump, ControlBytesAreEscapedOnATerminalOnly) {
    TempDir dir;
    // The full path is kept because the terminal helper does not change the working directory.
    const std::string path = dir.Write("c.shp", "#object\npoint 1 (0,0,0) // \x1b[2Jgone\x07\t\x7f\n#end\n");
    const std::string line = "   N 0 - point - 1 (0,0,0)  -  ";
    ProgramResult piped = RunTool("shpdump", {"c.shp"}, {.WorkDir = dir.Path});
    EXPECT_EQ(piped.ExitCode, 0);
    EXPECT_NE(piped.Stdout.find(line + "\x1b[2Jgone\x07\t\x7f\n"), std::string::npos) << piped.Stdout;

    const std::string shown = DumpOnTerminal(path);
    // Each control byte becomes a backslash, x and two upper-case hex digits, the tab included;
    // the CR before the LF comes from the terminal.
    EXPECT_NE(shown.find(line + "\\x1B[2Jgone\\x07\\x09\\x7F\r\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
}

}  // namespace
