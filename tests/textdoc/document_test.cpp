/*
 * Tests the reader that turns a text into a tree of lines: how a line is split into indentation,
 * token, rest and comment, which bytes end a line or the file, and how block keywords nest. Most
 * tests load a string through LoadText and compare either single fields or the short form made by
 * Shape. Others go through real files, compare a scan in pieces with a scan of the whole, or watch
 * the charged memory, which must return to its starting value once a document is gone or has
 * failed to load.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/memory.h"
#include "tests/support/temp_dir.h"
#include "tests/textdoc/doc_helpers.h"
#include "tests/textdoc/scan_trace.h"
#include "textdoc/textdoc.h"

using namespace textdoc;
using textdoc_testing::Doc;
using textdoc_testing::Lines;
using textdoc_testing::LoadText;
using textdoc_testing::SceneTable;
using textdoc_testing::Table;

namespace {

// The tree as text: tokens ("_" for none) with children in braces.
std::string Shape(const LineList& list) {
    std::string s;
    for (DocLine* p = list.Head; p; p = p->Next) {
        if (!s.empty()) s += ",";
        // The "_" also keeps s non-empty after a first line without a token, so the comma test
        // above works: two empty lines give "_,_".
        s += p->Token.empty() ? "_" : p->Token;
        if (p->Children.Head) s += "{" + Shape(p->Children) + "}";
    }
    return s;
}

// The document is freed on return; only the text form leaves.
std::string ShapeOf(const std::string& text, const KeywordTable& table = SceneTable().Table) {
    Doc d;
    LoadText(d, text, table);
    return Shape(d.Doc);
}

TEST(LoadDocument, SixLineExample) {
    Doc d;
    LoadDocument(d.Doc, SceneTable().Table, std::string(SHP_FIXTURES) + "/textdoc/six_lines.shp");
    auto top = Lines(d.Doc);
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(top[0]->Kind, LineEmpty);
    EXPECT_EQ(top[0]->Comment, " test scene");
    EXPECT_EQ(top[0]->Token, "");
    EXPECT_EQ(top[1]->Kind, LineBlock);
    EXPECT_EQ(top[1]->Token, "#object");
    EXPECT_EQ(top[2]->Kind, LineEmpty);
    EXPECT_EQ(top[3]->Kind, LineEnd);
    // This #end has no open block to close, so it stays at the top level as a line without
    // children.
    EXPECT_EQ(top[3]->Children.Head, nullptr);
    EXPECT_EQ(d.Doc.Tail, top[3]);
    auto kids = Lines(top[1]->Children);
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(kids[0]->Kind, LineNormal);
    EXPECT_EQ(kids[0]->Token, "point");
    EXPECT_EQ(kids[0]->Rest, "1 (10,20,30)");
    // The closing line belongs to the block it closes, as its last child, not to the level above.
    EXPECT_EQ(kids[1]->Kind, LineEnd);
    EXPECT_EQ(top[1]->Children.Tail, kids[1]);
    // Physical line numbers follow the file.
    EXPECT_EQ(top[0]->Number, 1);
    EXPECT_EQ(top[1]->Number, 2);
    EXPECT_EQ(kids[0]->Number, 3);
    EXPECT_EQ(kids[1]->Number, 4);
    EXPECT_EQ(top[2]->Number, 5);
    EXPECT_EQ(top[3]->Number, 6);
}

TEST(LoadDocument, SplittingALine) {
    // A tab adds 4 to the indentation, so space, tab and two spaces give 1 + 4 + 2 = 7. One
    // separator after a word is dropped, and the slash in "#object/x" counts as one; after a
    // number such as 12 nothing is dropped. Quotes hold a token together, but in the rest of a
    // line they do not protect "//" from starting a comment. A keyword has to match as a whole:
    // "points" is unknown although "point" is listed.
    struct Case {
        const char* Line;
        uint8_t Indent;
        const char* Token;
        const char* Rest;
        const char* Comment;
        LineKind Kind;
    } cases[] = {
        {"  point 1 (10,20,30)   // corner", 2, "point", "1 (10,20,30)   ", " corner", LineNormal},
        {"#object //", 0, "#object", "//", "", LineBlock},
        {"#object/x", 0, "#object", "x", "", LineBlock},
        {" \t  ", 7, "", "", "", LineEmpty},
        {"\t   face 1", 7, "face", "1", "", LineNormal},
        {"// only a comment", 0, "", "", " only a comment", LineEmpty},
        {". ; :", 0, "", "", "", LineEmpty},
        {"12 abc", 0, "12", " abc", "", LineUnknown},
        {"(1,2)", 0, "(", "1,2)", "", LineUnknown},
        {"\"a b\" c//d", 0, "\"a b", " c", "d", LineUnknown},
        {"face\t\"x//y\"", 0, "face", "\"x", "y\"", LineNormal},
        {"points 1", 0, "points", "1", "", LineUnknown},
        {"#end  ", 0, "#end", " ", "", LineEnd},
    };
    for (const Case& c : cases) {
        Doc d;
        LoadText(d, c.Line, Table{"#object/#end", "point", "face"}.Table);
        ASSERT_NE(d.Doc.Head, nullptr) << c.Line;
        const DocLine& l = *d.Doc.Head;
        EXPECT_EQ(l.Indent, c.Indent) << c.Line;
        EXPECT_EQ(l.Token, c.Token) << c.Line;
        EXPECT_EQ(l.Rest, c.Rest) << c.Line;
        EXPECT_EQ(l.Comment, c.Comment) << c.Line;
        EXPECT_EQ(l.Kind, c.Kind) << c.Line;
    }
}

TEST(LoadDocument, LineEndsAndEndOfFileByte) {
    // CR, LF and CR LF each end one line, so "\r\r\n" is two ends and so is "\n\r". An end after
    // the last line starts no further line. Byte 26 ends the file only as the first byte of a
    // line, and a zero byte is passed over. The literal after \x1a is split because the b would
    // otherwise be read as a hex digit, and the text with a zero byte needs its length given.
    struct Case {
        std::string Text;
        std::string Shape;
    } cases[] = {
        {"", ""},
        {"a", "a"},
        {"a\n", "a"},
        {"a\nb", "a,b"},
        {"a\r\nb\r\n", "a,b"},
        {"a\rb\r", "a,b"},
        {"a\r\r\nb", "a,_,b"},
        {"a\n\rb", "a,_,b"},
        {"\n\n", "_,_"},
        {"\r\n", "_"},
        {"a\n\x1a" "b\nc", "a"},
        {"\x1a", ""},
        {"a\r\x1a", "a"},
        {"a\n \x1a\nb", "a,_,b"},         // not at the start of its line
        {std::string("a\n\0b\n", 5), "a,b"},
    };
    // With no keywords nothing opens a block, so the shapes show the line splitting alone.
    for (const Case& c : cases) EXPECT_EQ(ShapeOf(c.Text, Table{}.Table), c.Shape) << c.Text;

    // Inside a line byte 26 is an ordinary character.
    Doc d;
    LoadText(d, "x \x1a y\n");
    EXPECT_EQ(d.Doc.Head->Rest, "\x1a y");
}

// The scan fed in pieces, as the scene loader reads a file, hands over the
// same lines to the same lists as the scan of the whole: every piece size,
// so that every line end (CR LF split between pieces), comment and cut line
// falls on a piece boundary somewhere.
TEST(LoadDocument, ScanInPiecesEqualsScanOfTheWhole) {
    const std::string longRest(300, 'r');
    // Holds both long cases: 300 characters with a comment after the kept 255, and exactly 255
    // characters with a slash right behind them. What follows the last byte 26 must not show up in
    // the trace.
    const std::string text = "#object\r\n  point 1 (1,2,3) // one\r\n\tface 1 (0,0) / x // two\rsubobj a//b\n"
                             "begin\n x\nelse y // c\n  #object\n  #end\nend\r\n\r\n" +
                             longRest + "//late\n" + std::string(255, 's') + "/ /x\n#end\r" + "tail\x1a no\n\x1amore";
    // Here "else" is a middle part, so the pieces also cross a line that splits a block; the scene
    // table has no such entry.
    Table middle{"begin/else/end", "#object/#end", "x"};
    for (const KeywordTable* table : {&SceneTable().Table, &middle.Table}) {
        KeywordIndex index;
        BuildKeywordIndex(index, *table);
        const auto* data = reinterpret_cast<const uint8_t*>(text.data());
        const std::string whole = textdoc_testing::TraceWhole(index, data, text.size());
        // Makes sure that the trace holds real lines; two empty traces would compare equal as
        // well.
        ASSERT_NE(whole.find("#end"), std::string::npos);
        EXPECT_EQ(whole.find("more"), std::string::npos);   // after the end-of-file byte
        for (size_t piece = 1; piece <= text.size(); ++piece)
            for (size_t start : {size_t(1), size_t(7), size_t(4096)})
                ASSERT_EQ(textdoc_testing::TracePieces(index, data, text.size(), piece, start), whole)
                    << "piece " << piece << ", buffer " << start;
    }
}

TEST(LoadDocument, LongLinesAndFieldCuts) {
    // Line 1: 300 characters; its comment starts after character 255 and is
    // skipped with the rest of the line.  Line 2: a comment inside the kept part.
    std::string line1 = "point " + std::string(250, 'a') + std::string(30, 'b') + "//late";
    line1.resize(300, 'c');
    // 5 + 200 + 2 + 40 makes 247 characters, so the line itself is whole. Its rest is cut from 200
    // to 128, yet the comment behind it is still found and kept in full.
    std::string line2 = "face " + std::string(200, 'r') + "//" + std::string(40, 'm');
    std::string line3 = std::string(255, 'z');
    Doc d;
    LoadText(d, line1 + "\r\n" + line2 + "\n" + line3 + "\n#end");
    auto top = Lines(d.Doc);
    ASSERT_EQ(top.size(), 4u);
    EXPECT_TRUE(top[0]->LineCut);
    EXPECT_EQ(top[0]->Token, "point");
    EXPECT_EQ(top[0]->Rest, std::string(128, 'a'));
    EXPECT_TRUE(top[0]->RestCut);
    EXPECT_EQ(top[0]->Comment, "");
    EXPECT_FALSE(top[1]->LineCut);
    EXPECT_EQ(top[1]->Rest, std::string(128, 'r'));
    EXPECT_TRUE(top[1]->RestCut);
    EXPECT_EQ(top[1]->Comment, std::string(40, 'm'));
    EXPECT_EQ(top[1]->Number, 2);
    EXPECT_FALSE(top[2]->LineCut);   // exactly 255
    EXPECT_EQ(top[2]->Token, std::string(64, 'z'));
    // The token lost 191 of its 255 characters, but RestCut speaks of the rest only, which is
    // empty here.
    EXPECT_FALSE(top[2]->RestCut);
    EXPECT_EQ(top[3]->Token, "#end");
    EXPECT_EQ(top[3]->Number, 4);

    // Kinds come from the whole token, before it is cut to 64.
    std::string longKeyword(70, 'k');
    Table t{longKeyword.c_str()};
    // LoadText frees the lines of the previous load first, so d can be used again. Both tokens are
    // stored as the same 64 characters; only the first was the 70-character keyword before the
    // cut.
    LoadText(d, longKeyword + " 1\n" + std::string(64, 'k') + " 2", t.Table);
    auto lines = Lines(d.Doc);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->Kind, LineNormal);
    EXPECT_EQ(lines[0]->Token, std::string(64, 'k'));
    EXPECT_EQ(lines[1]->Kind, LineUnknown);

    // The indentation keeps the low 8 bits of its width.
    LoadText(d, std::string(70, '\t') + "point");
    EXPECT_EQ(d.Doc.Head->Indent, 280 - 256);
    EXPECT_EQ(d.Doc.Head->Token, "point");
}

TEST(LoadDocument, Blocks) {
    struct Case {
        const char* Text;
        const char* Shape;
    } cases[] = {
        {"#object\npoint\nface", "#object{point,face}"},                         // never closed
        {"#end\npoint", "#end,point"},                                           // stray close
        {"#object\n#object\npoint\n#end\nface\n#end\nsubobj",
         "#object{#object{point,#end},face,#end},subobj"},
        {"#object\n#object\n", "#object{#object}"},
        {"#object\n\n#end", "#object{_,#end}"},
    };
    // A closing line ends the innermost open block, so in the third case the first #end closes the
    // inner #object and "face" is back in the outer one.
    for (const Case& c : cases) EXPECT_EQ(ShapeOf(c.Text), c.Shape) << c.Text;
}

TEST(LoadDocument, MiddleAndClosingParts) {
    // In an entry, slashes part the opening, middle and closing words, and commas part words of
    // equal standing: "if" and "when" both open the block that "or" divides and "fi" closes.
    Table t{"#object/#end", "begin/else/end", "if,when/or/fi", "loose/also/done"};
    struct Case {
        const char* Text;
        const char* Shape;
    } cases[] = {
        {"begin\nx\nelse\ny\nend\nz", "begin{x,else{y,end}},z"},
        {"begin\nx\nelse\ny\nelse\nz\nend\nw", "begin{x,else{y,else{z,end}}},w"},
        // Middle and closing lines of another entry are ordinary members.
        {"#object\nelse\nend\nfi\n#end\nq", "#object{else,end,fi,#end},q"},
        {"begin\n#end\nend", "begin{#end,end}"},
        {"begin\n#object\nend\n#end\nend\nq", "begin{#object{end,#end},end},q"},
        {"when\nor\nfi\nq", "when{or{fi}},q"},
        // At the top level middle and closing lines are ordinary lines.
        {"else\nend\nor", "else,end,or"},
    };
    // A middle line becomes a child of the part before it and takes the following lines as its own
    // children. Two "else" lines thus nest two deep, and the single "end" closes the whole chain,
    // so the next line is at the top level again.
    for (const Case& c : cases) EXPECT_EQ(ShapeOf(c.Text, t.Table), c.Shape) << c.Text;

    // A middle line keeps its kind and entry even where it does not split.
    Doc d;
    LoadText(d, "#object\nalso\n#end", t.Table);
    // "also" belongs to the entry opened by "loose", not to #object, so it is marked as a middle
    // line but gets no children.
    EXPECT_EQ(d.Doc.Head->Children.Head->Kind, LineSubordinate);
    EXPECT_EQ(d.Doc.Head->Children.Head->Children.Head, nullptr);
}

TEST(LoadDocument, FilesThroughNameResolution) {
    Doc d;
    LoadDocument(d.Doc, SceneTable().Table, std::string(SHP_FIXTURES) + "/textdoc/EOF_MARK.SHP");
    EXPECT_EQ(Shape(d.Doc), "#object{point,#end}");
    EXPECT_EQ(d.Doc.Head->Children.Head->Indent, 4);
    EXPECT_EQ(d.Doc.Head->Children.Head->Rest, "1 (0,0,0)");

    // A failed open must give the code and the address of the loading site, and leave the list
    // empty.
    Doc missing;
    try {
        LoadDocument(missing.Doc, SceneTable().Table, "no-such-dir/NOTHERE.SHP");
        FAIL() << "no error";
    } catch (const plat::RuntimeError& e) {
        EXPECT_EQ(e.Code, 2);
        EXPECT_EQ(e.Address, plat::SiteAddress("LoadDocument"));
    }
    EXPECT_EQ(missing.Doc.Head, nullptr);
}

TEST(LoadDocument, OutOfMemoryLeavesNoPartialDocument) {
    const uint64_t before = plat::ChargedMemory();
    const uint64_t room = 10 * sizeof(DocLine);
    // Charges all of the budget except room for ten lines, while the text below has 200, so
    // loading has to fail part way through.
    const uint64_t filler = plat::MemoryBudget - before - room;
    plat::ChargeMemory(filler, "test");
    std::string text;
    for (int i = 0; i < 100; ++i) text += "#object\npoint 1\n";
    Doc d;
    int code = 0;
    try {
        LoadText(d, text);
    } catch (const plat::RuntimeError& e) {
        code = e.Code;
    }
    // Stands after the try block, so the budget is given back whether or not loading threw;
    // otherwise later tests would run short.
    plat::ReleaseMemory(filler);
    EXPECT_EQ(code, 203);
    EXPECT_EQ(d.Doc.Head, nullptr);
    // Equal only if the lines made before the failure were released too.
    EXPECT_EQ(plat::ChargedMemory(), before);
}

TEST(LoadDocument, MillionNestedBlocks) {
    const int depth = 1000000;
    std::string text;
    // Each level takes 8 bytes for "#object\n" and 6 for "#end\r\n", 14 in all; the 16 covers the
    // last line.
    text.reserve(size_t(depth) * 14 + 16);
    for (int i = 0; i < depth; ++i) text += "#object\n";
    for (int i = 0; i < depth; ++i) text += "#end\r\n";
    text += "point 5\n";

    // Goes down by a loop, because a recursive walk such as Shape could exhaust the stack at this
    // depth. A failed ASSERT in here leaves only the lambda, not the test.
    auto checkTree = [depth](const TextDocument& doc) {
        auto top = Lines(doc);
        ASSERT_EQ(top.size(), 2u);
        EXPECT_EQ(top[1]->Token, "point");
        int levels = 0;
        for (DocLine* p = doc.Head; p; p = p->Children.Head) {
            ++levels;
            if (p->Children.Head) {
                ASSERT_EQ(p->Children.Tail->Token, "#end");
            }
            // The innermost block has its #end as its only child. Stopping here keeps that line
            // from being counted as one more level.
            if (levels == depth) {
                ASSERT_EQ(p->Children.Head, p->Children.Tail);
                break;
            }
        }
        EXPECT_EQ(levels, depth);
    };

    Doc d;
    LoadText(d, text);
    checkTree(d.Doc);

    // Dump it (to nowhere) and save it: both walk the whole depth.
    fflush(stdout);
    // Keeps a second descriptor for the real standard output, so that dup2 can put it back after
    // the dump.
    int saved = dup(1);
    int null = open("/dev/null", O_WRONLY);
    ASSERT_GE(null, 0);
    dup2(null, 1);
    close(null);
    DumpLines(d.Doc, 0);
    dup2(saved, 1);
    close(saved);

    testsupport::TempDir dir;
    std::string file = dir.Path + "/deep.shp";
    SaveDocument(d.Doc, file);
    // Frees the first tree before the saved file is read, so that two trees of two million lines
    // are not held at once. The reloaded one must pass the same checks.
    FreeLines(d.Doc);
    Doc again;
    LoadDocument(again.Doc, SceneTable().Table, file);
    checkTree(again.Doc);
}

}  // namespace

// Lines and texts made in memory inside a loaded document, some freed with
// a list of it before the document goes: every one is freed once, and the
// budget is back where it was (a freed document that kept a line made in
// memory, or freed one twice, shows here and under the sanitizers).
TEST(LoadDocument, LinesMadeInMemoryGoWithTheDocument) {
    // Taken before any document exists, so each edit is measured against the same value.
    const uint64_t before = plat::ChargedMemory();
    struct Edit {
        const char* What;
        void (*Apply)(TextDocument& doc);
    };
    const std::vector<Edit> edits = {
        {"nothing", [](TextDocument&) {}},
        {"a line at the end", [](TextDocument& doc) { SetToken(*AppendLine(doc), "added"); }},
        {"a text of a loaded line", [](TextDocument& doc) { SetRest(*doc.Head, "changed"); }},
        {"a line in a block",
         [](TextDocument& doc) { InsertLine(*doc.Head->Next, "inner", "1", ""); }},
        {"a line into an emptied block, freed with it and made again",
         [](TextDocument& doc) {
             // These are the loaded lines of the #object block: the point, a nested block and the
             // closing line. Adding one before FreeLines makes a list that mixes loaded and new
             // lines.
             LineList& kids = doc.Head->Next->Children;
             AppendLine(kids);
             FreeLines(kids);
             SetComment(*AppendLine(kids), "again");
         }},
        {"a block whose lines are freed, then a line after it",
         [](TextDocument& doc) {
             // The new block is the last line, so doc.Tail reaches it. Freeing its children leaves
             // the block line itself in the list for the line appended next.
             AppendBlock(doc, "#object", "#end", 0);
             FreeLines(doc.Tail->Children);
             AppendLine(doc);
         }},
    };
    for (const Edit& e : edits) {
        {
            // Lives in an inner scope, so its destructor has run before the memory is compared
            // below.
            Doc d;
            LoadText(d, "name one\n#object\npoint 1 (0, 0, 0)\n  #object\n  #end\n#end\n");
            // The edits follow doc.Head without testing it, so an empty document has to stop the
            // test here.
            ASSERT_NE(d.Doc.Head, nullptr);
            e.Apply(d.Doc);
        }
        EXPECT_EQ(plat::ChargedMemory(), before) << e.What;
    }
}
