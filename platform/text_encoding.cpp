/*
 * Checks the bytes of a name against the UTF-8 rules and, where they fail, reads the whole name as
 * code page 437 instead. The check walks the text one sequence at a time; the conversion sends
 * each byte through a table and an encoder. No state is kept between calls, and one bad sequence
 * anywhere switches the entire name to the code page.
 */
#include "platform/text_encoding.h"

#include <cstdint>

namespace plat {

namespace {

// The characters of the bytes 0x80 .. 0xFF in code page 437.
constexpr uint16_t Cp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Writes one to three bytes, so c must stay below 0x10000, which the 16-bit table entries do. 0xE9
// becomes C3 A9, and 0x2588 becomes E2 96 88.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

bool IsUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const uint8_t lead = uint8_t(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The length of the sequence and the range its second byte must be
        // in, which rules out overlong forms, surrogates and values above
        // U+10FFFF.
        size_t length;
        uint8_t low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // E0 followed by 80..9F would spell a value below U+0800, which fits in two bytes; ED
            // followed by A0 or more would land on the surrogates from U+D800.
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // i is below the size here, so the subtraction cannot wrap. Leaving now keeps the reads of
        // the following bytes inside the text.
        if (text.size() - i < length) return false;
        const uint8_t second = uint8_t(text[i + 1]);
        if (second < low || second > high) return false;
        for (size_t k = 2; k < length; ++k)
            if ((uint8_t(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

std::string Cp437ToUtf8(std::string_view bytes) {
    std::string out;
    // No table entry needs more than three UTF-8 bytes, so the appends never outgrow this.
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        const uint8_t b = uint8_t(ch);
        AppendUtf8(out, b < 0x80 ? b : Cp437High[b - 0x80]);
    }
    return out;
}

// Bytes that make sense both ways count as UTF-8: C3 A9 stays one character and does not become
// two from the code page.
std::string NameAsUtf8(std::string_view text) { return IsUtf8(text) ? std::string(text) : Cp437ToUtf8(text); }

}  // namespace plat
