// short_names.h — the DOS-style names of the files an import writes: at
// most eight letters, digits and "_" before the ending, each once.
#pragma once
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace shpimport {

// The names given out so far, and for each wanted base the next number
// to try, so that a thousand nodes of one name cost a thousand steps, not
// a search from 2 for each.
struct ShortNames {
    std::unordered_set<std::string> Taken;
    std::unordered_map<std::string, int> Next;   // base + ending -> next number
};

// A name made from wanted (a file name gives its own last part, without
// its ending), fallback when nothing is left of it, ending appended:
// the base itself when free, else the base cut to make room for 2, 3, ...
// (the first free), which it takes.
std::string ShortName(const std::string& wanted, const std::string& fallback, ShortNames& names, const std::string& ending);

}  // namespace shpimport
