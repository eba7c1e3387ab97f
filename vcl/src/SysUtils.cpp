/*
 * Compares and upper-cases text by the ASCII letters alone, whatever the locale; other bytes stay
 * as they are and must match exactly.
 */
#include "vcl/SysUtils.h"

namespace {
char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
}  // namespace

bool SameText(std::string_view A, std::string_view B) {
    if (A.size() != B.size()) return false;
    for (size_t i = 0; i < A.size(); ++i)
        if (AsciiUpper(A[i]) != AsciiUpper(B[i])) return false;
    return true;
}

std::string UpperCase(std::string_view Text) {
    std::string result(Text);
    for (char& c : result) c = AsciiUpper(c);
    return result;
}
