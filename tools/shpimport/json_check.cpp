/*
 * Judges JSON text without building values from it, and finds the JSON chunk of a binary glTF
 * file. JsonProblem goes over the text twice, once for the depth of its brackets and once through
 * nlohmann's parser for its syntax, and reports whichever fault comes first. For a binary file
 * GlbJson goes before it, as it gives the range of bytes to look at.
 */
#include "tools/shpimport/json_check.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace shpimport {
namespace {

// Where text first nests deeper than MaxJsonDepth, or npos.  Brackets in
// strings do not count; inStrings counts the bytes of strings.
size_t TooDeep(const char* text, size_t size, size_t& inStrings) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (inString) {
            // The closing quote counts, the opening one does not: "ab" adds 3. After an early
            // return the count stops where the depth was passed.
            ++inStrings;
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The 65th open bracket is the first refused. Closers are not matched by kind, and a
            // stray one leaves depth at 0; the parser reports both.
            if (++depth > MaxJsonDepth) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::string::npos;
}

// Takes every event of nlohmann's parser, which is iterative, and keeps
// only where it found the text wrong.
struct SyntaxOnly {
    size_t Position = 0;
    bool Failed = false;
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(int64_t) { return true; }
    bool number_unsigned(uint64_t) { return true; }
    bool number_float(double, const std::string&) { return true; }
    bool string(std::string&) { return true; }
    bool binary(std::vector<uint8_t>&) { return true; }
    bool start_object(size_t) { return true; }
    bool key(std::string&) { return true; }
    bool end_object() { return true; }
    bool start_array(size_t) { return true; }
    bool end_array() { return true; }
    bool parse_error(size_t position, const std::string&, const nlohmann::detail::exception&) {
        Failed = true;
        // The parser counts the bytes it has read, so a fault at byte 0 comes as 1: JsonProblem
        // takes 1 off and compares with deep + 1.
        Position = position;
        return false;
    }
};

uint32_t Le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

}  // namespace

std::string JsonProblem(const char* text, size_t size, size_t* stringBytes) {
    size_t inStrings = 0;
    const size_t deep = TooDeep(text, size, inStrings);
    if (stringBytes) *stringBytes = inStrings;
    SyntaxOnly sax;
    // Strict, so text after the first value is an error, as are comments.
    nlohmann::json::sax_parse(text, text + size, &sax, nlohmann::json::input_format_t::json, true, false);
    // A syntax error before the depth is passed is the first thing wrong.
    if (sax.Failed && (deep == std::string::npos || sax.Position <= deep + 1))
        return "the JSON does not parse at byte " + std::to_string(sax.Position ? sax.Position - 1 : 0);
    if (deep != std::string::npos)
        return "the JSON nests deeper than " + std::to_string(MaxJsonDepth) + " at byte " + std::to_string(deep);
    return "";
}

std::string GlbJson(const std::string& bytes, size_t& first, size_t& size) {
    // The file's header of 12 bytes and the chunk's of 8: the reads at 4 to 16 below rely on them.
    if (bytes.size() < 20) return "a binary glTF file cut short in its header";
    if (Le32(bytes, 4) != 2) return "binary glTF version " + std::to_string(Le32(bytes, 4)) + ", not 2";
    if (Le32(bytes, 8) > bytes.size())
        return "a binary glTF file of " + std::to_string(Le32(bytes, 8)) + " bytes cut short at " + std::to_string(bytes.size());
    if (Le32(bytes, 16) != 0x4E4F534Au) return "a binary glTF file whose first chunk is not JSON";
    size = Le32(bytes, 12);
    first = 20;
    // The subtraction cannot wrap, with at least 20 bytes there.
    if (size > bytes.size() - first) return "a binary glTF file whose JSON chunk reaches past its end";
    return "";
}

}  // namespace shpimport
