// The text form-stream format in which a form's designed properties are kept:
//
//   object Form1: TForm1
//     Left = 192
//     Caption = 'Form1'
//     Font.Style = [fsBold]
//   end
//
// ParseFormStream turns the text into objects and their property values and
// knows nothing of any class; FormReader.h applies the values to a component.
// Keywords, names and identifiers are matched without regard to case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/SysUtils.h"

// One property value as written in the stream.
struct TStreamValue {
    enum class TKind {
        Integer,     // 192, -11, $FF
        String,      // 'MS Sans Serif', 'It''s', #13#10, 'a' + 'b'
        Identifier,  // clBtnFace, DEFAULT_CHARSET, False, FormClose
        Set,         // [], [fsBold, fsItalic]
    };

    TKind Kind = TKind::Integer;
    int64_t Integer = 0;
    std::string Text;                   // the characters of a String, or the Identifier
    std::vector<std::string> Elements;  // the identifiers of a Set, in stream order
};

struct TStreamProperty {
    std::string Name;  // may be dotted: Font.Name
    TStreamValue Value;
    int Line = 0;
};

struct TStreamObject {
    std::string Name;  // may be empty: "object TForm1"
    std::string ClassName;
    int Line = 0;
    std::vector<TStreamProperty> Properties;
    std::vector<TStreamObject> Children;
};

// Parses a whole stream holding one root object. Raises EReadError for
// malformed text, naming the object or property being read and the line.
TStreamObject ParseFormStream(std::string_view Text);

// The message of every error reading a form stream:
// "Error reading Form1.Widht on line 5: Property Widht does not exist".
std::string ReadErrorMessage(std::string_view Context, int Line, std::string_view Reason);
