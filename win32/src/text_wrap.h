// Laying a message box's text out in lines, for the drivers that draw one.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace win32 {

enum class TextEncoding {
    SingleByte,  // one byte a character (the ANSI code page, Latin-1)
    Utf8,        // a line is never cut inside a character
};

// Greedy wrapping at blanks, each '\n' starting a new line; a word wider
// than `maxWidth` is cut where it must. `width` measures a piece of text as
// the driver will draw it.
std::vector<std::string> WrapText(const std::string& text, int maxWidth,
                                  const std::function<int(const std::string&)>& width,
                                  TextEncoding encoding);

}  // namespace win32
