// counted.h — a count in words for the messages of the programs.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

// "1 texture", "2 textures", "0 textures".
inline std::string Counted(uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace plat
