// The chart's drawing sequence as calls: what DrawRadarChart asks of GDI+,
// in order and with every argument, where the pictures cannot tell (two
// smoothing modes or two fill rules that draw the same chart, the order the
// objects are made and released in). The pictures are judged in
// tests/chart; this judges the sequence.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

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

// Left by an error at any call before the releases, the block still releases
// what it has made, brush, pen, surface, and nothing more is drawn. (The
// releases run in destructors, which may not throw.)
TEST_F(DrawingSequence, ReleasesWhatItMadeInReverseWhenAnyCallThrows) {
    const std::vector<std::string> sequence = ChartCalls("dc holding bitmap");
    const auto madeBefore = [&](size_t index, const std::string& made) {
        for (size_t i = 0; i < index; ++i)
            if (sequence[i].find("-> " + made) != std::string::npos) return true;
        return false;
    };
    const size_t releases = 3;
    for (size_t at = 0; at + releases < sequence.size(); ++at) {
        SCOPED_TRACE("throwing from call " + std::to_string(at) + ": " + sequence[at]);
        std::vector<std::string> expected(sequence.begin(), sequence.begin() + long(at) + 1);
        // A call that throws has made nothing.
        expected.back() = expected.back().substr(0, expected.back().find(" -> "));
        if (madeBefore(at, "fill1")) expected.push_back("GdipDeleteBrush(fill1)");
        // The brush's base class is whole before its handle is asked for, and
        // goes with none.
        if (sequence[at].find("-> fill1") != std::string::npos)
            expected.push_back("GdipDeleteBrush(null)");
        if (madeBefore(at, "pen1")) expected.push_back("GdipDeletePen(pen1)");
        if (madeBefore(at, "graphics1")) expected.push_back("GdipDeleteGraphics(graphics1)");

        Recording record;
        record.ThrowAt(at, [] { throw std::runtime_error("the call failed"); });
        EXPECT_THROW(Draw(record), std::runtime_error);
        EXPECT_THAT(record.Calls(), ElementsAreArray(expected));
    }
}

}  // namespace
