// token_chars.h — what each byte does to the tokenizer, and the number
// token read in the same pass as it is found.  Internal to textdoc.
#pragma once
#include <cstdint>
#include <string_view>

#include "textdoc/scan.h"

namespace textdoc {

// What a byte does where a token may start.
enum CharClass : uint8_t { Skip, Letter, Number, Single, Hash, Slash, QuoteMark };

struct CharTables {
    CharClass Start[256];
    bool Word[256];
    bool Digit[256];
    constexpr CharTables() : Start{}, Word{}, Digit{} {
        for (int c = 0; c < 256; ++c) {
            const auto u = static_cast<unsigned char>(c);
            Word[c] = IsWordChar(u);
            Digit[c] = IsDigit(u);
            Start[c] = IsLetter(u)                                ? Letter
                       : c == '+' || c == '-' || IsDigit(u)      ? Number
                       : c == '(' || c == ')' || c == ',' || c == '\\' ? Single
                       : c == '#'                                ? Hash
                       : c == '/'                                ? Slash
                       : c == '"'                                ? QuoteMark
                                                                 : Skip;
        }
    }
};

// A copy in each file that includes it, read without indirection.
constexpr CharTables Chars;

// The number token at p (a byte of class Number: a sign or a digit, then
// the digits after it), as TakeToken takes it and ParseInt reads it; p
// goes past it.  Up to nine digits cannot overflow and are summed in 32
// bits here; anything else (a lone sign, longer digit runs) goes through
// ParseInt with its limits.
inline int32_t TakeNumberToken(const char*& p, const char* end, bool& ok) {
    const char* const start = p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    const char* const digits = p;
    uint32_t value = 0;
    while (p < end && Chars.Digit[static_cast<unsigned char>(*p)]) {
        value = value * 10u + uint32_t(static_cast<unsigned char>(*p) - '0');
        ++p;
    }
    if (size_t(p - digits) - 1 < 9) {
        ok = true;
        return static_cast<int32_t>(negative ? 0u - value : value);
    }
    return ParseInt(CutView(std::string_view(start, size_t(p - start)), MaxText), ok);
}

}  // namespace textdoc
