// json_check.h — a model's JSON looked over before the glTF reader parses
// it: that reader builds its values recursively, so nesting deeper than a
// glTF file needs would use up the stack.  The look runs without recursion
// and without building anything.
#pragma once
#include <cstddef>
#include <string>

namespace shpimport {

// Arrays and objects inside one another: a glTF file itself needs six, the
// rest is left to the extras (Blender's custom properties, shpexport's
// carried files need three).
constexpr int MaxJsonDepth = 64;

// "" when text is JSON nested at most MaxJsonDepth deep; otherwise why not,
// with the byte (from 0): "the JSON does not parse at byte 0", "the JSON
// nests deeper than 64 at byte 812".  stringBytes, when given, is told how
// many bytes are inside strings (a parser holds those in about their own
// size, and numbers and structure in many times theirs).
std::string JsonProblem(const char* text, size_t size, size_t* stringBytes = nullptr);

// The JSON chunk of a binary glTF file (.glb): first and size within bytes,
// or "" with the reason when the header or the chunk is damaged.
std::string GlbJson(const std::string& bytes, size_t& first, size_t& size);

}  // namespace shpimport
