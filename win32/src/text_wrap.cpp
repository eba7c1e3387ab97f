/*
 * Breaks text into lines that fit a pixel width. The outer loop takes one '\n'-separated paragraph
 * at a time; the inner one adds words to a line while the caller's measure accepts it. A word too
 * wide for a line of its own is cut into pieces.
 */
#include "text_wrap.h"

namespace win32 {
namespace {

bool InsideCharacter(const std::string& text, size_t at, TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 && at < text.size() &&
           (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

}  // namespace

std::vector<std::string> WrapText(const std::string& text, int maxWidth,
                                  const std::function<int(const std::string&)>& width,
                                  TextEncoding encoding) {
    std::vector<std::string> lines;
    size_t start = 0;
    // `<=` lets empty text give one empty line, and "a\n" give "a" and "".
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string paragraph = text.substr(start, end - start);
        std::string line;
        size_t i = 0;
        while (i < paragraph.size()) {
            const size_t next = paragraph.find(' ', i);
            std::string word =
                paragraph.substr(i, next == std::string::npos ? std::string::npos : next - i);
            i = next == std::string::npos ? paragraph.size() : next + 1;
            // A second blank in a row makes an empty word, which keeps that blank inside a line;
            // at a line's start it vanishes.
            const std::string candidate = line.empty() ? word : line + ' ' + word;
            if (width(candidate) <= maxWidth) {
                line = candidate;
                continue;
            }
            if (!line.empty()) lines.push_back(line);
            line.clear();
            while (word.size() > 1 && width(word) > maxWidth) {
                // With 4 pixels a character and a limit of 10, "abcde" becomes "ab", "cd" and "e".
                size_t fit = word.size();
                while (fit > 1 && (width(word.substr(0, fit)) > maxWidth ||
                                   InsideCharacter(word, fit, encoding)))
                    --fit;
                // A first character wider than the line still goes alone.
                while (InsideCharacter(word, fit, encoding)) ++fit;
                if (fit >= word.size()) break;
                lines.push_back(word.substr(0, fit));
                word = word.substr(fit);
            }
            line = word;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace win32
