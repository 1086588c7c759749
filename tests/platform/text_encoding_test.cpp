#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(TextEncoding, IsUtf8TakesWellFormedTextOnly) {
    const struct {
        const char* Text;
        bool Utf8;
    } cases[] = {
        {"", true},
        {"TEX\\WALL.PCX", true},
        {"CAF\xC3\x89.PCX", true},             // É
        {"\xE2\x82\xAC", true},                // €
        {"\xF0\x9F\x98\x80", true},            // U+1F600
        {"\xF4\x8F\xBF\xBF", true},            // U+10FFFF, the last there is
        {"CAF\xC9.PCX", false},                // Latin-1 É
        {"\x82T\x82.PCX", false},              // code page 437 é
        {"\xC3(", false},                      // a lead byte without its continuation
        {"\xE2\x82", false},                   // cut short at the end
        {"\x80", false},                       // a continuation byte alone
        {"\xC0\xAF", false},                   // overlong "/"
        {"\xE0\x80\xAF", false},               // overlong "/" in three bytes
        {"\xED\xA0\x80", false},               // a surrogate
        {"\xF4\x90\x80\x80", false},           // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", false},       // five bytes
        {"\xFF", false},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::IsUtf8(c.Text), c.Utf8) << c.Text;
}

TEST(TextEncoding, OtherNamesAreReadAsCodePage437) {
    const struct {
        std::string In, Out;
    } cases[] = {
        {"CAF\xC3\x89.PCX", "CAF\xC3\x89.PCX"},                  // UTF-8 stays
        {"\x82T\x82.PCX", "\xC3\xA9T\xC3\xA9.PCX"},              // éTé
        {"CAF\xC9.PCX", "CAF\xE2\x95\x94.PCX"},                  // 0xC9 is ╔ in 437
        {"\x80\x9E\xE1\xFF", "\xC3\x87\xE2\x82\xA7\xC3\x9F\xC2\xA0"},   // Ç ₧ ß, no-break space
        {"BAD\xC3(.PCX", "BAD\xE2\x94\x9C(.PCX"},                // broken UTF-8: every byte converted
        {std::string("A\0\x1F", 3), std::string("A\0\x1F", 3)},   // ASCII, controls included, is itself
    };
    for (const auto& c : cases) EXPECT_EQ(plat::NameAsUtf8(c.In), c.Out) << c.In;

    // Every byte becomes a character of its own, and the result is UTF-8.
    std::set<std::string> seen;
    for (int b = 0; b < 256; ++b) {
        const std::string one = plat::Cp437ToUtf8(std::string(1, char(b)));
        EXPECT_TRUE(plat::IsUtf8(one)) << b;
        EXPECT_TRUE(seen.insert(one).second) << b;
    }
}

}  // namespace
