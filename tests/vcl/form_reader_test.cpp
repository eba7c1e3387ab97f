// Reading a parsed stream into a component through its property table:
// values converted and range-checked, events bound to published methods by
// name, and every refusal naming the property and its line.
#include "vcl/FormReader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using TCountEvent = TClosure<TObject*, int&>;

// Returns false and leaves value alone for an unknown name, which the reader reports as an unknown
// identifier. Both results, 1 and 9, lie within the -5 to 9 that Table() allows for Level.
bool IdentToLevel(std::string_view ident, int64_t& value) {
    if (SameText(ident, "lvLow"))
        value = 1;
    else if (SameText(ident, "lvHigh"))
        value = 9;
    else
        return false;
    return true;
}

// A component with a property of every kind the reader knows.
class TSample : public TObject {
public:
    static const TClassInfo& ClassInfo() {
        // The two methods differ in their parameters, so that a stream can name one that exists
        // but does not fit the event.
        static const TClassInfo info("TSample", {{"SampleCount", &TSample::SampleCount},
                                                 {"SampleClick", &TSample::SampleClick}});
        return info;
    }

    void SampleCount(TObject* Sender, int& Count) {
        Count += 10;
        countSender = Sender;
    }
    void SampleClick(TObject* /*Sender*/) { ++clicks; }

    // The setters capture this, so the table must not be used after the sample is gone. Width is
    // given no identifier function and so refuses names, while Level takes them through
    // IdentToLevel. The order of the Style names fixes their bits: stOne is bit 0, stTwo bit 1 and
    // stThree bit 2.
    TPropertyTable Table() {
        TPropertyTable table;
        table.Integer("Width", 0, 100, [this](int64_t v) { width = v; })
            .Integer(
                "Level", -5, 9, [this](int64_t v) { level = v; }, IdentToLevel)
            .String("Caption", [this](const std::string& s) { caption = s; })
            .Boolean("Enabled", [this](bool b) { enabled = b; })
            .Set("Style", {"stOne", "stTwo", "stThree"}, [this](uint32_t bits) { style = bits; })
            .Event<TCountEvent>("OnCount", [this](const TCountEvent& e) { onCount = e; })
            .Event<TNotifyEvent>("OnClick", [this](const TNotifyEvent& e) { onClick = e; });
        return table;
    }

    std::string Read(const std::string& body) {
        const TStreamObject object = ParseFormStream("object Sample1: TSample\n" + body + "end\n");
        return ReadComponent(object, ClassInfo(), this, Table());
    }

    // The starting values let a test tell an untouched field from one that was set: -1 is outside
    // the range of Width, and 0xFFFF has bits that no Style element stands for.
    int64_t width = -1;
    int64_t level = 0;
    std::string caption = "unset";
    bool enabled = false;
    uint32_t style = 0xFFFF;
    TCountEvent onCount;
    TNotifyEvent onClick;
    TObject* countSender = nullptr;
    int clicks = 0;
};

TEST(FormReader, AppliesEveryKindOfValue) {
    TSample sample;
    // Width is given its upper bound, which is still accepted. #33 is the character with code 33,
    // an exclamation mark, joined to the quoted text before it.
    EXPECT_EQ(sample.Read("  Width = 100\n  Level = lvHigh\n  Caption = 'Hi'#33\n"
                          "  Enabled = True\n  Style = [stThree, stOne]\n"),
              "Sample1");
    EXPECT_EQ(sample.width, 100);
    EXPECT_EQ(sample.level, 9);
    EXPECT_EQ(sample.caption, "Hi!");
    EXPECT_TRUE(sample.enabled);
    // The order in the stream does not matter: stThree sets bit 2 and stOne bit 0, which gives
    // binary 101.
    EXPECT_EQ(sample.style, 0b101u);
}

TEST(FormReader, NamesAreMatchedWithoutRegardToCase) {
    TSample sample;
    // Property names, identifiers, True, set elements and method names are all spelt in another
    // case than the one they were registered with.
    sample.Read(
        "  WIDTH = 7\n  level = LVLOW\n  enabled = TRUE\n  style = [STTWO]\n"
        "  oncount = samplecount\n");
    EXPECT_EQ(sample.width, 7);
    EXPECT_EQ(sample.level, 1);
    EXPECT_TRUE(sample.enabled);
    EXPECT_EQ(sample.style, 0b010u);
    EXPECT_TRUE(sample.onCount);
}

TEST(FormReader, LaterValueOfAPropertyWins) {
    TSample sample;
    sample.Read("  Width = 1\n  Width = 2\n");
    EXPECT_EQ(sample.width, 2);
}

TEST(FormReader, EmptySetClearsEveryElement) {
    TSample sample;
    sample.Read("  Style = []\n");
    // The field starts as 0xFFFF, so zero shows that the setter was called for the empty set, not
    // skipped.
    EXPECT_EQ(sample.style, 0u);
}

TEST(FormReader, EventsCallTheNamedMethodOfTheObjectRead) {
    TSample sample;
    sample.Read("  OnCount = SampleCount\n  OnClick = SampleClick\n");
    // Calling an empty closure would not be a sound test step, so the test stops here if either
    // event was left unbound.
    ASSERT_TRUE(sample.onCount);
    ASSERT_TRUE(sample.onClick);
    // The closure is bound to the instance handed to ReadComponent, which Read gives as this.
    EXPECT_EQ(sample.onCount.Object(), &sample);

    int count = 1;
    TObject sender;
    sample.onCount(&sender, count);
    // SampleCount adds 10 to the caller's variable through the reference, so 1 becomes 11.
    EXPECT_EQ(count, 11);
    EXPECT_EQ(sample.countSender, &sender);
    sample.onClick(&sample);
    EXPECT_EQ(sample.clicks, 1);
}

TEST(FormReader, PropertiesNotInTheStreamKeepTheirValues) {
    TSample sample;
    sample.Read("  Width = 3\n");
    EXPECT_EQ(sample.caption, "unset");
    EXPECT_FALSE(sample.onCount);
}

struct Refusal {
    const char* Label;
    const char* Body;  // the lines between "object Sample1: TSample" and "end"
    // Compared in full with the error's message, so a change of wording in the reader must be made
    // here too.
    const char* Message;
};

const Refusal kRefusals[] = {
    {"UnknownProperty", "  Width = 1\n  Widht = 5\n",
     "Error reading Sample1.Widht on line 3: Property Widht does not exist"},
    {"UnknownDottedProperty", "  Font.Size = 8\n",
     "Error reading Sample1.Font.Size on line 2: Property Font.Size does not exist"},
    {"IntegerGivenString", "  Width = '10'\n",
     "Error reading Sample1.Width on line 2: Integer expected, found a string"},
    {"IntegerGivenIdentifierWithoutIdents", "  Width = lvHigh\n",
     "Error reading Sample1.Width on line 2: Integer expected, found an identifier"},
    {"IntegerGivenSet", "  Level = [lvLow]\n",
     "Error reading Sample1.Level on line 2: Integer expected, found a set"},
    {"IntegerAboveRange", "  Width = 101\n",
     "Error reading Sample1.Width on line 2: Value 101 out of range (0..100)"},
    {"IntegerBelowRange", "  Width = -1\n",
     "Error reading Sample1.Width on line 2: Value -1 out of range (0..100)"},
    {"HugeInteger", "  Width = 9223372036854775807\n",
     "Error reading Sample1.Width on line 2: Value 9223372036854775807 out of range (0..100)"},
    {"UnknownIdentifier", "  Level = lvMedium\n",
     "Error reading Sample1.Level on line 2: Unknown identifier lvMedium"},
    {"StringGivenIdentifier", "  Caption = Hello\n",
     "Error reading Sample1.Caption on line 2: String expected, found an identifier"},
    {"StringGivenInteger", "  Caption = 5\n",
     "Error reading Sample1.Caption on line 2: String expected, found an integer"},
    {"BooleanGivenInteger", "  Enabled = 1\n",
     "Error reading Sample1.Enabled on line 2: True or False expected, found an integer"},
    {"BooleanGivenOtherIdentifier", "  Enabled = Yes\n",
     "Error reading Sample1.Enabled on line 2: True or False expected, found Yes"},
    {"SetGivenIdentifier", "  Style = stOne\n",
     "Error reading Sample1.Style on line 2: Set expected, found an identifier"},
    {"UnknownSetElement", "  Style = [stOne, stFour]\n",
     "Error reading Sample1.Style on line 2: Unknown set element stFour"},
    {"UnknownHandler", "  OnCount = SampleCoutn\n",
     "Error reading Sample1.OnCount on line 2: Method SampleCoutn does not exist in TSample"},
    {"HandlerOfAnotherShape", "  OnCount = SampleClick\n",
     "Error reading Sample1.OnCount on line 2: Method SampleClick has the wrong parameters for "
     "OnCount"},
    {"HandlerGivenString", "  OnClick = 'SampleClick'\n",
     "Error reading Sample1.OnClick on line 2: Method name expected, found a string"},
    {"ChildObject", "  Width = 1\n  object Button1: TButton\n  end\n",
     "Error reading Sample1.Button1 on line 3: Class TButton not found"},
};

void PrintTo(const Refusal& refusal, std::ostream* os) {
    *os << refusal.Label;
}

class RefusesProperty : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusesProperty, NamingPropertyAndLine) {
    TSample sample;
    try {
        // Read throws at the refused property. If it returns, FAIL ends the test with a failure;
        // without that line a value wrongly accepted would pass unnoticed.
        sample.Read(GetParam().Body);
        FAIL() << "read without an error";
    } catch (const EReadError& error) {
        EXPECT_EQ(error.Message(), GetParam().Message);
    }
}

INSTANTIATE_TEST_SUITE_P(FormReader, RefusesProperty, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST(FormReader, RefusesAnObjectOfAnotherClass) {
    TSample sample;
    // Written out by hand because Read puts a TSample header before its body, and here the class
    // in the header has to differ.
    const TStreamObject object = ParseFormStream("object Form1: TForm1\n  Width = 1\nend");
    try {
        ReadComponent(object, TSample::ClassInfo(), &sample, sample.Table());
        FAIL() << "read without an error";
    } catch (const EReadError& error) {
        EXPECT_EQ(error.Message(),
                  "Error reading Form1 on line 1: Class TForm1 found where TSample was expected");
    }
    // Width = 1 would be a valid value for this table, so the untouched -1 shows that the class is
    // checked before any property is applied.
    EXPECT_EQ(sample.width, -1) << "nothing is applied from an object of another class";
}

TEST(FormReader, SetterErrorsAreReportedAtTheProperty) {
    TPropertyTable table;
    // The setter throws a plain Exception, which knows nothing of the stream; the reader turns it
    // into an EReadError, putting the property and line in front of the setter's own text.
    table.String("Caption", [](const std::string&) { throw Exception("Caption is read-only"); });
    TObject instance;
    // No methods are registered, as this table has no events to bind.
    const TClassInfo info("TSample", {});
    try {
        ReadComponent(ParseFormStream("object S: TSample\n\n  Caption = 'x'\nend"), info, &instance,
                      table);
        FAIL() << "read without an error";
    } catch (const EReadError& error) {
        EXPECT_EQ(error.Message(), "Error reading S.Caption on line 3: Caption is read-only");
    }
}

TEST(FormReader, SetPropertiesHoldAtMost32Elements) {
    TPropertyTable table;
    // The setter receives the elements as bits of a uint32_t, so a 33rd would have no bit. The
    // refusal comes from Set itself, while the table is being built and before any stream is read.
    EXPECT_THROW(table.Set("Many", std::vector<std::string>(33, "x"), [](uint32_t) {}),
                 EInvalidOperation);
}

}  // namespace
