// The message box's text in lines, as both drivers lay it out: here every
// byte is 10 pixels wide and a line takes 50, five bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_wrap.h"

namespace {

using Lines = std::vector<std::string>;

Lines Wrap(const std::string& text, win32::TextEncoding encoding) {
    return win32::WrapText(
        text, 50, [](const std::string& piece) { return static_cast<int>(piece.size()) * 10; },
        encoding);
}

struct Case {
    const char* name;
    std::string text;
    Lines single;  // as the X11 box lays ANSI text out
    Lines utf8;    // as the Wayland box lays UTF-8 out
};

class Wrapping : public testing::TestWithParam<Case> {};

TEST_P(Wrapping, BreaksAtBlanksAndCutsOnlyWordsTooLong) {
    EXPECT_EQ(Wrap(GetParam().text, win32::TextEncoding::SingleByte), GetParam().single);
    EXPECT_EQ(Wrap(GetParam().text, win32::TextEncoding::Utf8), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Text, Wrapping,
    testing::Values(
        Case{"Empty", "", {""}, {""}}, Case{"FitsOnOne", "ab cd", {"ab cd"}, {"ab cd"}},
        Case{"BreaksAtTheBlank", "ab cde", {"ab", "cde"}, {"ab", "cde"}},
        Case{"NewlinesKept", "a\n\nb", {"a", "", "b"}, {"a", "", "b"}},
        Case{"LongWordCut", "abcdefghijk", {"abcde", "fghij", "k"}, {"abcde", "fghij", "k"}},
        // "aaaa" then é (two bytes in UTF-8): a single-byte layout may cut
        // after the fifth byte, a UTF-8 one only before the é.
        Case{
            "NeverInsideACharacter", "aaaa\xC3\xA9z", {"aaaa\xC3", "\xA9z"}, {"aaaa", "\xC3\xA9z"}},
        // Two three-byte characters: cut between them, not after byte five.
        Case{"CutBetweenCharacters",
             "\xE2\x82\xAC\xE2\x82\xAC",
             {"\xE2\x82\xAC\xE2\x82", "\xAC"},
             {"\xE2\x82\xAC", "\xE2\x82\xAC"}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
