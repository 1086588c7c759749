/*
 * Matches a whole text against a pattern with three wildcards, walking both from the left; only
 * '*' tries more than one length.
 */
#include "tests/support/text_match.h"

namespace testsupport {
namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }
bool Hex(char c) { return Digit(c) || (c >= 'A' && c <= 'F'); }

// Recurses once per '*' of the pattern only, so the depth is bounded by the
// pattern, not by the text.
bool MatchFrom(std::string_view t, std::string_view p) {
    size_t i = 0;
    for (size_t k = 0; k < p.size(); ++k) {
        switch (p[k]) {
            case '*':
                // Tries the shortest run first and lets the rest of the pattern decide, giving up
                // at a line end or the end of the text.
                for (size_t end = i;; ++end) {
                    if (MatchFrom(t.substr(end), p.substr(k + 1))) return true;
                    if (end == t.size() || t[end] == '\n') return false;
                }
            case '#':
                if (i == t.size() || !Hex(t[i])) return false;
                ++i;
                break;
            case '%':
                if (i == t.size() || !Digit(t[i])) return false;
                while (i < t.size() && Digit(t[i])) ++i;
                // All digits are taken and none given back, so "%5" does not match "125".
                break;
            default:
                if (i == t.size() || t[i] != p[k]) return false;
                ++i;
        }
    }
    // Text left over is a mismatch.
    return i == t.size();
}

}  // namespace

bool Matches(std::string_view text, std::string_view pattern) { return MatchFrom(text, pattern); }

std::string RuntimeErrorLine(int code) { return "Runtime error " + std::to_string(code) + " at 0x########\n"; }

}  // namespace testsupport
