// The layer's choice of X visual, and pictures on the visuals that need a
// colormap of ours: the cube and the grey ramp built on an 8-bit server's
// PseudoColor visual (in the default colormap) and GrayScale visual (in a
// colormap of its own), beside the TrueColor visual that server also offers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "x11_visual.h"

namespace {

using win32::x11::ChooseVisual;
using win32::x11::PixelFormat;

// Fills a visual record by hand, so the choice cases need no X server. Everything not set here,
// the Visual pointer included, stays zero; the masks keep their default of 0 for the classes that
// look colours up in a single table.
XVisualInfo Offered(VisualID id, int visualClass, int depth, int cells, unsigned long red = 0,
                    unsigned long green = 0, unsigned long blue = 0) {
    XVisualInfo v{};
    v.visualid = id;
    v.c_class = visualClass;
    v.depth = depth;
    v.colormap_size = cells;
    v.red_mask = red;
    v.green_mask = green;
    v.blue_mask = blue;
    return v;
}

// In the first three the mask bits add up to the depth: 8+8+8 = 24, 5+6+5 = 16 and 3+3+2 = 8.
const XVisualInfo kTrue24 = Offered(0x21, TrueColor, 24, 256, 0xFF0000, 0xFF00, 0xFF);
const XVisualInfo kTrue16 = Offered(0x22, TrueColor, 16, 64, 0xF800, 0x7E0, 0x1F);
const XVisualInfo kTrue8 = Offered(0x23, TrueColor, 8, 8, 0x7, 0x38, 0xC0);
// A compositing server's ARGB visual: eight bits beyond the colour masks.
const XVisualInfo kArgb32 = Offered(0x24, TrueColor, 32, 256, 0xFF0000, 0xFF00, 0xFF);
// The same depth and masks as kTrue24, so only the class can make the choice differ.
const XVisualInfo kDirect24 = Offered(0x25, DirectColor, 24, 256, 0xFF0000, 0xFF00, 0xFF);
const XVisualInfo kPseudo8 = Offered(0x26, PseudoColor, 8, 256);
// Sixteen cells against the 256 of kPseudo8: the case that must be refused for size alone.
const XVisualInfo kPseudo4 = Offered(0x27, PseudoColor, 4, 16);
const XVisualInfo kGray8 = Offered(0x28, GrayScale, 8, 256);
const XVisualInfo kStaticGray8 = Offered(0x29, StaticGray, 8, 256);
const XVisualInfo kStaticColor8 = Offered(0x2A, StaticColor, 8, 256);

struct ChoiceCase {
    const char* Name;
    std::vector<XVisualInfo> Offered;
    VisualID Default;
    // Zero can stand for refusal because no visual above has that id.
    VisualID Expected;  // 0: refused
};

// gtest finds this by argument-dependent lookup; without it a failing case would be printed as raw
// bytes.
void PrintTo(const ChoiceCase& c, std::ostream* out) {
    *out << c.Name;
}

class VisualChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(VisualChoice, TakesTrueColorFirstThenAColourCubeElseNothing) {
    // Kept as a reference, so a pointer into the case's own list stays valid through the checks
    // below.
    const ChoiceCase& c = GetParam();
    const XVisualInfo* chosen = ChooseVisual(c.Offered, c.Default);
    if (c.Expected == 0) {
        // The message is evaluated only when the check fails, that is when `chosen` is not null,
        // so a pass never dereferences it.
        EXPECT_EQ(chosen, nullptr) << "took visual 0x" << std::hex << chosen->visualid;
    } else {
        // Fatal, because the next line reads through the pointer.
        ASSERT_NE(chosen, nullptr) << "refused every visual";
        EXPECT_EQ(chosen->visualid, c.Expected) << std::hex << "took 0x" << chosen->visualid;
    }
}

// A TrueColor default is kept even beside a deeper one: 0x22 (16 bits) stays though 0x21 (24 bits)
// is offered. Depth decides only when the default is of another class, as with 0x26, where 0x21
// beats the 16-bit and 8-bit ones. Depth beyond the colour masks earns nothing: the 32-bit 0x24
// loses to the 8-bit 0x23, and is refused when only StaticGray is beside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, VisualChoice,
    ::testing::Values(
        ChoiceCase{"TrueColorDefaultStays", {kTrue16, kTrue24}, 0x22, 0x22},
        ChoiceCase{"PseudoColorDefaultGivesWayToTrueColor", {kPseudo8, kGray8, kTrue8}, 0x26, 0x23},
        ChoiceCase{"DirectColorDefaultGivesWayToTrueColor", {kDirect24, kTrue24}, 0x25, 0x21},
        ChoiceCase{"DeepestTrueColorWins", {kPseudo8, kTrue8, kTrue16, kTrue24}, 0x26, 0x21},
        ChoiceCase{"AlphaVisualPassedOver", {kStaticGray8, kArgb32, kTrue8}, 0x29, 0x23},
        ChoiceCase{"PseudoColorAloneGetsACube", {kStaticGray8, kPseudo8, kGray8}, 0x29, 0x26},
        ChoiceCase{"GrayScaleAloneGetsARamp", {kStaticGray8, kGray8}, 0x29, 0x28},
        ChoiceCase{"TooFewCellsForACube", {kPseudo4}, 0x27, 0},
        ChoiceCase{"StaticGrayRefused", {kStaticGray8}, 0x29, 0},
        ChoiceCase{"StaticColorRefused", {kStaticColor8}, 0x2A, 0},
        ChoiceCase{"DirectColorAloneRefused", {kDirect24}, 0x25, 0},
        ChoiceCase{"OnlyAnAlphaVisualBesidesStaticGray", {kStaticGray8, kArgb32}, 0x29, 0}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.Name; });

// --- pictures through a colormap ---------------------------------------------

struct MappedCase {
    const char* Name;
    // An X visual class, looked up at depth 8.
    int Class;
    bool SharesDefaultColormap;
};

void PrintTo(const MappedCase& c, std::ostream* out) {
    *out << c.Name;
}

// Each case has an X connection of its own, so whatever a fatal failure leaves on the server goes
// when TearDown closes it.
class MappedVisual : public ::testing::TestWithParam<MappedCase> {
protected:
    void SetUp() override {
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        // A server of another depth fails the test instead of skipping it.
        ASSERT_EQ(DefaultDepth(display_, DefaultScreen(display_)), 8) << "needs an 8-bit server";
    }
    void TearDown() override {
        // TearDown runs even after a fatal failure in SetUp, when there may be no connection to
        // close.
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    Display* display_ = nullptr;
};

// Every hue and level the chart uses and the steps between: red and green
// ramps across, blue down, and the chart's greys and yellow in the last rows.
uint32_t Source(int x, int y) {
    if (y >= 60) {
        static const uint32_t kChart[] = {0x000000, 0xFFFFFF, 0x808080, 0xC0C0C0, 0x808000};
        // Five bands across 256 columns: x = 51 gives 255 / 256 = 0, x = 52 gives 260 / 256 = 1,
        // and x = 255 gives 4, the last entry.
        return kChart[x * 5 / 256];
    }
    // Red and green always sum to 255. Rows stop at 59 here, so blue reaches 236 at most and
    // cannot spill into green.
    return (uint32_t(x) << 16) | (uint32_t(255 - x) << 8) | uint32_t(y * 4);
}

// Converts the picture to pixel values, draws it, reads the window back and asks the server which
// colour each pixel value stands for. The comparison is therefore with what the colormap really
// holds, not with what the format believes it put there.
TEST_P(MappedVisual, ShowsEveryColourWithinOneStepOfTheCubeOrRamp) {
    const MappedCase& c = GetParam();
    const int screen = DefaultScreen(display_);
    XVisualInfo info{};
    ASSERT_TRUE(XMatchVisualInfo(display_, screen, 8, c.Class, &info));
    // Comparing pointers works because Xlib hands out the Visual structures kept in the Display.
    const bool isDefault = info.visual == DefaultVisual(display_, screen);
    PixelFormat format;
    ASSERT_TRUE(format.SetUp(display_, RootWindow(display_, screen), info,
                             isDefault ? DefaultColormap(display_, screen) : None, 8));
    EXPECT_TRUE(format.Mapped());
    EXPECT_EQ(format.colormap() == DefaultColormap(display_, screen), c.SharesDefaultColormap);

    constexpr int kWidth = 256, kHeight = 64;
    XSetWindowAttributes attributes{};
    // A window whose visual differs from its parent's cannot inherit colormap or border: without
    // both attributes XCreateWindow fails with BadMatch.
    attributes.colormap = format.colormap();
    attributes.border_pixel = format.Pixel(0);
    const Window window =
        XCreateWindow(display_, RootWindow(display_, screen), 0, 0, kWidth, kHeight, 0, 8,
                      InputOutput, info.visual, CWColormap | CWBorderPixel, &attributes);
    // Mapped before drawing, since an unmapped window keeps no picture and XGetImage on it is an
    // error.
    XMapWindow(display_, window);
    XSync(display_, False);

    std::vector<uint32_t> source(kWidth);
    std::vector<char> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) source[x] = Source(x, y);
        format.ConvertRow(source.data(), kWidth,
                          reinterpret_cast<uint8_t*>(pixels.data()) + y * kWidth);
    }
    // Rows are 256 bytes, already a multiple of the 32-bit padding, so they lie in `pixels`
    // without gaps.
    XImage* image = XCreateImage(display_, info.visual, 8, ZPixmap, 0, pixels.data(), kWidth,
                                 kHeight, 32, kWidth);
    GC gc = XCreateGC(display_, window, 0, nullptr);
    XPutImage(display_, window, gc, image, 0, 0, 0, 0, kWidth, kHeight);
    // XDestroyImage would free the data, which belongs to the vector.
    image->data = nullptr;
    XDestroyImage(image);
    XFreeGC(display_, gc);

    XImage* shown = XGetImage(display_, window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    ASSERT_NE(shown, nullptr);
    // Gathers the distinct pixel values, at most 256 at this depth, so that one XQueryColors
    // request resolves them all.
    std::map<unsigned long, XColor> colours;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            colours[XGetPixel(shown, x, y)].pixel = XGetPixel(shown, x, y);
    std::vector<XColor> query;
    for (auto& entry : colours) query.push_back(entry.second);
    XQueryColors(display_, format.colormap(), query.data(), static_cast<int>(query.size()));
    for (const XColor& q : query) colours[q.pixel] = q;

    // Half the distance between two levels, plus 2 for rounding. With 6 levels, for example: 255 /
    // 5 = 51, half is 25, so 27 is allowed. Fewer than two levels would divide by zero.
    const int tolerance = 255 / (format.Levels() - 1) / 2 + 2;
    int worst = 0, worstX = 0, worstY = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t want = Source(x, y);
            const XColor& got = colours[XGetPixel(shown, x, y)];
            int r = want >> 16, g = (want >> 8) & 0xFF, b = want & 0xFF;
            // A ramp can show only brightness, so the wanted colour is reduced to grey first. The
            // weights sum to 256, which keeps white at 255; 0x808000 becomes (77 * 128 + 150 *
            // 128) >> 8 = 113.
            if (c.Class == GrayScale) r = g = b = (77 * r + 150 * g + 29 * b) >> 8;
            // XColor channels have 16 bits; their high bytes compare with the 8-bit source. The
            // channel furthest off counts.
            const int delta =
                std::max({std::abs((got.red >> 8) - r), std::abs((got.green >> 8) - g),
                          std::abs((got.blue >> 8) - b)});
            // Only the worst pixel is kept, so a bad mapping gives one failure with its place
            // instead of up to 16384.
            if (delta > worst) {
                worst = delta;
                worstX = x;
                worstY = y;
            }
        }
    }
    XDestroyImage(shown);
    EXPECT_LE(worst, tolerance) << "worst at (" << worstX << ", " << worstY << ") with "
                                << format.Levels() << " levels";
    XDestroyWindow(display_, window);
}

// The two classes also cover both colormap paths: the server's default one passed in, and None.
INSTANTIATE_TEST_SUITE_P(Cases, MappedVisual,
                         ::testing::Values(MappedCase{"PseudoColorDefault", PseudoColor, true},
                                           MappedCase{"GrayScaleOwnColormap", GrayScale, false}),
                         [](const ::testing::TestParamInfo<MappedCase>& info) {
                             return info.param.Name;
                         });

}  // namespace
