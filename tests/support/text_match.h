// text_match.h — what a program's output must look like, without <regex>.
//
// A pattern is literal text with three wildcards:
//   *  any run of characters within one line (none, or anything but "\n")
//   #  one upper-case hexadecimal digit
//   %  one or more decimal digits (as many as there are)
#pragma once
#include <string>
#include <string_view>

namespace testsupport {

// True when all of text is matched by pattern.
bool Matches(std::string_view text, std::string_view pattern);

// The pattern of the whole output of a stop by run-time error code:
// "Runtime error <code> at 0x########\n".
std::string RuntimeErrorLine(int code);

}  // namespace testsupport
