/*
 * Turns each byte into a code point, by table for 0x80..0x9F and unchanged otherwise, then writes
 * it as one to three UTF-8 bytes.
 */
#include "ansi_text.h"

namespace win32 {
namespace {

// Windows-1252's 0x80..0x9F; the rest of the code page is Latin-1.
const char16_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                  0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

}  // namespace

std::string Utf8FromAnsi(const std::string& text) {
    std::string utf8;
    utf8.reserve(text.size());
    // Unsigned, because a plain char may be negative from 0x80 up and would miss the table's
    // range.
    for (unsigned char c : text) {
        const char32_t code = (c >= 0x80 && c < 0xA0) ? kCp1252High[c - 0x80] : c;
        if (code < 0x80) {
            utf8 += static_cast<char>(code);
        } else if (code < 0x800) {
            // 0xE9 (é) becomes C3 A9.
            utf8 += static_cast<char>(0xC0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            // No table value exceeds 0xFFFD, so three bytes are enough: 0x80 maps to 0x20AC,
            // written E2 82 AC.
            utf8 += static_cast<char>(0xE0 | (code >> 12));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}

}  // namespace win32
