/*
 * Turns the text of a form into a tree of objects, properties and values by recursive descent with
 * one token of lookahead. TParser asks TLexer for a token when it first looks at one, and Advance
 * merely drops it. The lexer knows the line but not what is being read, so it throws TLexError,
 * which Token turns into an EReadError naming context_. The parser must therefore set context_
 * before it looks at the next token.
 */
#include "vcl/FormStream.h"

#include <cstdio>

namespace {

// Deeper nesting than any real form has; the limit keeps hostile input from
// exhausting the stack.
constexpr int kMaxNesting = 32;

bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentPart(char c) {
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
// Expects a character that IsHexDigit accepts. Lower-case letters follow upper-case ones in ASCII,
// so comparing with 'a' tells them apart: 'F' is 5 + 10 = 15.
int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    return (c >= 'a' ? c - 'a' : c - 'A') + 10;
}

// Printable characters are shown in quotes, others by their byte value. The cast keeps bytes above
// 127 positive where char is signed: byte E9 hex becomes #233.
std::string Describe(char c) {
    if (c > ' ' && c < 127) return std::string("'") + c + "'";
    char code[8];
    std::snprintf(code, sizeof code, "#%d", static_cast<unsigned char>(c));
    return code;
}

struct TToken {
    enum class TKind { End, Identifier, Integer, String, Symbol };
    TKind Kind = TKind::End;
    std::string Text;  // identifier, decoded string, or the symbol character
    int64_t Integer = 0;
    int Line = 1;
};

// Splits the stream into tokens. Errors are raised by the parser, which knows
// what is being read; the lexer hands it the reason through TLexError.
struct TLexError {
    std::string Reason;
    int Line;
};

// Holds a view and not a copy, so the text must outlive the lexer. Each Read method expects to
// stand on the first character of its item and leaves pos_ just behind the last.
class TLexer {
public:
    explicit TLexer(std::string_view text) : text_(text) {}

    TToken Next() {
        SkipSpace();
        TToken token;
        token.Line = line_;
        // A default token has kind End, so asking again at the end of the text gives End again.
        if (AtEnd()) return token;
        const char c = Peek();
        if (IsIdentStart(c)) {
            token.Kind = TToken::TKind::Identifier;
            token.Text = ReadIdentifier();
        } else if (IsDigit(c) || c == '$' ||
                   ((c == '-' || c == '+') && (IsDigit(PeekAt(1)) || PeekAt(1) == '$'))) {
            token.Kind = TToken::TKind::Integer;
            token.Integer = ReadInteger();
        } else if (c == '\'' || c == '#') {
            token.Kind = TToken::TKind::String;
            token.Text = ReadStringParts();
        } else if (c > ' ' && c < 127) {
            token.Kind = TToken::TKind::Symbol;
            token.Text = std::string(1, c);
            ++pos_;
        } else {
            throw TLexError{"Invalid character " + Describe(c), line_};
        }
        return token;
    }

private:
    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return PeekAt(0); }
    // Looking past the end gives a zero character, which none of the character tests accept. A
    // zero byte in the text looks the same, so loops ask AtEnd as well.
    char PeekAt(size_t offset) const {
        return pos_ + offset < text_.size() ? text_[pos_ + offset] : '\0';
    }

    void SkipSpace() {
        while (!AtEnd()) {
            const char c = Peek();
            // A carriage return counts as a line end only when no line feed follows, so CR LF adds
            // one line and not two.
            if (c == '\n' || (c == '\r' && PeekAt(1) != '\n')) {
                ++line_;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                return;
            }
            ++pos_;
        }
    }

    // Names may be dotted (Font.Name): a dot joins two identifiers.
    std::string ReadIdentifier() {
        const size_t start = pos_;
        // A dot without a name behind it is left for the next token: Font.1 yields the identifier
        // Font and then the symbol '.'.
        while (!AtEnd() && (IsIdentPart(Peek()) || (Peek() == '.' && IsIdentStart(PeekAt(1)))))
            ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }

    // Reads an optional sign, an optional $ for hexadecimal, and the digits: -$10 goes through -1
    // to -16. Hexadecimal is not wrapped to a negative number, so $FFFFFFFF is 4294967295.
    int64_t ReadInteger() {
        bool negative = false;
        if (Peek() == '-' || Peek() == '+') {
            negative = Peek() == '-';
            ++pos_;
        }
        const bool hex = Peek() == '$';
        if (hex) ++pos_;
        const int base = hex ? 16 : 10;
        // Accumulated as a negative number, which also holds INT64_MIN.
        int64_t value = 0;
        size_t digits = 0;
        while (!AtEnd() && (hex ? IsHexDigit(Peek()) : IsDigit(Peek()))) {
            const int digit = hex ? HexValue(Peek()) : Peek() - '0';
            // Tests before multiplying, since signed overflow is undefined. Division rounds toward
            // zero, which makes the limit exact: after -922337203685477580 a digit 8 gives
            // INT64_MIN and passes, while for 9 the limit is ...579 and the number is refused.
            if (value < (INT64_MIN + digit) / base) throw TLexError{"Number too large", line_};
            value = value * base - digit;
            ++pos_;
            ++digits;
        }
        if (digits == 0) throw TLexError{"Invalid number", line_};
        // Without this, 1.5 or 12abc would be split into a number and a stray token, and the error
        // would be harder to understand.
        if (IsIdentPart(Peek()) || Peek() == '.')
            throw TLexError{"Invalid number (only integers are supported)", line_};
        if (!negative) {
            // INT64_MIN has no positive counterpart, so 9223372036854775808 is valid only with a
            // minus sign.
            if (value == INT64_MIN) throw TLexError{"Number too large", line_};
            value = -value;
        }
        return value;
    }

    // 'quoted' runs with '' for a quote, and #nn character codes, written
    // next to each other: 'Line 1'#13#10'Line 2'.
    std::string ReadStringParts() {
        std::string result;
        while (!AtEnd() && (Peek() == '\'' || Peek() == '#')) {
            if (Peek() == '\'') {
                ++pos_;
                for (;;) {
                    // A quoted run may not cross a line end, so line_ needs no counting here.
                    if (AtEnd() || Peek() == '\n' || Peek() == '\r')
                        throw TLexError{"Unterminated string", line_};
                    const char c = text_[pos_++];
                    if (c != '\'') {
                        result += c;
                    } else if (Peek() == '\'') {
                        result += '\'';
                        ++pos_;
                    } else {
                        break;
                    }
                }
            } else {
                ++pos_;
                result += ReadCharacterCode();
            }
        }
        return result;
    }

    // Strings hold bytes, so a code names one byte: #0 to #255.
    char ReadCharacterCode() {
        const bool hex = Peek() == '$';
        if (hex) ++pos_;
        int value = 0;
        size_t digits = 0;
        while (!AtEnd() && (hex ? IsHexDigit(Peek()) : IsDigit(Peek()))) {
            value = value * (hex ? 16 : 10) + (hex ? HexValue(Peek()) : Peek() - '0');
            // Checked after each digit, so value cannot overflow however many digits follow. #$41
            // gives 4 * 16 + 1 = 65.
            if (value > 255) throw TLexError{"Character code out of range (#0..#255)", line_};
            ++pos_;
            ++digits;
        }
        if (digits == 0) throw TLexError{"Invalid character code", line_};
        return static_cast<char>(value);
    }

    std::string_view text_;
    size_t pos_ = 0;
    int line_ = 1;
};

// Each Parse method starts with its first token current and returns once its last token is
// dropped. Token returns a reference to token_, which the next token overwrites, so text needed
// later is copied before Advance.
class TParser {
public:
    explicit TParser(std::string_view text) : lexer_(text) {}

    TStreamObject ParseRoot() {
        if (!IsKeyword("object")) Fail("form stream", "'object' expected");
        TStreamObject root = ParseObject("", 1);
        // Anything after the root's "end", a second object included, is an error.
        if (Token().Kind != TToken::TKind::End) Fail("form stream", "End of stream expected");
        return root;
    }

private:
    using TKind = TToken::TKind;

    [[noreturn]] void Fail(std::string_view context, std::string_view reason) {
        Fail(context, Token().Line, reason);
    }
    [[noreturn]] void Fail(std::string_view context, int line, std::string_view reason) {
        throw EReadError(ReadErrorMessage(context, line, reason));
    }

    // The current token, read when first looked at: a lexing error is then
    // reported as an error of whatever is being read at that point.
    const TToken& Token() {
        if (!haveToken_) {
            try {
                token_ = lexer_.Next();
            } catch (const TLexError& error) {
                Fail(context_.empty() ? std::string_view("form stream") : context_, error.Line,
                     error.Reason);
            }
            haveToken_ = true;
        }
        return token_;
    }
    // Makes sure there is a token to drop, but does not read the one after it, so callers can
    // still change context_ before that happens.
    void Advance() {
        Token();
        haveToken_ = false;
    }

    bool IsKeyword(std::string_view keyword) {
        return Token().Kind == TKind::Identifier && SameText(Token().Text, keyword);
    }
    // An identifier that is not a keyword: a name of an object or a class.
    bool IsName() {
        return Token().Kind == TKind::Identifier && !IsKeyword("object") && !IsKeyword("end");
    }
    bool IsSymbol(char symbol) {
        return Token().Kind == TKind::Symbol && Token().Text[0] == symbol;
    }

    static std::string Join(std::string_view parent, std::string_view name) {
        if (parent.empty()) return std::string(name);
        return std::string(parent) + "." + std::string(name);
    }

    // At "object": object [Name:] ClassName property* object* end
    TStreamObject ParseObject(const std::string& parentContext, int depth) {
        TStreamObject object;
        object.Line = Token().Line;
        context_ = parentContext.empty() ? "form stream" : parentContext;
        // The root has depth 1, so 32 levels are accepted and the 33rd fails before it recurses
        // further.
        if (depth > kMaxNesting) Fail(context_, "Objects nested too deeply");
        Advance();
        if (!IsName()) Fail(context_, "Object name or class name expected");
        std::string first = Token().Text;
        Advance();
        // The first name is the object's own only if a colon follows; otherwise it was the class
        // name of an unnamed object.
        if (IsSymbol(':')) {
            object.Name = first;
            Advance();
            if (!IsName()) Fail(Join(parentContext, first), "Class name expected");
            object.ClassName = Token().Text;
            Advance();
        } else {
            object.ClassName = first;
        }
        const std::string self =
            Join(parentContext, object.Name.empty() ? object.ClassName : object.Name);

        // Properties first, then child objects, then "end".
        for (;;) {
            // Back from the last property's context, so that errors in the next token are charged
            // to the object.
            context_ = self;
            if (IsKeyword("end")) break;
            if (IsKeyword("object")) break;
            if (Token().Kind == TKind::End) Fail(self, "'end' expected");
            if (Token().Kind != TKind::Identifier) Fail(self, "Property name or 'end' expected");
            object.Properties.push_back(ParseProperty(self));
        }
        while (IsKeyword("object")) {
            object.Children.push_back(ParseObject(self, depth + 1));
            context_ = self;
        }
        // A property written after a child object ends up here, since the property loop is not
        // entered again.
        if (!IsKeyword("end")) Fail(self, "'end' expected");
        context_ = parentContext.empty() ? "form stream" : parentContext;
        Advance();
        return object;
    }

    // At a property name: Name = value
    TStreamProperty ParseProperty(const std::string& objectContext) {
        TStreamProperty property;
        property.Name = Token().Text;
        // The line of the name, even if the value starts further down; errors found later, when
        // the property is applied, report this line.
        property.Line = Token().Line;
        context_ = Join(objectContext, property.Name);
        Advance();
        if (!IsSymbol('=')) Fail(context_, "'=' expected");
        Advance();
        property.Value = ParseValue();
        return property;
    }

    TStreamValue ParseValue() {
        TStreamValue value;
        switch (Token().Kind) {
            case TKind::Integer:
                value.Kind = TStreamValue::TKind::Integer;
                value.Integer = Token().Integer;
                Advance();
                return value;
            case TKind::Identifier:
                value.Kind = TStreamValue::TKind::Identifier;
                value.Text = Token().Text;
                Advance();
                return value;
            case TKind::String:
                value.Kind = TStreamValue::TKind::String;
                value.Text = Token().Text;
                Advance();
                // Long strings are split over lines: 'part one' + 'part two'.
                while (IsSymbol('+')) {
                    Advance();
                    if (Token().Kind != TKind::String) Fail(context_, "String expected after '+'");
                    value.Text += Token().Text;
                    Advance();
                }
                return value;
            case TKind::Symbol:
                if (IsSymbol('[')) return ParseSet();
                Fail(context_, "Unsupported value " + Describe(Token().Text[0]));
            case TKind::End:
                break;
        }
        Fail(context_, "Value expected");
    }

    // At "[": [] or [ident, ident, ...]
    TStreamValue ParseSet() {
        TStreamValue value;
        value.Kind = TStreamValue::TKind::Set;
        Advance();
        if (IsSymbol(']')) {
            Advance();
            return value;
        }
        // Each pass needs an element first, so a trailing comma as in [A,] fails with "Set element
        // expected".
        for (;;) {
            if (Token().Kind != TKind::Identifier) Fail(context_, "Set element expected");
            value.Elements.push_back(Token().Text);
            Advance();
            if (IsSymbol(']')) break;
            if (!IsSymbol(',')) Fail(context_, "',' or ']' expected");
            Advance();
        }
        Advance();
        return value;
    }

    TLexer lexer_;
    TToken token_;
    bool haveToken_ = false;
    // Dotted path of what is being read, such as Form1.Font.Name; empty until the first object
    // starts.
    std::string context_;
};

}  // namespace

std::string ReadErrorMessage(std::string_view Context, int Line, std::string_view Reason) {
    std::string message = "Error reading ";
    message += Context;
    message += " on line ";
    message += std::to_string(Line);
    message += ": ";
    message += Reason;
    return message;
}

// Throws EReadError at the first mistake; no partial tree is returned. Empty text is a mistake
// too, as it lacks "object".
TStreamObject ParseFormStream(std::string_view Text) {
    return TParser(Text).ParseRoot();
}
