// letter_case.h — the letter case of ASCII letters, the only case the
// program knows: file names found ignoring it, keywords told apart by it.
// A-Z and a-z fold; every other byte (UTF-8 among them) stays as it is.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

constexpr bool IsUpperAscii(char c) { return c >= 'A' && c <= 'Z'; }
constexpr char LowerAscii(char c) { return IsUpperAscii(c) ? char(c - 'A' + 'a') : c; }

inline std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

// True when a and b are the same but for the letter case of ASCII letters.
constexpr bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

}  // namespace plat
