// The tokenizer and the small text helpers.  Every text argument is taken as
// the system holds texts, at most 255 characters: a longer one is cut first.
#include "textdoc/scan.h"

namespace textdoc {

std::string_view TakeToken(std::string_view& text) {
    const size_t n = text.size();
    size_t pos = 0;
    std::string_view token;
    while (pos < n) {
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        const size_t start = pos;
        if (IsLetter(c)) {
            // A word; the character after it goes with it.
            while (pos < n && IsWordChar(static_cast<unsigned char>(text[pos]))) ++pos;
            token = text.substr(start, pos - start);
            if (pos < n) ++pos;
            break;
        }
        if (c == '+' || c == '-' || IsDigit(c)) {
            ++pos;
            while (pos < n && IsDigit(static_cast<unsigned char>(text[pos]))) ++pos;
            token = text.substr(start, pos - start);
            break;
        }
        if (c == '(' || c == ')' || c == ',' || c == '\\') {
            ++pos;
            token = text.substr(start, 1);
            break;
        }
        if (c == '#') {
            ++pos;
            while (pos < n && IsWordChar(static_cast<unsigned char>(text[pos]))) ++pos;
            token = text.substr(start, pos - start);
            if (pos < n) ++pos;
            break;
        }
        if (c == '/') {
            if (pos + 1 < n && text[pos + 1] == '/') {
                token = text.substr(start);
                pos = n;
            } else {
                token = text.substr(start, 1);
                pos += pos + 1 < n ? 2 : 1;
            }
            break;
        }
        if (c == '"') {
            // The opening quote stays in the token, the closing one is dropped.
            ++pos;
            while (pos < n && text[pos] != '"') ++pos;
            token = text.substr(start, pos - start);
            if (pos < n) ++pos;
            break;
        }
        ++pos;
    }
    text.remove_prefix(pos);
    return token;
}

std::string_view TakeComment(std::string_view& line) {
    // The first "//" with at least one character after it.
    for (size_t i = 0; i + 2 < line.size(); ++i) {
        if (line[i] == '/' && line[i + 1] == '/') {
            std::string_view comment = line.substr(i + 2);
            line = line.substr(0, i);
            return comment;
        }
    }
    return {};
}

uint32_t TakeIndent(std::string_view& line, uint8_t tabWidth) {
    uint32_t width = 0;
    size_t i = 0;
    while (i < line.size() && IsBlank(static_cast<unsigned char>(line[i]))) {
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

std::string NextToken(std::string& text) {
    std::string_view rest = CutView(text, MaxText);
    std::string token(TakeToken(rest));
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
    return static_cast<uint16_t>(width);   // at most 255 * 255
}

std::string Trim(const std::string& text) { return std::string(TrimView(CutView(text, MaxText))); }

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
    return CutText(q);
}

uint8_t MismatchPos(const std::string& a, const std::string& b) {
    std::string_view x = CutView(a, MaxText), y = CutView(b, MaxText);
    const size_t shorter = x.size() < y.size() ? x.size() : y.size();
    auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c; };
    for (size_t i = 0; i < shorter; ++i)
        if (upper(static_cast<unsigned char>(x[i])) != upper(static_cast<unsigned char>(y[i])))
            return static_cast<uint8_t>(i + 1);
    if (x.size() == y.size()) return 0;
    return static_cast<uint8_t>(shorter + 1);   // shorter < 255 here
}

std::string ChangeExt(const std::string& name, const std::string& ext) {
    std::string_view n = CutView(name, MaxText);
    size_t dot = n.rfind('.');
    std::string r(dot == std::string_view::npos ? n : n.substr(0, dot + 1));
    r += CutView(ext, MaxText);
    return CutText(r);
}

std::string ExtractDir(const std::string& path) {
    std::string_view p = CutView(path, MaxText);
    size_t slash = p.rfind('\\');
    return slash == std::string_view::npos ? std::string() : std::string(p.substr(0, slash + 1));
}

}  // namespace textdoc
