// GDI handles and object lifetimes, no X server needed: an object selected into
// a DC outlives DeleteObject, and a handle once dead never names anything
// again, however many objects are made after it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "dib_canvas.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr DWORD kUntouched = 0xDEADBEEF;  // last error before a call that should not set it

using testing_support::Canvas;

// The surfaces drawn on: 4 x 4, cleared to black.
constexpr int kSide = 4;

// ---- DeleteObject on selected objects ---------------------------------------------------------

enum class Holder { MemoryDc, ScreenDc };
enum class BeforeDelete { Nothing, Deselect, EndTheDc };

struct SelectedCase {
    const char* Label;
    DWORD Type;  // OBJ_BRUSH or OBJ_BITMAP
    Holder Into;
    BeforeDelete Then;
    bool DeleteSucceeds;
};

void PrintTo(const SelectedCase& c, std::ostream* os) {
    *os << c.Label;
}

HGDIOBJ Make(DWORD type) {
    if (type == OBJ_BRUSH) return CreateSolidBrush(kRed);
    void* bits = nullptr;
    return testing_support::CreateDib32(kSide, kSide, true, &bits);
}

class DeletingSelected : public testing::TestWithParam<SelectedCase> {};

// While a DC holds an object, DeleteObject refuses it and the object stays
// usable; once no DC holds it (put back, or the DC gone), it is deleted and
// its handle names nothing.
TEST_P(DeletingSelected, FailsWhileADcHoldsTheObject) {
    const SelectedCase& c = GetParam();
    HGDIOBJ object = Make(c.Type);
    ASSERT_NE(object, nullptr);
    HDC dc = c.Into == Holder::MemoryDc ? CreateCompatibleDC(nullptr) : GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    HGDIOBJ old = SelectObject(dc, object);
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(GetCurrentObject(dc, c.Type), object);

    if (c.Then == BeforeDelete::Deselect) {
        EXPECT_EQ(SelectObject(dc, old), object);
    }
    const bool dcEnded = c.Then == BeforeDelete::EndTheDc;
    if (dcEnded) {
        EXPECT_TRUE(c.Into == Holder::MemoryDc ? DeleteDC(dc) : ReleaseDC(nullptr, dc));
    }

    EXPECT_EQ(DeleteObject(object) != FALSE, c.DeleteSucceeds);
    if (c.DeleteSucceeds) {
        EXPECT_EQ(GetObjectType(object), 0u);
        EXPECT_FALSE(DeleteObject(object));
    } else {
        // Alive, still selected, and still draws.
        EXPECT_EQ(GetObjectType(object), c.Type);
        EXPECT_EQ(GetCurrentObject(dc, c.Type), object);
        if (c.Type == OBJ_BRUSH) {
            Canvas surface(kSide, kSide);
            const RECT all{0, 0, kSide, kSide};
            EXPECT_EQ(FillRect(surface.Dc(), &all, static_cast<HBRUSH>(object)), 1);
            EXPECT_TRUE(surface.AllEqual(0xFF0000));
        } else {
            BITMAP bm{};
            EXPECT_EQ(GetObject(object, sizeof bm, &bm), int(sizeof bm));
            EXPECT_EQ(bm.bmWidth, 4);
        }
        SelectObject(dc, old);
        EXPECT_TRUE(DeleteObject(object));
    }
    if (!dcEnded) {
        if (c.Into == Holder::MemoryDc)
            DeleteDC(dc);
        else
            ReleaseDC(nullptr, dc);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Objects, DeletingSelected,
    testing::Values(
        SelectedCase{"BrushSelected", OBJ_BRUSH, Holder::MemoryDc, BeforeDelete::Nothing, false},
        SelectedCase{"BrushDeselected", OBJ_BRUSH, Holder::MemoryDc, BeforeDelete::Deselect, true},
        SelectedCase{"BrushAfterDeleteDC", OBJ_BRUSH, Holder::MemoryDc, BeforeDelete::EndTheDc,
                     true},
        SelectedCase{"BrushInScreenDc", OBJ_BRUSH, Holder::ScreenDc, BeforeDelete::Nothing, false},
        SelectedCase{"BrushAfterReleaseDC", OBJ_BRUSH, Holder::ScreenDc, BeforeDelete::EndTheDc,
                     true},
        SelectedCase{"BitmapSelected", OBJ_BITMAP, Holder::MemoryDc, BeforeDelete::Nothing, false},
        SelectedCase{"BitmapDeselected", OBJ_BITMAP, Holder::MemoryDc, BeforeDelete::Deselect,
                     true},
        SelectedCase{"BitmapAfterDeleteDC", OBJ_BITMAP, Holder::MemoryDc, BeforeDelete::EndTheDc,
                     true}),
    [](const testing::TestParamInfo<SelectedCase>& info) { return std::string(info.param.Label); });

// A brush may be in several DCs at once: it is deletable only when the last lets it go.
TEST(DeletingSelected, ABrushInTwoDcsWaitsForBoth) {
    HBRUSH brush = CreateSolidBrush(kRed);
    HDC first = CreateCompatibleDC(nullptr), second = CreateCompatibleDC(nullptr);
    SelectObject(first, brush);
    SelectObject(second, brush);
    // Selected twice into the same DC, it is still held once there.
    SelectObject(first, brush);
    DeleteDC(first);
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
    DeleteDC(second);
    EXPECT_TRUE(DeleteObject(brush));
}

// A bitmap goes into one DC at a time, and again into another once its DC is gone.
TEST(DeletingSelected, ABitmapIsFreeAgainWhenItsDcIsDeleted) {
    HGDIOBJ bitmap = Make(OBJ_BITMAP);
    HDC first = CreateCompatibleDC(nullptr), second = CreateCompatibleDC(nullptr);
    ASSERT_NE(SelectObject(first, bitmap), nullptr);
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    DeleteDC(first);
    HGDIOBJ old = SelectObject(second, bitmap);
    EXPECT_NE(old, nullptr);
    SelectObject(second, old);
    DeleteDC(second);
    EXPECT_TRUE(DeleteObject(bitmap));
}

// ---- Dead handles -----------------------------------------------------------------------------

struct Kind {
    const char* Label;
    DWORD Type;
    std::function<HGDIOBJ()> Create;
    std::function<void(HGDIOBJ)> Destroy;
};

void PrintTo(const Kind& k, std::ostream* os) {
    *os << k.Label;
}

std::vector<Kind> Kinds() {
    auto deleteObject = [](HGDIOBJ h) { DeleteObject(h); };
    return {
        {"SolidBrush", OBJ_BRUSH, [] { return HGDIOBJ(CreateSolidBrush(kRed)); }, deleteObject},
        {"DibSection", OBJ_BITMAP, [] { return Make(OBJ_BITMAP); }, deleteObject},
        {"CompatibleBitmap", OBJ_BITMAP,
         [] {
             HDC screen = GetDC(nullptr);
             HGDIOBJ bitmap = CreateCompatibleBitmap(screen, 4, 4);
             ReleaseDC(nullptr, screen);
             return bitmap;
         },
         deleteObject},
        {"MemoryDc", OBJ_MEMDC, [] { return HGDIOBJ(CreateCompatibleDC(nullptr)); },
         [](HGDIOBJ h) { DeleteDC(static_cast<HDC>(h)); }},
        {"ScreenDc", OBJ_DC, [] { return HGDIOBJ(GetDC(nullptr)); },
         [](HGDIOBJ h) { ReleaseDC(nullptr, static_cast<HDC>(h)); }},
    };
}

class DeadHandle : public testing::TestWithParam<Kind> {};

// Objects of the same kind made after one died (the memory of the dead one is
// free for them) never get its handle, and it never comes back to life:
// neither while they live nor after they have gone.
TEST_P(DeadHandle, StaysDeadWhileManyObjectsOfItsKindAreMade) {
    const Kind& kind = GetParam();
    HGDIOBJ dead = kind.Create();
    ASSERT_NE(dead, nullptr);
    ASSERT_EQ(GetObjectType(dead), kind.Type);
    kind.Destroy(dead);
    ASSERT_EQ(GetObjectType(dead), 0u);

    constexpr int kObjects = 10000;
    std::vector<HGDIOBJ> kept;
    for (int i = 0; i < kObjects; ++i) {
        HGDIOBJ made = kind.Create();
        ASSERT_NE(made, nullptr) << i;
        ASSERT_NE(made, dead) << "object " << i << " got the dead handle";
        ASSERT_EQ(GetObjectType(dead), 0u) << "after object " << i;
        // Half are freed at once, so freed places are taken again and again.
        if (i % 2 == 0)
            kind.Destroy(made);
        else
            kept.push_back(made);
    }
    for (HGDIOBJ made : kept) {
        EXPECT_EQ(GetObjectType(made), kind.Type);
        kind.Destroy(made);
    }
    EXPECT_EQ(GetObjectType(dead), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeadHandle, testing::ValuesIn(Kinds()),
                         [](const testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param.Label);
                         });

// Handles of objects that died with a live object of the same kind made just
// after each, where the dead one's memory would be reused.
struct Graveyard {
    Graveyard() {
        dc = CreateCompatibleDC(nullptr);
        DeleteDC(dc);
        liveDc = CreateCompatibleDC(nullptr);
        brush = CreateSolidBrush(kRed);
        DeleteObject(brush);
        liveBrush = CreateSolidBrush(kRed);
        bitmap = static_cast<HBITMAP>(Make(OBJ_BITMAP));
        DeleteObject(bitmap);
        liveBitmap = static_cast<HBITMAP>(Make(OBJ_BITMAP));
    }
    ~Graveyard() {
        DeleteObject(liveBitmap);
        DeleteObject(liveBrush);
        DeleteDC(liveDc);
    }
    Graveyard(const Graveyard&) = delete;
    Graveyard& operator=(const Graveyard&) = delete;

    HDC dc, liveDc;
    HBRUSH brush, liveBrush;
    HBITMAP bitmap, liveBitmap;
};

struct DeadCall {
    const char* Label;
    std::function<bool(const Graveyard&, Canvas&)> Refused;
    // What the call leaves in GetLastError: kUntouched where Win32 sets nothing,
    // nothing to check where Win32 does not say.
    std::optional<DWORD> Error;
};

void PrintTo(const DeadCall& c, std::ostream* os) {
    *os << c.Label;
}

class DeadHandleCall : public testing::TestWithParam<DeadCall> {};

// Every call refuses a dead handle, and sets the last error where Win32 sets
// one: a DC that is not one is ERROR_INVALID_HANDLE; a dead object passed to a
// live DC, or asked about, leaves the last error as it was.
TEST_P(DeadHandleCall, IsRefusedAndDrawsNothing) {
    const DeadCall& c = GetParam();
    Graveyard graves;
    Canvas surface(kSide, kSide);
    SetLastError(kUntouched);
    EXPECT_TRUE(c.Refused(graves, surface));
    if (c.Error) {
        EXPECT_EQ(GetLastError(), *c.Error);
    }
    EXPECT_TRUE(surface.AllEqual(0));
    EXPECT_EQ(GetCurrentObject(surface.Dc(), OBJ_BITMAP), surface.Bitmap());
}

const RECT kAll{0, 0, kSide, kSide};

INSTANTIATE_TEST_SUITE_P(
    Calls, DeadHandleCall,
    testing::Values(
        DeadCall{
            "SelectObjectIntoDeadDc",
            [](const Graveyard& g, Canvas&) { return SelectObject(g.dc, g.liveBrush) == nullptr; },
            ERROR_INVALID_HANDLE},
        DeadCall{"SelectObjectDeadBrush",
                 [](const Graveyard& g, Canvas& s) {
                     return SelectObject(s.Dc(), g.brush) == nullptr &&
                            GetCurrentObject(s.Dc(), OBJ_BRUSH) == GetStockObject(WHITE_BRUSH);
                 },
                 kUntouched},
        DeadCall{
            "SelectObjectDeadBitmap",
            [](const Graveyard& g, Canvas& s) { return SelectObject(s.Dc(), g.bitmap) == nullptr; },
            kUntouched},
        DeadCall{
            "SelectObjectDeadDcAsObject",
            [](const Graveyard& g, Canvas& s) { return SelectObject(s.Dc(), g.dc) == nullptr; },
            kUntouched},
        DeadCall{"GetObjectDeadBitmap",
                 [](const Graveyard& g, Canvas&) {
                     BITMAP bm{};
                     return GetObject(g.bitmap, sizeof bm, &bm) == 0 &&
                            GetObject(g.bitmap, 0, nullptr) == 0;
                 },
                 kUntouched},
        DeadCall{"GetObjectTypeDeadBrush",
                 [](const Graveyard& g, Canvas&) { return GetObjectType(g.brush) == 0; },
                 ERROR_INVALID_HANDLE},
        DeadCall{"GetCurrentObjectOfDeadDc",
                 [](const Graveyard& g, Canvas&) {
                     return GetCurrentObject(g.dc, OBJ_BRUSH) == nullptr;
                 },
                 kUntouched},
        DeadCall{
            "FillRectDeadBrush",
            [](const Graveyard& g, Canvas& s) { return FillRect(s.Dc(), &kAll, g.brush) == 0; },
            std::nullopt},
        DeadCall{
            "FillRectDeadDc",
            [](const Graveyard& g, Canvas&) { return FillRect(g.dc, &kAll, g.liveBrush) == 0; },
            std::nullopt},
        DeadCall{"BitBltFromDeadDc",
                 [](const Graveyard& g, Canvas& s) {
                     return !BitBlt(s.Dc(), 0, 0, 4, 4, g.dc, 0, 0, SRCCOPY);
                 },
                 ERROR_INVALID_HANDLE},
        DeadCall{"BitBltToDeadDc",
                 [](const Graveyard& g, Canvas& s) {
                     return !BitBlt(g.dc, 0, 0, 4, 4, s.Dc(), 0, 0, SRCCOPY);
                 },
                 ERROR_INVALID_HANDLE},
        DeadCall{"DeleteObjectDeadBrush",
                 [](const Graveyard& g, Canvas&) {
                     return !DeleteObject(g.brush) && GetObjectType(g.liveBrush) == OBJ_BRUSH;
                 },
                 std::nullopt},
        DeadCall{"DeleteDCDeadDc",
                 [](const Graveyard& g, Canvas&) {
                     return !DeleteDC(g.dc) && GetObjectType(g.liveDc) == OBJ_MEMDC;
                 },
                 std::nullopt}),
    [](const testing::TestParamInfo<DeadCall>& info) { return std::string(info.param.Label); });

}  // namespace
