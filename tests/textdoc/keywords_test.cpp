/*
 * Pins how keyword rules decide what kind of line a token starts. A rule is split at its slashes
 * into open, middle and close parts, each of which may hold alternatives separated by commas.
 * ClassifyToken looks a token up in a table of such rules and hands back both the line kind and
 * the text of the rule that matched. The table itself is a linked list in the order of adding, and
 * that order settles which rule wins when several fit.
 */
#include <gtest/gtest.h>

#include "tests/textdoc/doc_helpers.h"
#include "textdoc/textdoc.h"

using namespace textdoc;
using textdoc_testing::SceneTable;
using textdoc_testing::Table;

namespace {

// The open part ends at the first slash and the close part starts after the last one; whatever
// lies between is the middle, further slashes included, so "a/b/c/d" gives "b/c". Without a slash
// the whole rule is the open part.
TEST(KeywordRule, Parts) {
    struct Case {
        const char* Rule;
        const char* Open;
        const char* Middle;
        const char* Close;
    } cases[] = {
        {"#object/#end", "#object", "", "#end"},
        {"point", "point", "", ""},
        {"begin/else/end", "begin", "else", "end"},
        {"a/b/c/d", "a", "b/c", "d"},
        {"if,when/else/end", "if,when", "else", "end"},
        {"a/", "a", "", ""},
        {"/x", "", "", "x"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OpenPart(c.Rule), c.Open) << c.Rule;
        EXPECT_EQ(MiddlePart(c.Rule), c.Middle) << c.Rule;
        EXPECT_EQ(ClosePart(c.Rule), c.Close) << c.Rule;
    }
}

// Items are compared whole and with case, and blanks around them or empty items between commas do
// no harm. An empty word is in no list, not even an empty one, so a rule's empty part cannot match
// an empty token. A word with a slash is not found even in a list that spells it the same.
TEST(KeywordRule, InList) {
    struct Case {
        const char* Word;
        const char* List;
        bool Want;
    } cases[] = {
        {"a", "a,b", true},     {"b", "a,b", true},      {"b", "a ,b", true},   {"b", "a , , b", true},
        {"when", "if,when", true}, {"#end", "#end", true}, {"c", "a,b", false},  {"Point", "point", false},
        {"", "a", false},       {"", "", false},         {"a", "", false},      {"ab", "a b", false},
        {"b/c", "b/c", false},  {"point", "points", false},
    };
    for (const Case& c : cases) EXPECT_EQ(InList(c.Word, c.List), c.Want) << c.Word << " in " << c.List;
}

TEST(KeywordTable, SceneTableClassification) {
    struct Case {
        const char* Token;
        LineKind Kind;
        const char* Entry;
    } cases[] = {
        {"", LineEmpty, ""},
        {"#object", LineBlock, "#object/#end"},
        {"#end", LineEnd, "#object/#end"},
        {"point", LineNormal, "point"},
        {"face", LineNormal, "face"},
        {"subobj", LineNormal, "subobj"},
        {"pixelcyl", LineNormal, "pixelcyl"},
        {"Point", LineUnknown, ""},
        {"#obj", LineUnknown, ""},
        {"#", LineUnknown, ""},
    };
    for (const Case& c : cases) {
        // A leftover value shows that ClassifyToken clears the entry for empty and unknown tokens
        // instead of leaving it untouched.
        std::string entry = "stale";
        EXPECT_EQ(ClassifyToken(SceneTable().Table, c.Token, entry), c.Kind) << c.Token;
        EXPECT_EQ(entry, c.Entry) << c.Token;
    }
}

TEST(KeywordTable, MiddleCloseAlternativesAndOrder) {
    // The order matters here: "q" closes "p/q" before its own rule is reached, so it is a LineEnd,
    // and the later plain "begin" never takes effect. "a/" has an empty close part and therefore
    // gives a normal line, not a block.
    Table t{"begin/else/end", "a/", "x,y/stop", "p/q", "q", "begin"};
    struct Case {
        const char* Token;
        LineKind Kind;
        const char* Entry;
    } cases[] = {
        {"begin", LineBlock, "begin/else/end"},   // the first entry wins
        {"else", LineSubordinate, "begin/else/end"},
        {"end", LineEnd, "begin/else/end"},
        {"a", LineNormal, "a/"},
        {"x", LineBlock, "x,y/stop"},
        {"y", LineBlock, "x,y/stop"},
        {"stop", LineEnd, "x,y/stop"},
        {"q", LineEnd, "p/q"},
    };
    for (const Case& c : cases) {
        std::string entry;
        EXPECT_EQ(ClassifyToken(t.Table, c.Token, entry), c.Kind) << c.Token;
        EXPECT_EQ(entry, c.Entry) << c.Token;
    }
}

TEST(KeywordTable, AddFindFree) {
    KeywordTable t;
    InitKeywordTable(t);
    EXPECT_EQ(FindKeyword(t, "a"), nullptr);
    KeywordEntry* a = AddKeyword(t, "a/b");
    KeywordEntry* b = AddKeyword(t, "c");
    // Adding the same text again makes a second entry at the tail; FindKeyword then returns the
    // earlier one.
    KeywordEntry* a2 = AddKeyword(t, "a/b");
    EXPECT_EQ(t.Head, a);
    EXPECT_EQ(a->Next, b);
    EXPECT_EQ(b->Next, a2);
    EXPECT_EQ(t.Tail, a2);
    EXPECT_EQ(a2->Next, nullptr);
    EXPECT_EQ(FindKeyword(t, "a/b"), a);
    // The lookup compares the full rule text, not its parts, so "a" does not find "a/b".
    EXPECT_EQ(FindKeyword(t, "a"), nullptr);
    EXPECT_EQ(FindKeyword(t, "C"), nullptr);
    // Rule texts are held as their first 255 characters.
    EXPECT_EQ(AddKeyword(t, std::string(300, 'k'))->Text, std::string(255, 'k'));
    FreeKeywordTable(t);
    EXPECT_EQ(t.Head, nullptr);
    EXPECT_EQ(t.Tail, nullptr);
}

}  // namespace
