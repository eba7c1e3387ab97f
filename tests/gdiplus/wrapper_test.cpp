// The wrapper classes: each owns its handle, cannot be copied, and keeps the
// status of its last failed call until GetLastStatus reads (and clears) it.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <type_traits>

#include "dib_canvas.h"

using namespace Gdiplus;
using testing_support::Canvas;
using testing_support::Started;

namespace {

// Checks the C++ wrapper classes over the flat calls. Copying is ruled out at compile time, as two
// copies would delete the same handle. The tests then follow the stored status through failures,
// successes and reads, and through objects that exist before start-up or after shut-down. Wrappers
// made with new must be deleted while the library runs.
static_assert(!std::is_copy_constructible<Graphics>::value, "Graphics owns its handle");
static_assert(!std::is_copy_assignable<Graphics>::value, "Graphics owns its handle");
static_assert(!std::is_copy_constructible<Pen>::value, "Pen owns its handle");
static_assert(!std::is_copy_assignable<Pen>::value, "Pen owns its handle");
static_assert(!std::is_copy_constructible<SolidBrush>::value, "SolidBrush owns its handle");
// Checked on the base class: while Brush cannot be assigned, a derived brush gets no implicit
// assignment either.
static_assert(!std::is_copy_assignable<Brush>::value, "Brush owns its handle");

TEST(GetLastStatus, KeepsTheLastFailureUntilRead) {
    Started started;
    Canvas canvas(32, 32);
    // The cast makes the second argument plainly a device handle; null means none.
    Graphics g(canvas.Dc(), static_cast<HANDLE>(NULL));
    EXPECT_EQ(g.GetLastStatus(), Ok);
    EXPECT_EQ(g.SetSmoothingMode(SmoothingModeInvalid), InvalidParameter);
    // A later success does not overwrite the failure...
    EXPECT_EQ(g.SetSmoothingMode(SmoothingModeAntiAlias), Ok);
    EXPECT_EQ(g.GetLastStatus(), InvalidParameter);
    // ...and reading it clears it.
    EXPECT_EQ(g.GetLastStatus(), Ok);
    // The latest of two failures is the one kept.
    Pen pen{Color(0xFFFFFFFF), 1.0f};
    EXPECT_EQ(g.DrawPolygon(&pen, nullptr, 3), InvalidParameter);
    const Point one[] = {{1, 1}};
    EXPECT_EQ(g.DrawPolygon(&pen, one, 1), InvalidParameter);
    // A null wrapper pointer must give a status, not be followed to its native handle.
    EXPECT_EQ(g.DrawLine(nullptr, 0, 0, 5, 5), InvalidParameter);
    EXPECT_EQ(g.GetLastStatus(), InvalidParameter);
    // One read clears the record, however many calls failed before it.
    EXPECT_EQ(g.GetLastStatus(), Ok);
}

TEST(GetLastStatus, PenAndBrushRecordTheirOwn) {
    Started started;
    // A constructor has no return value, so the refusal can only be learnt from the stored status.
    Pen pen{Color(0xFFFFFFFF), -2.0f};  // refused at creation
    EXPECT_EQ(pen.GetLastStatus(), InvalidParameter);
    // Ok here means only that the failure has been read; the pen is still unusable.
    EXPECT_EQ(pen.GetLastStatus(), Ok);
    // With no native pen behind it, every call fails.
    EXPECT_EQ(pen.SetWidth(3.0f), InvalidParameter);
    EXPECT_EQ(pen.GetLastStatus(), InvalidParameter);

    Pen good{Color(0xFF102030), 2.5f};
    EXPECT_EQ(good.GetLastStatus(), Ok);
    // 2.5 is exact in binary, so comparing floats for equality is sound.
    EXPECT_EQ(good.GetWidth(), 2.5f);
    Color colour;
    EXPECT_EQ(good.GetColor(&colour), Ok);
    EXPECT_EQ(colour.GetValue(), 0xFF102030u);
    EXPECT_EQ(good.GetColor(nullptr), InvalidParameter);
    EXPECT_EQ(good.GetLastStatus(), InvalidParameter);
    EXPECT_EQ(good.SetWidth(-1.0f), InvalidParameter);
    EXPECT_EQ(good.GetWidth(), 2.5f);
    // Comes from SetWidth, since the read above cleared the earlier failure; the successful
    // GetWidth between did not disturb it.
    EXPECT_EQ(good.GetLastStatus(), InvalidParameter);
    EXPECT_EQ(good.SetColor(Color(0xFFFFFFFF)), Ok);
    EXPECT_EQ(good.GetLastStatus(), Ok);

    SolidBrush brush{Color(0x32FFFF00)};
    EXPECT_EQ(brush.GetLastStatus(), Ok);
    EXPECT_EQ(brush.GetColor(&colour), Ok);
    // The colour comes back as given, not multiplied by its alpha of 0x32.
    EXPECT_EQ(colour.GetValue(), 0x32FFFF00u);
    EXPECT_EQ(brush.SetColor(Color(0xFF0000FF)), Ok);
    EXPECT_EQ(brush.GetColor(&colour), Ok);
    EXPECT_EQ(colour.GetValue(), 0xFF0000FFu);
    EXPECT_EQ(brush.GetColor(nullptr), InvalidParameter);
    EXPECT_EQ(brush.GetLastStatus(), InvalidParameter);
}

TEST(GetLastStatus, ObjectsMadeBeforeStartupRecordNotInitialised) {
    Canvas canvas(16, 16);
    {
        // The inner block destroys the three objects before the canvas is checked.
        Graphics g(canvas.Dc(), static_cast<HANDLE>(NULL));
        Pen pen{Color(0xFFFFFFFF), 1.0f};
        SolidBrush brush{Color(0xFFFFFFFF)};
        EXPECT_EQ(g.GetLastStatus(), GdiplusNotInitialized);
        EXPECT_EQ(pen.GetLastStatus(), GdiplusNotInitialized);
        EXPECT_EQ(brush.GetLastStatus(), GdiplusNotInitialized);
        EXPECT_EQ(g.DrawLine(&pen, 0, 0, 15, 15), GdiplusNotInitialized);
    }  // their destructors call the Delete functions: refused, harmlessly
    EXPECT_TRUE(canvas.AllEqual(0));
}

TEST(GetLastStatus, ObjectsOutlivingShutdownFailQuietly) {
    Canvas canvas(16, 16);
    // Held by pointer so that the library can be shut down before the wrappers are destroyed at
    // the end of the test.
    auto started = std::make_unique<Started>();
    Graphics g(canvas.Dc(), static_cast<HANDLE>(NULL));
    Pen pen{Color(0xFFFFFFFF), 1.0f};
    started.reset();
    EXPECT_EQ(g.DrawLine(&pen, 0, 0, 15, 15), GdiplusNotInitialized);
    EXPECT_EQ(g.GetLastStatus(), GdiplusNotInitialized);
    EXPECT_TRUE(canvas.AllEqual(0));
}

TEST(GdiplusBase, WrappersComeFromGdiplusMemory) {
    Started started;
    Canvas canvas(16, 16);
    Pen* pen = new Pen(Color(0xFFFFFFFF), 2.0f);
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->GetLastStatus(), Ok);
    Graphics* g = Graphics::FromHDC(canvas.Dc());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetLastStatus(), Ok);
    EXPECT_EQ(g->DrawLine(pen, 0, 8, 15, 8), Ok);
    // Both are deleted before the library shuts down at the end of the test, as their memory comes
    // from it.
    delete g;
    delete pen;
    // The line is in the canvas's bitmap, so it outlives the graphics that drew it.
    EXPECT_EQ(canvas.Green(8, 8), 255);
}

}  // namespace
