/*
 * Pins down how the text reader turns text into numbers, with tables of inputs and wanted results.
 * NormalizeNumber tidies the text of a number, StrToInt and StrToInt16 judge a whole string, and
 * ParseTriple and TakeIntView take numbers off the front of a text and leave the rest. A failed
 * number reads as 0 or is passed over; none of these cases expects an exception.
 */
#include <gtest/gtest.h>

#include <string>

#include "textdoc/textdoc.h"

using namespace textdoc;

namespace {

TEST(NormalizeNumber, SignNoiseAndLeadingZeros) {
    struct Case {
        const char* Text;
        const char* Want;
    } cases[] = {
        {"+007", "7"},  {" 12 ", "12"}, {"000", "0"},   {"-05", "-5"}, {"-000", "-0"},
        {"-0012", "-12"}, {"+0a1", "a1"}, {"", ""},      {"+", ""},     {"-", "-"},
        {"0", "0"},     {"-0", "-0"},   {"100", "100"}, {"+-05", "-5"}, {"\t+00\t", "0"},
    };
    // A plus goes before the minus is looked at, so "+-05" gives "-5". Leading zeros go, but a
    // number of zeros alone keeps one: "-000" gives "-0".
    for (const Case& c : cases) EXPECT_EQ(NormalizeNumber(c.Text), c.Want) << c.Text;
}

// Decimal values must fit a signed 32-bit number, while "$" and "%" values may fill all 32 bits:
// 2147483648 fails, but $80000000 is INT32_MIN. Leading zeros do not count towards the length.
TEST(StrToInt, AcceptedSyntaxAndRanges) {
    struct Case {
        const char* Text;
        int32_t Want;
        bool Ok;
    } cases[] = {
        {" -7", -7, true},
        {"\t+42", 42, true},
        {"$1F", 31, true},
        {"$fF", 255, true},
        {"-$10", -16, true},
        {"%101", 5, true},
        {"2147483647", 2147483647, true},
        {"-2147483647", -2147483647, true},
        {"-2147483648", INT32_MIN, true},
        {"00000000002147483647", 2147483647, true},
        {"$FFFFFFFF", -1, true},
        {"$80000000", INT32_MIN, true},
        {"$00000000000000FF", 255, true},
        {"%11111111111111111111111111111111", -1, true},
        {"0", 0, true},
        {"-0", 0, true},
        // Failures read as 0.
        {"7 ", 0, false},
        {"12abc", 0, false},
        {"", 0, false},
        {"-", 0, false},
        {"+", 0, false},
        {"$", 0, false},
        {"-$", 0, false},
        {"2147483648", 0, false},
        {"-2147483649", 0, false},
        {"99999999999999999999999", 0, false},
        {"$100000000", 0, false},
        {"%111111111111111111111111111111111", 0, false},
        {"%2", 0, false},
        {"$G", 0, false},
        {"0x10", 0, false},
        {"- 5", 0, false},
        {"++5", 0, false},
        {"$-5", 0, false},
        {"1 2", 0, false},
        {"1.5", 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrToInt(c.Text), c.Want) << c.Text;
        // Starts as the opposite of the wanted answer, so a call that leaves ok untouched fails
        // the check. StrToInt returns 0 both for "0" and for a failure; this flag tells them
        // apart.
        bool ok = !c.Ok;
        StrToInt16(c.Text, ok);
        EXPECT_EQ(ok, c.Ok) << c.Text;
    }
}

TEST(StrToInt16, LowSixteenBits) {
    struct Case {
        const char* Text;
        int16_t Want;
    } cases[] = {
        {"70000", 4464}, {"65535", -1}, {"32768", -32768}, {"-32769", 32767}, {"$12345678", 0x5678}, {"-1", -1},
    };
    // A value too wide for 16 bits is no failure; its upper bits are dropped. 70000 - 65536 =
    // 4464, and 32768 becomes -32768.
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(StrToInt16(c.Text, ok), c.Want) << c.Text;
        EXPECT_TRUE(ok) << c.Text;
    }
}

TEST(ParseTriple, SlotsAndWhatIsLeft) {
    struct Case {
        const char* Text;
        int16_t X, Y, Z;
        const char* Left;
    } cases[] = {
        {"(10, -20, +5) rest", 10, -20, 5, " rest"},
        {"(1,2)", 1, 2, 0, ""},
        {"1 2 3 4)", 1, 2, 3, ""},
        {"(5,-,7)", 5, 7, 0, ""},          // a failed number keeps its slot
        {"(1,2,-,9)", 1, 2, 9, ""},
        {"(1,2,3,-)", 1, 2, 3, ""},
        {"(99999999999,4)", 4, 0, 0, ""},
        {"(70000, 0, 0)", 4464, 0, 0, ""},
        {"(1,2,3", 1, 2, 3, ""},
        {"(a,1,\"q,5\",2) tail", 1, 2, 0, " tail"},
        {"(a1,b-2,3)", 3, 0, 0, ""},        // numbers inside words do not count
        {"() (4,5,6)", 0, 0, 0, " (4,5,6)"},
        {"", 0, 0, 0, ""},
        {"(1.5,2)", 1, 5, 2, ""},
        // Nine digits and ten, signs, the lowest number, separators.
        {"(999999999,1000000000,-999999999)", -13825, -13824, 13825, ""},
        {"(0000000001,-0000000002,+3)", 1, -2, 3, ""},
        {"(-2147483648,-02147483648,7)", 0, 7, 0, ""},
        {"(4294967296,+-5,6)", -5, 6, 0, ""},
        {"(- 5,6)", 5, 6, 0, ""},
        {"(\t3,\\4)x", 3, 4, 0, "x"},
        {"(1 /2/ 3)", 1, 3, 0, ""},            // "/" takes the byte after it
        {"(1,2,3 // 4)", 1, 2, 3, ""},
    };
    // A number that fails uses up no slot, so the next one lands there: "(5,-,7)" gives 5, 7, 0.
    // Numbers past the third are skipped up to the closing bracket, and without a bracket the
    // whole text is taken. 999999999 leaves 51711 in its low 16 bits, which reads as -13825.
    for (const Case& c : cases) {
        // Starts away from 0, so the zeros wanted in unfilled slots must come from ParseTriple
        // itself.
        Triple t{7, 7, 7};
        std::string text = c.Text;
        ParseTriple(t, text);
        EXPECT_EQ(t.X, c.X) << c.Text;
        EXPECT_EQ(t.Y, c.Y) << c.Text;
        EXPECT_EQ(t.Z, c.Z) << c.Text;
        EXPECT_EQ(text, c.Left) << c.Text;
    }
}

TEST(TakeIntView, TheNextTokenAsANumber) {
    struct Case {
        const char* Text;
        int32_t Want;
        const char* Left;
    } cases[] = {
        {"  42 rest", 42, " rest"},
        {"-999999999,", -999999999, ","},
        {"1000000000", 1000000000, ""},
        {"+2147483647)", 2147483647, ")"},
        {"-2147483648 x", INT32_MIN, " x"},
        {"-02147483648", 0, ""},
        {"2147483648", 0, ""},
        {"99999999999999999999", 0, ""},
        {"+", 0, ""},
        {"-x", 0, "x"},
        {"12abc", 12, "abc"},
        {"abc 5", 0, "5"},
        {"$FF", 0, ""},
        {"(5", 0, "5"},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        // Two views of the same text, because each way of reading below moves its own view
        // forward.
        std::string_view text = c.Text, same = c.Text;
        // The token is taken even when it is no number: "2147483648" gives 0 and leaves nothing.
        // Unlike StrToInt, "12abc" succeeds here, since the token ends with the digits and "abc"
        // stays.
        EXPECT_EQ(TakeIntView(text), c.Want) << c.Text;
        EXPECT_EQ(text, c.Left) << c.Text;
        // TakeIntView must agree with taking the token and converting it in two steps, both in the
        // value and in what is left.
        EXPECT_EQ(StrToIntView(NextTokenView(same)), c.Want) << c.Text;
        EXPECT_EQ(same, text) << c.Text;
    }
}

}  // namespace
