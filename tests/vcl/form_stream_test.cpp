// The form-stream parser: what it makes of good streams, and the message of
// every kind of malformed one.
#include "vcl/FormStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace {

using namespace std::string_literals;

// Renders text between apostrophes so that an expected value stays readable in a table. Printable
// ASCII passes through as it is; an apostrophe, a control character or a byte from 127 up becomes
// # and its decimal code, so It's comes out as 'It#39s'.
std::string Quote(const std::string& text) {
    std::string out = "'";
    // The loop variable is unsigned so that a byte such as 255 compares and prints as 255; as a
    // signed char it would be -1.
    for (unsigned char c : text) {
        if (c >= ' ' && c < 127 && c != '\'') {
            out += static_cast<char>(c);
        } else {
            // The longest code is #255, which takes five bytes with its terminating NUL.
            char code[8];
            std::snprintf(code, sizeof code, "#%u", c);
            out += code;
        }
    }
    return out + "'";
}

// A one-line rendering of a parsed object, so a table can say what it expects:
// Name:Class@line{Prop@line=value;...}(children)
std::string Render(const TStreamObject& object) {
    // An object without a name has an empty Name, so its rendering starts with the colon, as in
    // :TForm1@1{}.
    std::string out =
        object.Name + ":" + object.ClassName + "@" + std::to_string(object.Line) + "{";
    // Properties are rendered in the order the parser stored them, so a table entry checks that
    // order as well as the values.
    for (const TStreamProperty& p : object.Properties) {
        out += p.Name + "@" + std::to_string(p.Line) + "=";
        switch (p.Value.Kind) {
            case TStreamValue::TKind::Integer:
                // Integers come out in decimal whatever the notation in the stream: $FF is
                // expected as 255 and -$10 as -16.
                out += std::to_string(p.Value.Integer);
                break;
            case TStreamValue::TKind::String:
                out += Quote(p.Value.Text);
                break;
            case TStreamValue::TKind::Identifier:
                // The angle brackets keep an identifier apart from a string: False gives <False>,
                // while 'False' would keep its apostrophes.
                out += "<" + p.Value.Text + ">";
                break;
            case TStreamValue::TKind::Set: {
                out += "[";
                // A comma goes before every element except the first, so an empty set renders as
                // [].
                for (size_t i = 0; i < p.Value.Elements.size(); ++i)
                    out += (i ? "," : "") + p.Value.Elements[i];
                out += "]";
                break;
            }
        }
        // The semicolon follows every property, the last one included, so expected texts end in ;}
        // unless the object has no properties.
        out += ";";
    }
    out += "}";
    // An object without children gets no parentheses at all, so a leaf ends with its closing
    // brace.
    if (!object.Children.empty()) {
        out += "(";
        // Each child is rendered by the same function and no separator is added, since every
        // rendering already ends in a brace or parenthesis. Two children therefore read as
        // (Button1:TButton@3{Top@4=2;}:TLabel@6{}).
        for (const TStreamObject& child : object.Children) out += Render(child);
        out += ")";
    }
    return out;
}

// Text is a plain C string and so ends at its first NUL; a stream with a NUL byte inside cannot be
// written here. Label becomes part of the test's name, so it must be unique in the table and hold
// only letters, digits and underscores.
struct GoodStream {
    const char* Label;
    const char* Text;
    const char* Parsed;
};

// Lines count from 1 and blank ones count too, so two leading newlines put the object at @3. CR LF
// counts as one line end. In QuoteEscapes a doubled apostrophe stands for one, so the value is
// It's' and renders with two #39 codes. The lowest integer has a magnitude one greater than the
// highest, so both limits are listed.
const GoodStream kGoodStreams[] = {
    {"SmallestObject", "object Form1: TForm1\nend", "Form1:TForm1@1{}"},
    {"ObjectWithoutName", "object TForm1\nend\n", ":TForm1@1{}"},
    {"KeywordsInAnyCase", "OBJECT Form1: TForm1\n  Left = 1\nEnd", "Form1:TForm1@1{Left@2=1;}"},
    {"DesignedForm",
     "object Form1: TForm1\n"
     "  Left = 192\n"
     "  Caption = 'Form1'\n"
     "  Color = clBtnFace\n"
     "  Font.Height = -11\n"
     "  Font.Name = 'MS Sans Serif'\n"
     "  Font.Style = []\n"
     "  OldCreateOrder = False\n"
     "end\n",
     "Form1:TForm1@1{Left@2=192;Caption@3='Form1';Color@4=<clBtnFace>;Font.Height@5=-11;"
     "Font.Name@6='MS Sans Serif';Font.Style@7=[];OldCreateOrder@8=<False>;}"},
    {"QuoteEscapes", "object A: T\n  S = 'It''s'''\nend", "A:T@1{S@2='It#39s#39';}"},
    {"EmptyString", "object A: T\n  S = ''\nend", "A:T@1{S@2='';}"},
    {"CharacterCodesBetweenRuns", "object A: T\n  S = 'a'#13#10'b'#$41\nend",
     "A:T@1{S@2='a#13#10bA';}"},
    {"CharacterCodesAlone", "object A: T\n  S = #0#255\nend", "A:T@1{S@2='#0#255';}"},
    {"StringsJoinedOverLines", "object A: T\n  S = 'one ' +\n    'two' + #33\nend",
     "A:T@1{S@2='one two!';}"},
    {"SetOfSeveral", "object A: T\n  Style = [fsBold, fsItalic,fsUnderline]\nend",
     "A:T@1{Style@2=[fsBold,fsItalic,fsUnderline];}"},
    {"Integers", "object A: T\n  A = 0\n  B = -2147483648\n  C = +7\n  D = $FF\n  E = -$10\nend",
     "A:T@1{A@2=0;B@3=-2147483648;C@4=7;D@5=255;E@6=-16;}"},
    {"IntegerLimits", "object A: T\n  Max = 9223372036854775807\n  Min = -9223372036854775808\nend",
     "A:T@1{Max@2=9223372036854775807;Min@3=-9223372036854775808;}"},
    {"CrLfLineEnds", "object A: T\r\n  X = 1\r\n  Y = 2\r\nend\r\n", "A:T@1{X@2=1;Y@3=2;}"},
    {"TabsAndBlankLines", "\n\nobject A: T\n\t X\t=\t1\n\n  end", "A:T@3{X@4=1;}"},
    {"NoSpacesAround", "object A:T\nX=1\nend", "A:T@1{X@2=1;}"},
    {"ChildObjects",
     "object Form1: TForm1\n  Left = 1\n  object Button1: TButton\n    Top = 2\n  end\n"
     "  object TLabel\n  end\nend",
     "Form1:TForm1@1{Left@2=1;}(Button1:TButton@3{Top@4=2;}:TLabel@6{})"},
    {"IdentifierWithDigitsAndUnderscore", "object A: T\n  C = DEFAULT_CHARSET2\nend",
     "A:T@1{C@2=<DEFAULT_CHARSET2>;}"},
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as
// GoodStream. Without it a failure would show the struct as raw bytes.
void PrintTo(const GoodStream& stream, std::ostream* os) {
    *os << stream.Label;
}

class ParsesGoodStream : public ::testing::TestWithParam<GoodStream> {};

TEST_P(ParsesGoodStream, IntoObjectsAndValues) {
    // Render returns a std::string, so the comparison with Parsed is by content and not by
    // pointer. An exception from the parser fails this entry alone; the others still run.
    EXPECT_EQ(Render(ParseFormStream(GetParam().Text)), GetParam().Parsed);
}

INSTANTIATE_TEST_SUITE_P(FormStream, ParsesGoodStream, ::testing::ValuesIn(kGoodStreams),
                         [](const auto& info) { return std::string(info.param.Label); });

struct BadStream {
    const char* Label;
    // A std::string, because the NulByte entry has a NUL in the middle. Its s suffix keeps the
    // full length, where a plain C string would end after the first line and give a different
    // error.
    std::string Text;
    const char* Message;
};

const BadStream kBadStreams[] = {
    {"Empty", "", "Error reading form stream on line 1: 'object' expected"},
    {"NotAnObject", "\n\nthing Form1: TForm1\nend",
     "Error reading form stream on line 3: 'object' expected"},
    {"NoClassName", "object Form1:\nend", "Error reading Form1 on line 2: Class name expected"},
    {"NoObjectName", "object = 1\nend",
     "Error reading form stream on line 1: Object name or class name expected"},
    {"MissingEnd", "object Form1: TForm1\n  Left = 1\n",
     "Error reading Form1 on line 3: 'end' expected"},
    {"MissingEquals", "object Form1: TForm1\n  Left 1\nend",
     "Error reading Form1.Left on line 2: '=' expected"},
    {"MissingValue",
     "object Form1: TForm1\n  Left =", "Error reading Form1.Left on line 2: Value expected"},
    {"PropertyNameIsNotAName", "object Form1: TForm1\n  = 1\nend",
     "Error reading Form1 on line 2: Property name or 'end' expected"},
    {"UnterminatedString", "object Form1: TForm1\n  Caption = 'Form1\nend",
     "Error reading Form1.Caption on line 2: Unterminated string"},
    {"StringAtEndOfStream", "object Form1: TForm1\n  Caption = 'Fo",
     "Error reading Form1.Caption on line 2: Unterminated string"},
    {"CharacterCodeTooLarge", "object Form1: TForm1\n  Caption = #256\nend",
     "Error reading Form1.Caption on line 2: Character code out of range (#0..#255)"},
    {"CharacterCodeWithoutDigits", "object Form1: TForm1\n  Caption = #x\nend",
     "Error reading Form1.Caption on line 2: Invalid character code"},
    {"PlusWithoutString", "object Form1: TForm1\n  Caption = 'a' +\n  1\nend",
     "Error reading Form1.Caption on line 3: String expected after '+'"},
    {"IntegerTooLarge", "object Form1: TForm1\n  Left = 9223372036854775808\nend",
     "Error reading Form1.Left on line 2: Number too large"},
    {"NegativeIntegerTooLarge", "object Form1: TForm1\n  Left = -9223372036854775809\nend",
     "Error reading Form1.Left on line 2: Number too large"},
    {"FloatingPoint", "object Form1: TForm1\n  Left = 1.5\nend",
     "Error reading Form1.Left on line 2: Invalid number (only integers are supported)"},
    {"DigitsRunIntoLetters", "object Form1: TForm1\n  Left = 12px\nend",
     "Error reading Form1.Left on line 2: Invalid number (only integers are supported)"},
    {"DollarWithoutDigits", "object Form1: TForm1\n  Color = $\nend",
     "Error reading Form1.Color on line 2: Invalid number"},
    {"UnclosedSet", "object Form1: TForm1\n  Font.Style = [fsBold\nend",
     "Error reading Form1.Font.Style on line 3: ',' or ']' expected"},
    {"SetOfIntegers", "object Form1: TForm1\n  Font.Style = [1]\nend",
     "Error reading Form1.Font.Style on line 2: Set element expected"},
    {"SetWithTrailingComma", "object Form1: TForm1\n  Font.Style = [fsBold,]\nend",
     "Error reading Form1.Font.Style on line 2: Set element expected"},
    {"List", "object Form1: TForm1\n  Items = (\n 'a')\nend",
     "Error reading Form1.Items on line 2: Unsupported value '('"},
    {"BinaryData", "object Form1: TForm1\n  Data = {0102}\nend",
     "Error reading Form1.Data on line 2: Unsupported value '{'"},
    {"InvalidCharacter", "object Form1: TForm1\n  Left = 1\n  @Top = 2\nend",
     "Error reading Form1 on line 3: Property name or 'end' expected"},
    {"ControlCharacter", std::string("object Form1: TForm1\n  Left = 1\x01\nend"),
     "Error reading Form1 on line 2: Invalid character #1"},
    {"NulByte", "object Form1: TForm1\n\0  Left = 1\nend"s,
     "Error reading Form1 on line 2: Invalid character #0"},
    {"TrailingText", "object Form1: TForm1\nend\nobject Form2: TForm2\nend",
     "Error reading form stream on line 3: End of stream expected"},
    {"PropertyAfterChild",
     "object Form1: TForm1\n  object Button1: TButton\n  end\n  Left = 1\nend",
     "Error reading Form1 on line 4: 'end' expected"},
    {"ChildWithoutEnd", "object Form1: TForm1\n  object Button1: TButton\n    Left = 1\nend",
     "Error reading Form1 on line 4: 'end' expected"},
    {"KeywordAsName", "object end\nend",
     "Error reading form stream on line 1: Object name or class name expected"},
    {"ErrorInChildProperty",
     "object Form1: TForm1\n  object Panel1: TPanel\n    object Button1: TButton\n"
     "      Caption = 'x\n    end\n  end\nend",
     "Error reading Form1.Panel1.Button1.Caption on line 4: Unterminated string"},
};

void PrintTo(const BadStream& stream, std::ostream* os) {
    *os << stream.Label;
}

class RejectsBadStream : public ::testing::TestWithParam<BadStream> {};

TEST_P(RejectsBadStream, NamingWhatAndWhere) {
    // The exception is caught by hand because its message has to be compared, which EXPECT_THROW
    // does not do. FAIL returns from the test without throwing, so it never reaches the handler
    // below.
    try {
        ParseFormStream(GetParam().Text);
        FAIL() << "parsed without an error";
    } catch (const EReadError& error) {
        EXPECT_EQ(error.Message(), GetParam().Message);
    }
}

INSTANTIATE_TEST_SUITE_P(FormStream, RejectsBadStream, ::testing::ValuesIn(kBadStreams),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST(FormStream, NestingIsBounded) {
    // Deep enough to overflow the stack if each level recursed unchecked.
    std::string text;
    // Every object stands on its own line and none is closed, so the nth object is on line n and
    // the depth grows with each line.
    for (int i = 0; i < 100000; ++i) text += "object T\n";
    // The 32 objects that could be read, then the one that could not.
    std::string context = "T";
    // The text starts with one T and the loop adds 31 more, which makes 32. Objects without a name
    // appear in the path under their class name.
    for (int i = 1; i < 32; ++i) context += ".T";
    try {
        ParseFormStream(text);
        FAIL() << "parsed without an error";
    } catch (const EReadError& error) {
        EXPECT_EQ(error.Message(),
                  "Error reading " + context + " on line 33: Objects nested too deeply");
    }
}

TEST(FormStream, ReadsOnlyTheGivenBytes) {
    // A resource is not NUL-terminated: what follows it must not be read.
    const std::string memory = "object A: T\nend\n  Left = 1";
    // The first 15 bytes stop exactly after end. A parser that read on would find Left = 1 and
    // complain of trailing text.
    EXPECT_EQ(Render(ParseFormStream(std::string_view(memory).substr(0, 15))), "A:T@1{}");
    // With 14 bytes the view stops at "en". The missing d is the next byte in memory, so a parser
    // that read one byte too far would succeed here instead of throwing.
    EXPECT_THROW(ParseFormStream(std::string_view(memory).substr(0, 14)), EReadError);
}

}  // namespace
