// Where the framework puts its exception display: over the part of the owner
// the user can see, never off the owner's monitor.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "vcl/Forms.h"

namespace {

struct PlaceCase {
    const char* Label;
    // When false, the test passes a null owner and the Owner rectangle is not used.
    bool HasOwner;
    RECT Owner;
    RECT WorkArea;
    POINT Pointer;
    RECT Expected;  // for a dialog of 200 x 100
};

// GoogleTest finds this by argument-dependent lookup and prints the label for a parameter instead
// of the bytes of the struct.
void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.Label;
}

// Lies outside every owner and work area in the table, so the pointer counts as over none of them.
constexpr POINT kNoPointer{INT_MIN, INT_MIN};
// A work area with a task bar along its bottom and one on the left.
const RECT kWork{40, 0, 1040, 770};

// Expected places follow from the part of the owner inside the work area. An owner from 800 to
// 1400 across and 600 to 1000 down shows 800 to 1040 and 600 to 770; the middle is (920, 685), so
// the dialog starts at (820, 635). Near an edge it is pushed back inside: above the task bar its
// top would be 685 and its bottom 785, so it moves up to 670. With the pointer at (1000, 20) it
// would start at (900, -30) and ends at (840, 0).
const PlaceCase kCases[] = {
    {"CentredOnASmallOwner", true, {100, 100, 500, 400}, kWork, kNoPointer, {200, 200, 400, 300}},
    {"PointerOverASmallOwnerIsNotFollowed",
     true,
     {100, 100, 500, 400},
     kWork,
     {120, 120},
     {200, 200, 400, 300}},
    {"OwnerPartlyOffTheRightIsCentredOnItsVisiblePart",
     true,
     {800, 600, 1400, 1000},
     kWork,
     kNoPointer,
     {820, 635, 1020, 735}},
    {"OwnerPartlyUnderTheTaskBarStaysAboveIt",
     true,
     {0, 700, 300, 900},
     kWork,
     kNoPointer,
     {70, 670, 270, 770}},
    // 32767 x 32767 from (192, 107): its middle is far beyond any screen.
    {"HugeOwnerIsCentredOnItsVisiblePart",
     true,
     {192, 107, 32959, 32874},
     kWork,
     kNoPointer,
     {516, 388, 716, 488}},
    {"HugeOwnerWithThePointerOverIt",
     true,
     {192, 107, 32959, 32874},
     kWork,
     {400, 300},
     {300, 250, 500, 350}},
    {"HugeOwnerWithThePointerOffItIsNotFollowed",
     true,
     {192, 107, 32959, 32874},
     kWork,
     {50, 50},
     {516, 388, 716, 488}},
    {"OwnerAsLargeAsTheAreaFollowsThePointer",
     true,
     {32, -8, 1048, 778},
     kWork,
     {1000, 20},
     {840, 0, 1040, 100}},
    {"OwnerOffTheAreaIsCentredOnTheArea",
     true,
     {5000, 5000, 5400, 5300},
     kWork,
     kNoPointer,
     {440, 335, 640, 435}},
    {"NoOwnerIsCentredOnTheArea", false, {}, kWork, {100, 100}, {440, 335, 640, 435}},
    {"DialogLargerThanTheAreaStartsAtItsCorner",
     true,
     {0, 0, 100, 50},
     {10, 20, 160, 100},
     kNoPointer,
     {10, 20, 210, 120}},
};

class ExceptionDialogPlace : public testing::TestWithParam<PlaceCase> {};

TEST_P(ExceptionDialogPlace, OverTheOwnersVisiblePartInsideTheWorkArea) {
    const PlaceCase& c = GetParam();
    // The size must stay 200 x 100, since the expected rectangles were worked out for it.
    const TRect got =
        PlaceExceptionDialog(c.HasOwner ? &c.Owner : nullptr, c.WorkArea, c.Pointer, 200, 100);
    // RECT has no comparison operator, so the sides are compared one by one and both rectangles
    // are written out on failure.
    EXPECT_TRUE(got.left == c.Expected.left && got.top == c.Expected.top &&
                got.right == c.Expected.right && got.bottom == c.Expected.bottom)
        << got.left << "," << got.top << "-" << got.right << "," << got.bottom << " expected "
        << c.Expected.left << "," << c.Expected.top << "-" << c.Expected.right << ","
        << c.Expected.bottom;
}

INSTANTIATE_TEST_SUITE_P(Cases, ExceptionDialogPlace, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PlaceCase>& info) {
                             // The label becomes part of the test's name, so it must be unique in
                             // the table and hold just letters, digits and underscores.
                             return std::string(info.param.Label);
                         });

}  // namespace
