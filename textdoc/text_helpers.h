// text_helpers.h — six text helpers of the reader's collection that the
// viewer does not call: numbers as decimal text, where two texts first
// differ ignoring letter case, a file name's extension and folder, and
// quoting.  Texts are cut at 255 characters as everywhere in the reader.
#pragma once
#include <cstdint>
#include <string>

namespace textdoc {

// The decimal text of n, without padding ("-" first when negative).
std::string IntToStr(int32_t n);
// The same, padded on the left with blanks to at least width characters.
std::string IntToStrWidth(int32_t n, uint8_t width);
// The 1-based position of the first character where a and b differ, ASCII
// letters compared without case; past the shorter one when one is the
// other's beginning; 0 when they are equal.
uint8_t MismatchPos(const std::string& a, const std::string& b);
// The name up to and including its last ".", then ext; without a ".", the
// name followed by ext.
std::string ChangeExt(const std::string& name, const std::string& ext);
// The path up to and including its last "\"; empty without one.
std::string ExtractDir(const std::string& path);
// A double quote, the text, a double quote.
std::string Quote(const std::string& text);

}  // namespace textdoc
