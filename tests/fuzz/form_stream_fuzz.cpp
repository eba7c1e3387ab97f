// libFuzzer target for the form-stream reader: any input must either parse
// and read, or raise EReadError with a message that names what was being read
// and a line of the input. Anything else (a crash, another exception, a
// sanitizer report, a line that is not in the input) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vcl/FormReader.h"
#include "vcl/FormStream.h"

namespace {

using TCountEvent = TClosure<TObject*, int&>;

class TTarget : public TObject {
public:
    void Count(TObject*, int& count) { ++count; }
    void Click(TObject*) {}
};

bool IdentToSample(std::string_view ident, int64_t& value) {
    if (!SameText(ident, "clBtnFace")) return false;
    value = -16777201;
    return true;
}

// A property of every kind, with ranges like the form's.
TPropertyTable SampleTable() {
    TPropertyTable table;
    table.Integer("Left", -32768, 32767, [](int64_t) {})
        .Integer(
            "Color", -16777216, 0xFFFFFF, [](int64_t) {}, IdentToSample)
        .String("Caption", [](const std::string&) {})
        .Boolean("OldCreateOrder", [](bool) {})
        .Set("Font.Style", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}, [](uint32_t) {})
        .Event<TCountEvent>("OnCount", [](const TCountEvent&) {})
        .Event<TNotifyEvent>("OnClick", [](const TNotifyEvent&) {});
    return table;
}

int LinesIn(std::string_view text) {
    int lines = 1;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++lines;
    return lines;
}

[[noreturn]] void Finding(const char* what, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", what, message.c_str());
    std::abort();
}

void CheckMessage(const std::string& message, std::string_view text) {
    const std::string prefix = "Error reading ";
    const size_t at = message.find(" on line ");
    if (message.compare(0, prefix.size(), prefix) != 0 || at == std::string::npos ||
        at == prefix.size())
        Finding("message without context", message);
    const int line = std::atoi(message.c_str() + at + 9);
    if (line < 1 || line > LinesIn(text)) Finding("line not in the input", message);
    if (message.find(": ", at) == std::string::npos) Finding("message without reason", message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static const TPropertyTable table = SampleTable();
    static const TClassInfo info("TTarget",
                                 {{"Count", &TTarget::Count}, {"Click", &TTarget::Click}});
    TTarget target;
    try {
        const TStreamObject object = ParseFormStream(text);
        table.Read(object, object.Name, info, &target);
        ReadComponent(object, info, &target, table);
    } catch (const EReadError& error) {
        CheckMessage(error.Message(), text);
    }
    return 0;
}
