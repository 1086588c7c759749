#include "tools/shpimport/short_names.h"

#include <algorithm>
#include <cctype>

namespace shpimport {

std::string ShortName(const std::string& wanted, const std::string& fallback, ShortNames& names, const std::string& ending) {
    // A name like a file's ("GRAPHICS\\WALL.PCX") gives its own part.
    std::string own = wanted;
    const size_t slash = own.find_last_of("/\\");
    if (slash != std::string::npos) own = own.substr(slash + 1);
    const size_t dot = own.find_last_of('.');
    if (dot != std::string::npos && dot > 0 && own.size() - dot <= 4) own = own.substr(0, dot);
    std::string base;
    for (unsigned char c : own) {
        if (base.size() == 8) break;
        if (std::isalnum(c) && c < 128) base += char(std::toupper(c));
        else if ((c == '_' || c == '-' || c == ' ' || c == '.') && !base.empty() && base.back() != '_') base += '_';
    }
    while (!base.empty() && base.back() == '_') base.pop_back();
    if (base.empty()) base = fallback;
    // Names are only ever added, so a number found taken stays taken: the
    // search for a base goes on where it stopped the last time.
    std::string name = base;
    int& next = names.Next.try_emplace(base + ending, 2).first->second;
    if (names.Taken.count(name + ending)) {
        do {
            const std::string suffix = std::to_string(next++);
            name = base.substr(0, 8 - std::min<size_t>(suffix.size(), 7)) + suffix;
        } while (names.Taken.count(name + ending));
    }
    names.Taken.insert(name + ending);
    return name + ending;
}

}  // namespace shpimport
