// The program's ANSI strings as the displays get them: Windows-1252, whose
// 0x80..0x9F are signs and letters, not Latin-1's control codes.
#include <gtest/gtest.h>

#include <string>

#include "ansi_text.h"

namespace {

struct Case {
    const char* name;
    std::string ansi;
    std::string utf8;
};

class AnsiToUtf8 : public testing::TestWithParam<Case> {};

TEST_P(AnsiToUtf8, GivesTheCodePagesCharacter) {
    EXPECT_EQ(win32::Utf8FromAnsi(GetParam().ansi), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Text, AnsiToUtf8,
    testing::Values(Case{"Ascii", "Form1", "Form1"}, Case{"Empty", "", ""},
                    Case{"Latin1Letter", "\xE9", "\xC3\xA9"},  // é
                    Case{"EuroSign", "\x80", "\xE2\x82\xAC"},  // € (three bytes)
                    Case{"CurlyQuotes", "\x93x\x94", "\xE2\x80\x9Cx\xE2\x80\x9D"},
                    Case{"LastHighSign", "\x9F", "\xC5\xB8"},  // Ÿ
                    Case{"UnassignedBecomesReplacement", "\x81", "\xEF\xBF\xBD"},
                    Case{"NoBreakSpaceIsLatin1", "\xA0", "\xC2\xA0"},
                    Case{"LastByte", "\xFF", "\xC3\xBF"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
