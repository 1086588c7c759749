// Number texts: normalisation, conversion to integers, the parenthesised
// triple, and decimal output.
#include "textdoc/scan.h"
#include "textdoc/text_helpers.h"
#include "textdoc/token_chars.h"

namespace textdoc {

namespace {

// Turns number texts into integers and back. ParseInt does the strict conversion, in which one
// character that is no digit of the base fails the whole text; the 99 returned here exceeds every
// base and so triggers that. The StrToInt functions wrap it with a length cut, and StrToInt16 also
// narrows the result. ParseTripleView instead walks through mixed text and picks up to three
// numbers out of it.
int DigitValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 99;
}

}  // namespace

int32_t ParseInt(std::string_view text, bool& ok) {
    ok = false;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && IsBlank(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i < n && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i < n && text[i] == '%') {
        base = 2;
        ++i;
    }
    // A lone sign or base prefix, like blank text, is no number. Failures return 0, so only ok
    // tells them from a real zero.
    if (i == n) return 0;
    // Decimal magnitudes stop at 2^31 - 1, patterns at 32 bits; anything
    // past 2^32 fails either way, so the sum never needs more than 64 bits.
    uint64_t value = 0;
    for (; i < n; ++i) {
        int d = DigitValue(static_cast<unsigned char>(text[i]));
        if (d >= base) return 0;
        value = value * uint64_t(base) + uint64_t(d);
        if (value > 0xFFFFFFFFull) return 0;
    }
    // Only decimals are limited here: "$FFFFFFFF" passes on as a bit pattern and becomes -1, while
    // "4294967295" fails.
    if (base == 10 && value > 2147483647u) {
        if (text != "-2147483648") return 0;
        ok = true;
        return INT32_MIN;
    }
    uint32_t pattern = static_cast<uint32_t>(value);
    if (negative) pattern = 0u - pattern;
    ok = true;
    return static_cast<int32_t>(pattern);
}

int32_t StrToInt(const std::string& text) {
    bool ok;
    return ParseInt(CutView(text, MaxText), ok);
}

int16_t StrToInt16(const std::string& text, bool& ok) {
    int32_t v = ParseInt(CutView(text, MaxText), ok);
    // Keeps the low 16 bits, so 65535 becomes -1 and 70000 becomes 4464. ok still reports only the
    // 32-bit conversion.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFFu));
}

std::string NormalizeNumber(const std::string& text) {
    std::string s(TrimView(CutView(text, MaxText)));
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    // Index of the first digit after a minus sign. Zeros are dropped from there but the last
    // character stays, so "+007" becomes "7" and "-000" becomes "-0".
    size_t digits = !s.empty() && s[0] == '-' ? 1 : 0;
    size_t zeros = 0;
    while (digits + zeros + 1 < s.size() && s[digits + zeros] == '0') ++zeros;
    s.erase(digits, zeros);
    return s;
}

int32_t StrToIntView(std::string_view text) {
    bool ok;
    return ParseInt(CutView(text, MaxText), ok);
}

void ParseTripleView(Triple& target, std::string_view& text) {
    target = Triple{0, 0, 0};
    int16_t* slots[3] = {&target.X, &target.Y, &target.Z};
    int slot = 0;
    const std::string_view cut = CutView(text, MaxText);
    const char* p = cut.data();
    const char* const end = p + cut.size();
    // Tokens as TakeToken takes them: the numbers fill the slots, a ")" or
    // the end stops; the bytes that are tokens of one byte (or none) are
    // stepped over here, every other token goes through TakeToken.
    for (;;) {
        while (p < end && Chars.Start[static_cast<unsigned char>(*p)] == Skip) ++p;
        if (p == end) break;
        const CharClass kind = Chars.Start[static_cast<unsigned char>(*p)];
        if (kind == Number) {
            bool ok;
            const int32_t v = TakeNumberToken(p, end, ok);
            // Numbers after the third are consumed but dropped. A failed conversion does not
            // advance slot, so the next number overwrites it.
            if (slot < 3) {
                *slots[slot] = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFFu));
                if (ok) ++slot;
            }
        } else if (kind == Single) {
            if (*p++ == ')') break;
        } else {
            std::string_view rest(p, size_t(end - p));
            TakeToken(rest);
            p = rest.data();
        }
    }
    // The remainder comes from the cut view, so text beyond MaxText is dropped. "(10,20,30) x"
    // leaves " x".
    text = std::string_view(p, size_t(end - p));
}

void ParseTriple(Triple& target, std::string& text) {
    std::string_view rest = text;
    ParseTripleView(target, rest);
    // rest points into text, so it is copied out before text is replaced.
    text = std::string(rest);
}

std::string IntToStr(int32_t n) { return std::to_string(n); }

std::string IntToStrWidth(int32_t n, uint8_t width) {
    std::string s = std::to_string(n);
    // Pads on the left and never shortens: -42 at width 5 gets two spaces, 1234 at width 2 stays
    // whole.
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}

}  // namespace textdoc
