// The output patterns must reject as surely as they accept: a matcher that
// said yes to everything would leave every output check of the suite empty.
#include "tests/support/text_match.h"

#include <gtest/gtest.h>

using testsupport::Matches;
using testsupport::RuntimeErrorLine;

namespace {

TEST(TextMatch, WildcardsAndLiterals) {
    const struct {
        const char* Text;
        const char* Pattern;
        bool Match;
    } cases[] = {
        {"Runtime error 2 at 0x1A2B3C4D\n", "Runtime error 2 at 0x########\n", true},
        {"Runtime error 2 at 0x1a2b3c4d\n", "Runtime error 2 at 0x########\n", false},   // small hex digits
        {"Runtime error 2 at 0x1A2B3C4\n", "Runtime error 2 at 0x########\n", false},    // seven digits
        {"Runtime error 2 at 0x1A2B3C4D", "Runtime error 2 at 0x########\n", false},     // no line end
        {"Runtime error 2 at 0x1A2B3C4D\nmore", "Runtime error 2 at 0x########\n", false},
        {"SCENE.SHP -> A.SHP -> B.SHP -> A.SHP\n", "*A.SHP*B.SHP*\n", true},
        {"A.SHP\nB.SHP\n", "*A.SHP*B.SHP*\n", false},   // * stays within a line
        {"B.SHP A.SHP\n", "*A.SHP*B.SHP*\n", false},
        {"", "*", true},
        {"12\n7\n", "%\n%\n", true},
        {"12\n\n", "%\n%\n", false},
        {"1x\n7\n", "%\n%\n", false},
        {"SCENE.SHP:12: unknown", "*.SHP:%: *", true},
        {"SCENE.SHP: 0 vertices", "*.SHP:%: *", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Matches(c.Text, c.Pattern), c.Match) << c.Text << " / " << c.Pattern;
    EXPECT_TRUE(Matches("Runtime error 203 at 0x00000000\n", RuntimeErrorLine(203)));
    EXPECT_FALSE(Matches("Runtime error 2 at 0x00000000\n", RuntimeErrorLine(203)));
}

}  // namespace
