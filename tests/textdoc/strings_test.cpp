/*
 * Pins the string routines below the document reader: splitting text into tokens, cutting off
 * comments and indents, trimming and quoting, and some path and number formatting. NextToken,
 * CutComment and CutIndent take what they find out of the caller's string, so their tests check
 * both the result and what is left. The others return a new string or a number. Several cases show
 * the limit of 255 characters, beyond which text is dropped without an error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textdoc/text_helpers.h"
#include "textdoc/textdoc.h"

using namespace textdoc;

namespace {

// An empty token means that the text is used up, which is why the loop can stop on it; the check
// after the loop holds NextToken to that.
std::vector<std::string> AllTokens(std::string text) {
    std::vector<std::string> out;
    for (std::string t = NextToken(text); !t.empty(); t = NextToken(text)) out.push_back(t);
    EXPECT_EQ(text, "");
    return out;
}

using Tokens = std::vector<std::string>;

// Characters that start no token, such as dots, colons and bytes above 127, are skipped. Words
// take in digits, plus and minus, so "a-b" stays whole, while a number ends at the first non-digit
// and "5x" falls into two tokens. A quoted token keeps its opening quote and loses the closing
// one, and two slashes take the rest of the text.
TEST(NextToken, TokenSequences) {
    struct Case {
        const char* Text;
        Tokens Want;
    } cases[] = {
        {"point 3 (10,-20,+5)", {"point", "3", "(", "10", ",", "-20", ",", "+5", ")"}},
        {"", {}},
        {"   \t ", {}},
        {"x / y", {"x", "/", "y"}},
        {"// note", {"// note"}},
        {"a // b", {"a", "// b"}},
        {"GRAPHICS\\HOUSE.PCX", {"GRAPHICS", "HOUSE", "PCX"}},
        {"\"GRAPHICS\\HOUSE.PCX\" 5", {"\"GRAPHICS\\HOUSE.PCX", "5"}},
        {"1.5", {"1", "5"}},
        {"5x", {"5", "x"}},
        {"a-b x+1 a2", {"a-b", "x+1", "a2"}},
        {"+ - +007 42", {"+", "-", "+007", "42"}},
        {"--5", {"-", "-5"}},
        {"$1F", {"1", "F"}},
        {"\\(,)", {"\\", "(", ",", ")"}},
        {"# #1a #x-y", {"#", "#1a", "#x-y"}},
        // The character after a word or "#" word goes with it, whatever it is.
        {"a(1)", {"a", "1", ")"}},
        {"a))", {"a", ")"}},
        {"#end)(", {"#end", "("}},
        {"/(", {"/"}},
        {"//", {"//"}},
        {"\"\"x", {"\"", "x"}},
        {"\"open to the end", {"\"open to the end"}},
        {"_a", {"_a"}},
        {"; : = . \x01\xC8\xFF", {}},
        {"\xE9t\xE9", {"t"}},
    };
    for (const Case& c : cases) EXPECT_EQ(AllTokens(c.Text), c.Want) << "text: " << c.Text;
}

// Words, a lone slash and quoted tokens also remove one character after themselves; numbers and
// parentheses do not. So "abc,def" leaves "def", but "12,34" leaves ",34".
TEST(NextToken, ConsumesFromTheFront) {
    struct Case {
        const char* Text;
        const char* Token;
        const char* Left;
    } cases[] = {
        {"point 3 (10,-20,+5)", "point", "3 (10,-20,+5)"},
        {"abc,def", "abc", "def"},
        {"12,34", "12", ",34"},
        {"#object/#end", "#object", "#end"},
        {"/ y", "/", "y"},
        {"/", "/", ""},
        {"abc", "abc", ""},
        {"  \"a b\"c", "\"a b", "c"},
        {"x  y", "x", " y"},
        {"(1)", "(", "1)"},
    };
    for (const Case& c : cases) {
        std::string text = c.Text;
        EXPECT_EQ(NextToken(text), c.Token) << c.Text;
        EXPECT_EQ(text, c.Left) << c.Text;
    }
}

TEST(NextToken, FullLengthText) {
    std::string word(255, 'w');
    std::string text = word;
    EXPECT_EQ(NextToken(text), word);
    EXPECT_EQ(text, "");
    // A longer argument is held as its first 255 characters.
    text = std::string(254, ' ') + "ab";
    // The text has 256 characters, 254 blanks and "ab", so the "b" is already gone before the
    // token is read.
    EXPECT_EQ(NextToken(text), "a");
    EXPECT_EQ(text, "");
}

// A double slash with nothing after it is no comment and stays in the line. Quotes give no
// protection: the slashes in "a//b" cut the line there too.
TEST(CutComment, FirstDoubleSlashWithSomethingAfterIt) {
    struct Case {
        const char* Line;
        const char* Comment;
        const char* Left;
    } cases[] = {
        {"point 1 // corner", " corner", "point 1 "},
        {"point 1 //", "", "point 1 //"},
        {"//x", "x", ""},
        {"//", "", "//"},
        {"///", "/", ""},
        {"a/b", "", "a/b"},
        {"x // y // z", " y // z", "x "},
        {"face \"a//b\"", "b\"", "face \"a"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        std::string line = c.Line;
        EXPECT_EQ(CutComment(line), c.Comment) << c.Line;
        EXPECT_EQ(line, c.Left) << c.Line;
    }
}

// A tab adds its full width wherever it stands: "  \t x" gives 2 + 4 + 1 = 7, where tab stops
// would give 5. With a width of 0, tabs are still removed.
TEST(CutIndent, BlanksCountOneTabsTheFullWidth) {
    struct Case {
        const char* Line;
        uint8_t Tab;
        uint16_t Width;
        const char* Left;
    } cases[] = {
        {"\t  face", 4, 6, "face"},
        {"\t   x", 4, 7, "x"},
        {"  \t x", 4, 7, "x"},   // no tab stops
        {" \t\t ", 8, 18, ""},
        {"a  ", 4, 0, "a  "},
        {"", 4, 0, ""},
        {"\t\tb", 0, 0, "b"},
    };
    for (const Case& c : cases) {
        std::string line = c.Line;
        EXPECT_EQ(CutIndent(line, c.Tab), c.Width) << c.Line;
        EXPECT_EQ(line, c.Left) << c.Line;
    }
    std::string tabs(255, '\t');
    // The widest indent of 255 tabs at 255 columns each is 65025, which still fits the 16-bit
    // result.
    EXPECT_EQ(CutIndent(tabs, 255), 65025);
}

// Carriage returns and line feeds are not blanks here and stay in place.
TEST(Trim, BlanksAndTabsOnly) {
    EXPECT_EQ(Trim("  a b \t"), "a b");
    EXPECT_EQ(Trim(" \t "), "");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(Trim("\ra\n"), "\ra\n");
}

// At most one quote goes from each end, and a missing one is no error. A single quote character
// serves as the opening one and leaves nothing.
TEST(Unquote, OneQuoteAtEachEnd) {
    EXPECT_EQ(Unquote("\"abc\""), "abc");
    EXPECT_EQ(Unquote("\"abc"), "abc");
    EXPECT_EQ(Unquote("abc\""), "abc");
    EXPECT_EQ(Unquote("\""), "");
    EXPECT_EQ(Unquote("\"\"\"\""), "\"\"");
    EXPECT_EQ(Unquote(""), "");
    EXPECT_EQ(Unquote("a\"b"), "a\"b");
}

TEST(TextHelpers, UnusedCollection) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-12), "-12");
    EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
    EXPECT_EQ(IntToStrWidth(42, 5), "   42");
    EXPECT_EQ(IntToStrWidth(-42, 2), "-42");

    // Positions count from 1 and 0 means equal, ignoring the case of ASCII letters. If one text is
    // the start of the other, the result is one past the shorter one, so "ab" against "abc" gives
    // 3.
    EXPECT_EQ(MismatchPos("abc", "ABD"), 3);
    EXPECT_EQ(MismatchPos("abc", "aBc"), 0);
    EXPECT_EQ(MismatchPos("ab", "abc"), 3);
    EXPECT_EQ(MismatchPos("", ""), 0);
    EXPECT_EQ(MismatchPos("", "x"), 1);
    EXPECT_EQ(MismatchPos("a[", "A{"), 2);   // only letters fold
    EXPECT_EQ(MismatchPos("\xE9", "\xC9"), 1);

    // Everything after the last dot of the whole text is replaced and the dot is kept; without a
    // dot the extension is simply added, with none put in.
    EXPECT_EQ(ChangeExt("SCENE.SHP", "BAK"), "SCENE.BAK");
    EXPECT_EQ(ChangeExt("SCENE", "BAK"), "SCENEBAK");
    EXPECT_EQ(ChangeExt("A.B.C", "D"), "A.B.D");
    EXPECT_EQ(ChangeExt("DIR.X\\FILE", "Y"), "DIR.Y");

    // The result runs up to and including the last backslash. A forward slash does not separate
    // directories.
    EXPECT_EQ(ExtractDir("GRAPHICS\\SUB\\HOUSE.PCX"), "GRAPHICS\\SUB\\");
    EXPECT_EQ(ExtractDir("a/b"), "");

    EXPECT_EQ(Quote("ab"), "\"ab\"");
    EXPECT_EQ(Quote(""), "\"\"");
}

TEST(TextHelpers, ResultsAreCutAt255) {
    // 255 characters and two quotes make 257, so the cut takes the closing quote and the last q.
    std::string q = Quote(std::string(255, 'q'));
    EXPECT_EQ(q.size(), 255u);
    EXPECT_EQ(q.front(), '"');
    EXPECT_EQ(q.back(), 'q');
    EXPECT_EQ(ChangeExt(std::string(250, 'n') + ".", "EXTENSION").size(), 255u);
    // The argument is first held as 255 characters, the quote and 254 u's, and then loses the
    // quote.
    EXPECT_EQ(Unquote("\"" + std::string(300, 'u')), std::string(254, 'u'));
}

}  // namespace
