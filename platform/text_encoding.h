// text_encoding.h — names as UTF-8 text.
//
// File names in scene files are bytes.  Formats whose strings must be UTF-8
// (JSON) take a name that is valid UTF-8 as it is, and read any other name
// as code page 437, the DOS code page the scene sets were made under, so
// every byte keeps a character of its own.
#pragma once
#include <string>
#include <string_view>

namespace plat {

// True when text is well-formed UTF-8: no stray continuation bytes, no
// truncated or overlong sequences, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view text);

// Each byte as the code page 437 character it stands for, in UTF-8; bytes
// below 0x80 are ASCII.
std::string Cp437ToUtf8(std::string_view bytes);

// text itself when it is UTF-8, otherwise Cp437ToUtf8(text).
std::string NameAsUtf8(std::string_view text);

}  // namespace plat
