// The tokenizer and the small text helpers.  Every text argument is taken as
// the system holds texts, at most 255 characters: a longer one is cut first.
#include "platform/letter_case.h"
#include "textdoc/scan.h"
#include "textdoc/token_chars.h"
#include "textdoc/text_helpers.h"

namespace textdoc {

namespace {

// A plain char may be signed, so a byte above 127 would index the 256-entry tables with a negative
// number; the cast keeps it within 0 to 255.
inline unsigned char At(const char* p) { return static_cast<unsigned char>(*p); }

}  // namespace

// Words, lone slashes and quoted texts also use up the character after them: "/ab" yields "/" and
// leaves "b". A number does not: "12 b" yields "12" and leaves " b". The token is a view into the
// caller's buffer, and no length limit applies here.
std::string_view TakeToken(std::string_view& text) {
    // One look at every byte: skipped bytes, the token and its follower.
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && Chars.Start[At(p)] == Skip) ++p;
    // The cases below take at least one byte, so an empty token means that the text is used up.
    if (p == end) {
        text = std::string_view();
        return {};
    }
    const char* const start = p;
    const char* next;   // where the text goes on after the token
    switch (Chars.Start[At(p)]) {
        case Letter:
        case Hash:
            // A word or a "#" word; the character after it goes with it.
            ++p;
            while (p < end && Chars.Word[At(p)]) ++p;
            next = p < end ? p + 1 : p;
            break;
        case Number:
            ++p;
            while (p < end && Chars.Digit[At(p)]) ++p;
            next = p;
            break;
        case Slash:
            if (p + 1 < end && p[1] == '/') {
                p = end;   // a comment token: the rest of the text
                next = end;
            } else {
                ++p;
                next = p < end ? p + 1 : p;
            }
            break;
        case QuoteMark:
            // The opening quote stays in the token, the closing one is dropped.
            ++p;
            while (p < end && *p != '"') ++p;
            next = p < end ? p + 1 : p;
            break;
        default:   // Single
            ++p;
            next = p;
            break;
    }
    std::string_view token(start, size_t(p - start));
    text = std::string_view(next, size_t(end - next));
    return token;
}

// With from at 0, "a//b" gives "b" and leaves "a"; "a//" has nothing after the slashes, so line
// stays whole. The loop adds 2 to i because size() - 2 would wrap for a line of one character.
std::string_view TakeCommentFrom(std::string_view& line, size_t from) {
    // The first "//" with at least one character after it.
    for (size_t i = from; i + 2 < line.size(); ++i) {
        if (line[i] == '/' && line[i + 1] == '/') {
            // Taken before line is shortened: afterwards i + 2 would be out of range for substr.
            std::string_view comment = line.substr(i + 2);
            line = line.substr(0, i);
            return comment;
        }
    }
    return {};
}

// No "//" can begin before the first "/", so the pair search starts there and a line without one
// is done after the find.
std::string_view TakeComment(std::string_view& line) {
    const size_t slash = line.find('/');
    return slash == std::string_view::npos ? std::string_view() : TakeCommentFrom(line, slash);
}

uint32_t TakeIndent(std::string_view& line, uint8_t tabWidth) {
    uint32_t width = 0;
    size_t i = 0;
    while (i < line.size() && IsBlank(static_cast<unsigned char>(line[i]))) {
        // A tab adds the same width wherever it stands, not up to a tab stop: with tabWidth 4, one
        // other blank and then a tab make 5.
        width += line[i] == '\t' ? tabWidth : 1;
        ++i;
    }
    line.remove_prefix(i);
    return width;
}

std::string_view TrimView(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && IsBlank(static_cast<unsigned char>(text[e - 1]))) --e;
    return text.substr(b, e - b);
}

std::string_view NextTokenView(std::string_view& text) { return TakeToken(text); }

// A number is converted while it is scanned: "-12 7" returns -12 and leaves " 7". Other tokens go
// through TakeToken and ParseInt. The caller is not told whether the conversion worked, as ok is
// dropped.
int32_t TakeIntView(std::string_view& text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && Chars.Start[At(p)] == Skip) ++p;
    bool ok;
    if (p < end && Chars.Start[At(p)] == Number) {
        const int32_t value = TakeNumberToken(p, end, ok);
        text = std::string_view(p, size_t(end - p));
        return value;
    }
    // The skipped bytes are already behind p. At the end of the text this view is empty, and so is
    // the token that ParseInt gets.
    text = std::string_view(p, size_t(end - p));
    return ParseInt(CutView(TakeToken(text), MaxText), ok);
}

std::string NextToken(std::string& text) {
    std::string_view rest = CutView(text, MaxText);
    std::string token(TakeToken(rest));
    // rest points into text's own buffer, so it is copied out before text is replaced. What lay
    // beyond the length limit is lost here, even if the token was short.
    text = std::string(rest);
    return token;
}

std::string CutComment(std::string& line) {
    std::string_view rest = CutView(line, MaxText);
    std::string comment(TakeComment(rest));
    line = std::string(rest);
    return comment;
}

uint16_t CutIndent(std::string& line, uint8_t tabWidth) {
    std::string_view rest = CutView(line, MaxText);
    uint32_t width = TakeIndent(rest, tabWidth);
    line = std::string(rest);
    // The cut of line above is what bounds the width: 65025 still fits in 16 bits.
    return static_cast<uint16_t>(width);   // at most 255 * 255
}

std::string Trim(const std::string& text) { return std::string(TrimView(CutView(text, MaxText))); }

// Each end is handled on its own, so a quoted token from NextToken, which has just its opening
// quote, loses only that. A lone quote is gone after the first step, hence the second test for an
// empty view.
std::string Unquote(const std::string& text) {
    std::string_view s = CutView(text, MaxText);
    if (!s.empty() && s.front() == '"') s.remove_prefix(1);
    if (!s.empty() && s.back() == '"') s.remove_suffix(1);
    return std::string(s);
}

std::string Quote(const std::string& text) {
    std::string q = "\"";
    q += CutView(text, MaxText);
    q += '"';
    // The two quotes count towards the limit, so a text near it loses its closing quote to this
    // cut.
    return CutText(q);
}

// "abc" against "ABd" gives 3, and so does "ab" against "abc", one past the shorter text.
uint8_t MismatchPos(const std::string& a, const std::string& b) {
    std::string_view x = CutView(a, MaxText), y = CutView(b, MaxText);
    const size_t shorter = x.size() < y.size() ? x.size() : y.size();
    for (size_t i = 0; i < shorter; ++i)
        if (plat::LowerAscii(x[i]) != plat::LowerAscii(y[i])) return static_cast<uint8_t>(i + 1);
    if (x.size() == y.size()) return 0;
    return static_cast<uint8_t>(shorter + 1);   // shorter < 255 here
}

// The dot stays with the name, so ext is given without one: "a.b.txt" with "shp" gives "a.b.shp".
std::string ChangeExt(const std::string& name, const std::string& ext) {
    std::string_view n = CutView(name, MaxText);
    size_t dot = n.rfind('.');
    std::string r(dot == std::string_view::npos ? n : n.substr(0, dot + 1));
    r += CutView(ext, MaxText);
    return CutText(r);
}

// A "/" does not count as a separator: "a\b.shp" gives "a\", but "a/b.shp" gives an empty text.
std::string ExtractDir(const std::string& path) {
    std::string_view p = CutView(path, MaxText);
    size_t slash = p.rfind('\\');
    return slash == std::string_view::npos ? std::string() : std::string(p.substr(0, slash + 1));
}

}  // namespace textdoc
