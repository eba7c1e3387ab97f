// The chart's drawing sequence as calls: what DrawRadarChart asks of GDI+,
// in order and with every argument, where the pictures cannot tell (two
// smoothing modes or two fill rules that draw the same chart, the order the
// objects are made and released in). The pictures are judged in
// tests/chart; this judges the sequence.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "RadarChart.h"
#include "call_record.h"
#include "chart_calls.h"
#include "dib_canvas.h"

namespace {

using call_record::ChartCalls;
using call_record::Recording;
using ::testing::ElementsAreArray;

class DrawingSequence : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(gdiplus_.StartupStatus(), Gdiplus::Ok); }

    // Draws the chart on the canvas, recording; the canvas reads "dc holding bitmap".
    void Draw(Recording& record) {
        record.Name(canvas_.Dc(), "dc");
        record.Name(canvas_.Bitmap(), "bitmap");
        DrawRadarChart(canvas_.Dc());
    }

    testing_support::Started gdiplus_;
    testing_support::Canvas canvas_{600, 600};
};

TEST_F(DrawingSequence, IsEveryCallOfTheChartInOrder) {
    Recording record;
    Draw(record);
    EXPECT_THAT(record.Calls(), ElementsAreArray(ChartCalls("dc holding bitmap")));
}

// No status is read: whatever the calls answer, the sequence is the same,
// and nothing else is asked (a GetLastStatus() that led anywhere would
// change it).
TEST_F(DrawingSequence, IsTheSameWhateverTheCallsAnswer) {
    for (const Gdiplus::Status status : {Gdiplus::GenericError, Gdiplus::InvalidParameter,
                                         Gdiplus::OutOfMemory, Gdiplus::Win32Error}) {
        SCOPED_TRACE("every call answers status " + std::to_string(status));
        Recording record;
        record.AnswerGdiplusCallsWith(status);
        Draw(record);
        EXPECT_THAT(record.Calls(), ElementsAreArray(ChartCalls("dc holding bitmap")));
    }
}

// A call that fails (as GDI+ calls fail: with a status, having made
// nothing) stops nothing: every later call is still made, with null for what
// the failed call would have made, and the block releases, in reverse, what
// it holds, null included, as the wrapper classes do.
TEST_F(DrawingSequence, GoesOnWithNullForWhatAFailedCallWouldHaveMade) {
    const std::vector<std::string> sequence = ChartCalls("dc holding bitmap");
    for (const Gdiplus::Status status : {Gdiplus::OutOfMemory, Gdiplus::Win32Error}) {
        for (size_t at = 0; at < sequence.size(); ++at) {
            SCOPED_TRACE("call " + std::to_string(at) + " answers " + std::to_string(status) +
                         ": " + sequence[at]);
            std::vector<std::string> expected = sequence;
            const size_t arrow = expected[at].find(" -> ");
            if (arrow != std::string::npos) {
                const std::regex made("\\b" + expected[at].substr(arrow + 4) + "\\b");
                expected[at].erase(arrow);
                for (size_t i = at + 1; i < expected.size(); ++i)
                    expected[i] = std::regex_replace(expected[i], made, "null");
            }

            Recording record;
            record.FailGdiplusCallAt(at, status);
            Draw(record);
            EXPECT_THAT(record.Calls(), ElementsAreArray(expected));
        }
    }
}

}  // namespace
