// scan.h — the byte scanners behind the text helpers, working on views so
// that the document reader takes lines apart without copying.  Internal to
// textdoc: the public helpers in textdoc.h wrap these.
//
// A view passed as in/out is advanced past what was scanned; the returned
// views point into the same bytes.  The scanners allocate nothing.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "textdoc/textdoc.h"

namespace textdoc {

constexpr size_t MaxText = 255;
constexpr size_t MaxToken = 64;
constexpr size_t MaxField = 128;

inline std::string_view CutView(std::string_view s, size_t limit) {
    return s.size() > limit ? s.substr(0, limit) : s;
}
inline std::string CutText(std::string_view s, size_t limit = MaxText) {
    return std::string(CutView(s, limit));
}

constexpr bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
constexpr bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool IsWordChar(unsigned char c) { return IsLetter(c) || IsDigit(c) || c == '+' || c == '-'; }
constexpr bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }

std::string_view TakeToken(std::string_view& text);
std::string_view TakeComment(std::string_view& line);
// The same, where no "/" comes before from.
std::string_view TakeCommentFrom(std::string_view& line, size_t from);
uint32_t TakeIndent(std::string_view& line, uint8_t tabWidth);
std::string_view TrimView(std::string_view text);

std::string_view OpenPartView(std::string_view rule);
std::string_view MiddlePartView(std::string_view rule);
std::string_view ClosePartView(std::string_view rule);
bool InListView(std::string_view word, std::string_view list);
// The kind of token and the entry that decided it (none for LineEmpty and
// LineUnknown).
LineKind ClassifyView(const KeywordTable& table, std::string_view token, const KeywordEntry*& entry);

// StrToInt on a view; ok tells whether the text was a number.
int32_t ParseInt(std::string_view text, bool& ok);

// A new line with the fields of a fresh DocLine, to go into the list into
// (not put there); the memory budget is charged for it and released by
// FreeLines.
DocLine* NewLine(const LineList& into);

}  // namespace textdoc
