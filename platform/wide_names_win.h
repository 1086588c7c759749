// wide_names_win.h — names between the program's UTF-8 and the UTF-16 of
// the Windows calls, and the system's error codes as error numbers.
#pragma once
#include <string>

namespace plat {

// UTF-8 text as UTF-16 (invalid bytes as U+FFFD).
std::wstring Widen(const std::string& text);
// UTF-16 text as UTF-8.
std::string Narrow(const std::wstring& text);
// A path from the system in the program's form: "\" as "/", without the
// "\\?\" prefix of long paths.
std::string NarrowPath(const std::wstring& path);
// The error number (errno.h) closest to a GetLastError code, for the
// error-reason table.
int ErrnoOfSystemError(unsigned long code);
// ErrnoOfSystemError(GetLastError()).
int LastErrno();

}  // namespace plat
