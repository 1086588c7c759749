/*
 * Pins the text form of a document, once as the indented debug dump and once as the saved file.
 * Documents come either from text parsed against a keyword table or from lines appended by hand,
 * and go through DumpLinesToString, DumpLines or SaveDocument, whose output is compared byte for
 * byte. The hand-built lists reach states that the parsed ones here do not, such as an odd kind or
 * children under a plain line. Saved files go into a temporary directory, and one of them is
 * loaded back to show which lines survive the trip.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/errors.h"
#include "tests/support/temp_dir.h"
#include "tests/textdoc/doc_helpers.h"
#include "textdoc/textdoc.h"

using namespace textdoc;
using textdoc_testing::Doc;
using textdoc_testing::Lines;
using textdoc_testing::LoadText;
using textdoc_testing::SceneTable;
using textdoc_testing::Table;

namespace {

TEST(DumpLines, ExampleAndEveryMarker) {
    Doc d;
    LoadText(d, "#object\npoint 1 (10,20,30)\n#end\n");
    EXPECT_EQ(DumpLinesToString(d.Doc, 0),
              "B 0 - #object -  - \n"
              ">block< ------------>\n"
              "   N 0 - point - 1 (10,20,30) - \n"
              "   E 0 - #end -  - \n");

    // The table decides the markers: else and end count as S and E only because of the first rule,
    // and zz, found in no rule, becomes U.
    Table t{"begin/else/end", "#object/#end"};
    // The tab counts as 4 columns, hence "B 4". The last #object opens a block that gets no lines,
    // so its dump has no ">block<" banner.
    LoadText(d, "\tbegin x //c\n  else\nend\n\nzz 1\n#object\n", t.Table);
    EXPECT_EQ(DumpLinesToString(d.Doc, 2),
              "  B 4 - begin - x  - c\n"
              "  >block< ------------>\n"
              "     S 2 - else -  - \n"
              "     >subordinate< ------>\n"
              "        E 0 - end -  - \n"
              "  _ 0 -  -  - \n"
              "  U 0 - zz - 1 - \n"
              "  B 0 - #object -  - \n");
    EXPECT_EQ(DumpLinesToString(LineList{}, 5), "");
}

TEST(DumpLines, OddKindsAndDepthWrap) {
    LineList list;
    DocLine* odd = AppendLine(list);
    // A kind outside the enum prints neither a marker letter nor the left margin, so its line
    // starts at column 0 even at depth 254.
    odd->Kind = static_cast<LineKind>(9);
    odd->Token = "odd";
    DocLine* normal = AppendLine(list);
    normal->Kind = LineNormal;
    normal->Token = "n";
    // Children under a LineNormal line are what brings out the ">bug!<" banner.
    DocLine* child = AppendLine(normal->Children);
    child->Kind = LineEnd;
    child->Indent = 200;
    // Each level adds 3 to the margin, and the margin wraps at 256: 254 + 3 = 257 leaves 1, so the
    // child is printed after a single blank.
    EXPECT_EQ(DumpLinesToString(list, 254),
              "0 - odd -  - \n" + std::string(254, ' ') + "N 0 - n -  - \n" + std::string(254, ' ') +
                  ">bug!< ------------->\n"
                  " E 200 -  -  - \n");

    testing::internal::CaptureStdout();
    DumpLines(list, 254);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), DumpLinesToString(list, 254));
    FreeLines(list);
}

TEST(DumpLines, WriteFailureIsARuntimeError) {
    Doc d;
    LoadText(d, "#object\npoint 1\n#end\n");
    // Empties the buffer while descriptor 1 still leads to the real output; otherwise earlier test
    // output would go to /dev/full along with the dump.
    std::fflush(stdout);
    int saved = dup(1);
    // Writes to /dev/full fail with "no space left", which gives a real write error without
    // filling a disk.
    int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    dup2(full, 1);
    close(full);
    int code = 0;
    try {
        DumpLines(d.Doc, 0);
    } catch (const plat::RuntimeError& e) {
        code = e.Code;
    }
    // The bytes that could not be written may still sit in the buffer, and the stream keeps its
    // error flag. Both are cleared before descriptor 1 is restored, so that the dump does not turn
    // up in the test log and later writes start without the old error.
    __fpurge(stdout);
    std::clearerr(stdout);
    dup2(saved, 1);
    close(saved);
    EXPECT_EQ(code, plat::ErrWriteFailed);
}

TEST(SaveDocument, LineSyntaxAndRoundTrip) {
    const std::string original =
        "// header\n"
        "#object  // the root\n"
        "\tpoint  1 (10,20,30)\n"
        "\t  face 1 2 3 4 (0,0) (1,1) (2,2) (3,3) \"TEX\\A.PCX\"//tex\n"
        "    \t\n"
        "#end\n"
        "12 abc\n"
        "( x\n"
        "\"quoted\" tail\n"
        "\x1a";
    Doc d;
    LoadText(d, original);
    testsupport::TempDir dir;
    std::string file = dir.Path + "/saved.shp";
    SaveDocument(d.Doc, file);
    // A blank is written between token and rest. A word has already swallowed the character after
    // it, so "point  1" comes back the same, but "12" and "(" swallow nothing and gain one blank.
    // Tabs in the indent come out as 4 blanks each.
    EXPECT_EQ(testsupport::ReadFile(file),
              "// header\r\n"
              "#object  // the root\r\n"
              "    point  1 (10,20,30)\r\n"
              "      face 1 2 3 4 (0,0) (1,1) (2,2) (3,3) \"TEX\\A.PCX\"//tex\r\n"
              "        \r\n"
              "#end\r\n"
              "12  abc\r\n"
              "(  x\r\n"
              "\"quoted  tail\r\n");

    // Read again: words, "#" words and empty lines come back unchanged.
    Doc again;
    LoadDocument(again.Doc, SceneTable().Table, file);
    std::string before = DumpLinesToString(d.Doc, 0), after = DumpLinesToString(again.Doc, 0);
    // Keeps the dump up to the first line that does not round-trip. From there on, "12" has one
    // more blank in its rest, and the quoted token, saved without its closing quote, takes in the
    // whole line.
    auto cut = [](const std::string& s) { return s.substr(0, s.find("U 0 - 12")); };
    ASSERT_NE(before.find("U 0 - 12"), std::string::npos);
    EXPECT_EQ(cut(after), cut(before));
    EXPECT_EQ(after.substr(cut(after).size()),
              "U 0 - 12 -   abc - \n"
              "U 0 - ( -   x - \n"
              "U 0 - \"quoted  tail -  - \n");
}

TEST(SaveDocument, EmptyBuiltAndLongLines) {
    testsupport::TempDir dir;
    std::string file = dir.Path + "/out.shp";
    Doc d;
    SaveDocument(d.Doc, file);
    EXPECT_EQ(testsupport::ReadFile(file), "");

    // AppendBlock puts an empty line ahead of the block, so the file starts with a bare line end.
    AppendBlock(d.Doc, "#object", "#end", 0);
    SaveDocument(d.Doc, file);
    EXPECT_EQ(testsupport::ReadFile(file), "\r\n#object\r\n#end\r\n");

    DocLine* wide = AppendLine(d.Doc);
    wide->Indent = 200;
    SetToken(*wide, "t");
    SetRest(*wide, std::string(100, 'r'));   // the line keeps its own copy
    SetComment(*wide, "c");
    SaveDocument(d.Doc, file);
    std::string text = testsupport::ReadFile(file);
    std::string last = text.substr(text.rfind("#end\r\n") + 6);
    // A written line is cut at 255 characters before its line end: 200 blanks, "t " and 53 of the
    // 100 r's. The comment no longer fits and is lost.
    EXPECT_EQ(last, std::string(200, ' ') + "t " + std::string(53, 'r') + "\r\n");

    EXPECT_THROW(SaveDocument(d.Doc, dir.Path + "/missing/dir/out.shp"), plat::RuntimeError);
}

}  // namespace
