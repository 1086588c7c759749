/*
 * Pins searching and editing of loaded documents. A search keeps its state in a LineCursor:
 * FindFirstLine sets the pattern and the list, FindNextLine goes on from there, and Found tells
 * whether the last step had a match. Patterns are compared either as text or, in numeric mode, by
 * the value of the first number. The editing calls find or create lines among a block's children
 * and have to keep the closing line last.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/textdoc/doc_helpers.h"
#include "textdoc/textdoc.h"

using namespace textdoc;
using textdoc_testing::Doc;
using textdoc_testing::Lines;
using textdoc_testing::LoadText;
using textdoc_testing::Table;

namespace {

// Line numbers of every match, found by testing the cursor's flag after
// each search; the flag says what the result says.
std::vector<int> Matches(const LineList& list, const std::string& pattern, bool numeric) {
    std::vector<int> found;
    LineCursor c;
    DocLine* line = FindFirstLine(c, list, pattern, numeric);
    while (c.Found) {
        EXPECT_NE(line, nullptr);
        found.push_back(line->Number);
        line = FindNextLine(c);
    }
    EXPECT_EQ(line, nullptr);
    // An exhausted cursor must hold no next line, or a further FindNextLine could start matching
    // again.
    EXPECT_EQ(c.Next, nullptr);
    return found;
}

using Numbers = std::vector<int>;

TEST(FindLine, TextMode) {
    Doc d;
    LoadText(d,
             "point 1\n"          // 1
             "Point 2\n"          // 2
             "points 3\n"         // 3
             "face 3\n"           // 4
             "face   3  \n"       // 5
             "face 3 (1,2)\n"     // 6
             "point\n"            // 7
             "\n"                 // 8
             "  // note\n"        // 9
             "face 03\n");        // 10
    struct Case {
        const char* Pattern;
        Numbers Want;
    } cases[] = {
        {"point", {1, 7}},
        {"  point", {1, 7}},
        {"face 3", {4, 5}},
        {"face    3   ", {4, 5}},
        {"face 3 (1,2)", {6}},
        {"face 4", {}},
        {"Face", {}},
        {"", {8, 9}},
        {"  ", {8, 9}},
    };
    for (const Case& c : cases) EXPECT_EQ(Matches(d.Doc, c.Pattern, false), c.Want) << c.Pattern;
}

// Only the first token of the rest counts, read as a 16-bit number, so "7x" and "7 junk" both
// stand for 7 and 70000 finds 4464. Text that is no number reads as 0, which is why "n abc" also
// finds "n 0" and a bare "n". A lone "+" is treated like no value at all and accepts every n line.
TEST(FindLine, NumericMode) {
    Doc d;
    LoadText(d,
             "n 7\n"       // 1
             "n +7\n"      // 2
             "n 0007\n"    // 3
             "n 7x\n"      // 4
             "n x\n"       // 5
             "n\n"         // 6
             "n 0\n"       // 7
             "n 5\n"       // 8
             "n -05\n"     // 9
             "n -005\n"    // 10
             "n -50\n"     // 11
             "n 4464\n"    // 12
             "n xyz\n"     // 13
             "m 7\n");     // 14
    struct Case {
        const char* Pattern;
        Numbers Want;
    } cases[] = {
        {"n 007", {1, 2, 3, 4}},
        {"n 7 junk", {1, 2, 3, 4}},
        {"n abc", {5, 6, 7, 13}},
        {"n N", {5, 6, 7, 13}},
        {"n Ok", {5, 6, 7, 13}},
        {"n -5", {9, 10}},
        {"n 70000", {12}},
        {"n", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"n +", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"m 0x7", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Matches(d.Doc, c.Pattern, true), c.Want) << c.Pattern;
    // The same patterns as texts.
    EXPECT_EQ(Matches(d.Doc, "n 007", false), Numbers{});
    // As text, "7" no longer equals "+7" or "0007", so only the first line is left.
    EXPECT_EQ(Matches(d.Doc, "n 7", false), Numbers{1});
}

TEST(FindLine, OneListOnlyAndTheFoundFlag) {
    Doc d;
    LoadText(d,
             "#object\n"
             "point 1\n"
             "#object\n"
             "point 2\n"
             "#end\n"
             "point 3\n"
             "#end\n");
    DocLine* outer = d.Doc.Head;
    EXPECT_EQ(Matches(outer->Children, "point", false), (Numbers{2, 6}));
    EXPECT_EQ(Matches(d.Doc, "point", false), Numbers{});
    EXPECT_EQ(Matches(d.Doc, "#object", false), Numbers{1});

    LineList empty;
    LineCursor c;
    // A flag left set by an earlier use must be cleared even if the list has no lines to look at.
    c.Found = true;
    EXPECT_EQ(FindFirstLine(c, empty, "point", false), nullptr);
    EXPECT_FALSE(c.Found);

    // A search with another cursor in between (as a sub-object's load inside
    // a loop over lines) leaves the flag alone; an exhausted cursor stays so.
    LineCursor a, b;
    EXPECT_NE(FindFirstLine(a, outer->Children, "point", false), nullptr);
    EXPECT_EQ(FindFirstLine(b, outer->Children, "face", false), nullptr);
    EXPECT_TRUE(a.Found);
    EXPECT_FALSE(b.Found);
    EXPECT_EQ(FindNextLine(a)->Number, 6);
    EXPECT_TRUE(a.Found);
    EXPECT_EQ(FindNextLine(a), nullptr);
    EXPECT_FALSE(a.Found);
    EXPECT_EQ(FindNextLine(a), nullptr);
    EXPECT_FALSE(a.Found);
}

TEST(FindLine, LinesAppendedDuringASearch) {
    Doc d;
    LoadText(d, "p 1\nq\n");
    // One cursor is still under way and the other has run out before the new lines are added.
    LineCursor live, done;
    FindFirstLine(live, d.Doc, "p", false);
    EXPECT_EQ(FindFirstLine(done, d.Doc, "r", false), nullptr);
    DocLine* added = AppendLine(d.Doc);
    added->Token = "p";
    DocLine* added2 = AppendLine(d.Doc);
    added2->Token = "r";
    // The live cursor still has q ahead of it and walks on into the new lines. The finished one
    // has nowhere to go on from, so it misses the new "r" although it would match.
    EXPECT_EQ(FindNextLine(live), added);
    EXPECT_EQ(FindNextLine(done), nullptr);
}

TEST(EditLines, GetAndSetValue) {
    Doc d;
    LoadText(d,
             "#object\n"
             "  name first\n"
             "  name second\n"
             "#end\n");
    DocLine& block = *d.Doc.Head;
    bool found = false;
    EXPECT_EQ(GetValue(block, "name", found), "first");
    EXPECT_TRUE(found);
    // Only the first word of the name is used, and the first of several lines with that name wins.
    EXPECT_EQ(GetValue(block, "name and more", found), "first");
    EXPECT_EQ(GetValue(block, "size", found), "");
    EXPECT_FALSE(found);

    // Setting changes the line in place and keeps 128 characters of the value; the count of 3
    // below shows that no line was added.
    EXPECT_TRUE(SetValue(block, "name", std::string(200, 'v'), false));
    EXPECT_EQ(GetValue(block, "name", found), std::string(128, 'v'));
    EXPECT_EQ(Lines(block.Children).size(), 3u);
    // A line that is there with an empty value is found.
    EXPECT_TRUE(SetValue(block, "name", "", false));
    EXPECT_EQ(GetValue(block, "name", found), "");
    EXPECT_TRUE(found);

    // The result tells whether the line was there, so it is false here, and also further down
    // where the missing line is created.
    EXPECT_FALSE(SetValue(block, "size", "9", false));
    EXPECT_EQ(Lines(block.Children).size(), 3u);

    // Created before the closing line, indented 4 more than the block line.
    EXPECT_FALSE(SetValue(block, "size 1", "9", true));
    auto kids = Lines(block.Children);
    ASSERT_EQ(kids.size(), 4u);
    // The "1" of "size 1" is not kept: the token comes from the first word and the rest from the
    // value.
    EXPECT_EQ(kids[2]->Token, "size");
    EXPECT_EQ(kids[2]->Rest, "9");
    EXPECT_EQ(kids[2]->Indent, 4);
    EXPECT_EQ(kids[2]->Kind, LineNormal);
    EXPECT_EQ(kids[3]->Token, "#end");
    EXPECT_EQ(block.Children.Tail, kids[3]);
}

TEST(EditLines, InsertLine) {
    DocLine parent;
    parent.Indent = 254;
    // With no children yet, the new line becomes both head and tail.
    InsertLine(parent, "a", "1", "c");
    ASSERT_NE(parent.Children.Head, nullptr);
    DocLine* a = parent.Children.Head;
    EXPECT_EQ(parent.Children.Tail, a);
    // The parent's 254 plus 4 is 258, which leaves 2 in the 8-bit indent.
    EXPECT_EQ(a->Indent, 2);   // wraps past 255
    EXPECT_EQ(a->Comment, "c");

    InsertLine(parent, "b", "", "");
    InsertLine(parent, std::string(80, 't'), std::string(150, 'r'), std::string(150, 'c'));
    auto kids = Lines(parent.Children);
    ASSERT_EQ(kids.size(), 3u);
    // New lines go directly before the last child, so "a", once last, plays the closing line and
    // stays the tail, while "b" and the long line keep the order in which they were inserted.
    EXPECT_EQ(kids[0]->Token, "b");
    // Tokens are cut at 64 characters, rests and comments at 128.
    EXPECT_EQ(kids[1]->Token, std::string(64, 't'));
    EXPECT_EQ(kids[1]->Rest, std::string(128, 'r'));
    EXPECT_EQ(kids[1]->Comment, std::string(128, 'c'));
    EXPECT_EQ(kids[2], a);
    EXPECT_EQ(parent.Children.Tail, a);
    EXPECT_EQ(a->Next, nullptr);
    FreeLines(parent.Children);
}

// An empty line comes first, then the block with its closing line as the only child, all three at
// the given indent. The block text is split like a parsed line: the token swallows one of the two
// blanks, so the rest starts with the other.
TEST(EditLines, AppendBlock) {
    Doc d;
    AppendBlock(d.Doc, "#object  x 1", "#end", 3);
    auto top = Lines(d.Doc);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0]->Kind, LineEmpty);
    EXPECT_EQ(top[0]->Indent, 3);
    EXPECT_EQ(top[0]->Token, "");
    EXPECT_EQ(top[1]->Kind, LineBlock);
    EXPECT_EQ(top[1]->Token, "#object");
    EXPECT_EQ(top[1]->Rest, " x 1");
    EXPECT_EQ(top[1]->Indent, 3);
    auto kids = Lines(top[1]->Children);
    ASSERT_EQ(kids.size(), 1u);
    EXPECT_EQ(kids[0]->Kind, LineEnd);
    EXPECT_EQ(kids[0]->Token, "#end");
    EXPECT_EQ(kids[0]->Indent, 3);
    EXPECT_EQ(kids[0]->Children.Head, nullptr);
}

}  // namespace
