// The program's strings are in the ANSI code page, Windows-1252; displays
// want UTF-8 (X's _NET_WM_NAME, Wayland titles, Cairo's text).
#pragma once

#include <string>

namespace win32 {

// Windows-1252 as UTF-8. Its 0x80..0x9F are not Latin-1's control codes but
// letters and signs (€, curly quotes, dashes...); the five that name nothing
// become U+FFFD.
std::string Utf8FromAnsi(const std::string& text);

}  // namespace win32
