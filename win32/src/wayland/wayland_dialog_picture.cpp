/*
 * Lays out and paints a message box with one OK button, using a Cairo library loaded at run time.
 * Make measures and wraps the text once and stores the lines and the natural size. Draw and
 * OnButton both get the button's place from Button, so the area that reacts is the area painted,
 * provided they are given the same width and height.
 */
#include "wayland_dialog_picture.h"

#include <cairo.h>
#include <dlfcn.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ansi_text.h"
#include "text_wrap.h"

namespace win32::wayland {

namespace {

constexpr int kMargin = 16;
constexpr int kMaxTextWidth = 420;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr double kFontSize = 13;

// Each name here yields both a pointer in Cairo and a lookup in OpenCairo, so a further Cairo
// function needs only a new entry.
#define WAYLAND_CAIRO_FUNCTIONS(X)   \
    X(create)                        \
    X(destroy)                       \
    X(fill)                          \
    X(font_extents)                  \
    X(image_surface_create_for_data) \
    X(move_to)                       \
    X(rectangle)                     \
    X(select_font_face)              \
    X(set_font_size)                 \
    X(set_line_width)                \
    X(set_source_rgb)                \
    X(show_text)                     \
    X(stroke)                        \
    X(surface_destroy)               \
    X(surface_flush)                 \
    X(text_extents)

struct Cairo {
// decltype takes the signature from cairo.h without calling for the symbol at link time.
#define WAYLAND_CAIRO_POINTER(name) decltype(&::cairo_##name) name;
    WAYLAND_CAIRO_FUNCTIONS(WAYLAND_CAIRO_POINTER)
#undef WAYLAND_CAIRO_POINTER
};

// The result of the first call is kept, failure included: a null is not tried again. The library
// stays loaded, as the table points into it.
const Cairo* OpenCairo() {
    static const Cairo* opened = []() -> const Cairo* {
        void* library = dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            std::fprintf(stderr, "cannot draw the message box: %s\n", dlerror());
            return nullptr;
        }
        static Cairo table;
#define WAYLAND_CAIRO_LOOKUP(name)                                                       \
    table.name = reinterpret_cast<decltype(table.name)>(dlsym(library, "cairo_" #name)); \
    if (!table.name) return nullptr;
        WAYLAND_CAIRO_FUNCTIONS(WAYLAND_CAIRO_LOOKUP)
#undef WAYLAND_CAIRO_LOOKUP
        return &table;
    }();
    return opened;
}

// Cairo wants each channel from 0 to 1, so a byte of 51 becomes 0.2.
void SetColour(const Cairo& c, cairo_t* cr, COLORREF colour) {
    c.set_source_rgb(cr, GetRValue(colour) / 255.0, GetGValue(colour) / 255.0,
                     GetBValue(colour) / 255.0);
}

// A context over a scratch surface, for measuring text.
struct Measure {
    const Cairo& C;
    // Backs the one-pixel surface. Members are initialised in the order declared, so Pixel must
    // precede Surface, and Surface must precede Cr.
    uint32_t Pixel = 0;
    cairo_surface_t* Surface;
    cairo_t* Cr;
    explicit Measure(const Cairo& c)
        : C(c),
          Surface(c.image_surface_create_for_data(reinterpret_cast<unsigned char*>(&Pixel),
                                                  CAIRO_FORMAT_RGB24, 1, 1, 4)),
          Cr(c.create(Surface)) {
        c.select_font_face(Cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        c.set_font_size(Cr, kFontSize);
    }
    ~Measure() {
        C.destroy(Cr);
        C.surface_destroy(Surface);
    }
    double Width(const std::string& s) const {
        cairo_text_extents_t e{};
        C.text_extents(Cr, s.c_str(), &e);
        // The advance counts blanks at the ends, which the extents of the ink would leave out.
        return e.x_advance;
    }
};

}  // namespace

std::unique_ptr<DialogPicture> DialogPicture::Make(const std::string& text) {
    const Cairo* c = OpenCairo();
    if (!c) return nullptr;
    std::unique_ptr<DialogPicture> p(new DialogPicture);
    const Measure m(*c);
    cairo_font_extents_t font{};
    c->font_extents(m.Cr, &font);
    p->ascent_ = font.ascent;
    p->lineHeight_ = std::ceil(font.height);
    // Cairo takes UTF-8, hence the conversion before wrapping. The measure is cut to an int, so a
    // piece 420.6 wide still passes as 420; rounding up below makes room for it.
    p->lines_ = WrapText(
        Utf8FromAnsi(text), kMaxTextWidth,
        [&m](const std::string& piece) { return m.Width(piece); }, TextEncoding::Utf8);
    double textWidth = 0;
    for (const std::string& line : p->lines_) textWidth = std::max(textWidth, m.Width(line));
    // A widest line of 300.2 gives 301 + 32 = 333; short texts get 240.
    p->width_ = std::max(240, static_cast<int>(std::ceil(textWidth)) + 2 * kMargin);
    p->height_ = kMargin + static_cast<int>(p->lines_.size() * p->lineHeight_) + kMargin +
                 kButtonHeight + kMargin;
    return p;
}

DialogPicture::~DialogPicture() = default;

DialogPicture::ButtonBox DialogPicture::Button(int width, int height) const {
    // The layout sits at the top left of the given room, centred across it.
    const int left = std::max(0, (width - width_) / 2);
    // Spare height is shared out above and below too. In a window smaller than the layout the
    // offset stays 0, so the top left remains visible. For a 240 x 106 layout in a window of that
    // size the button spans 80 to 160 across and 64 to 90 down.
    const int top = std::max(0, (height - height_) / 2);
    return {left + (width_ - kButtonWidth) / 2, top + height_ - kMargin - kButtonHeight,
            left + (width_ + kButtonWidth) / 2, top + height_ - kMargin};
}

bool DialogPicture::OnButton(int x, int y, int width, int height) const {
    const ButtonBox b = Button(width, height);
    // Right and bottom are exclusive, matching the filled rectangle.
    return x >= b.Left && x < b.Right && y >= b.Top && y < b.Bottom;
}

// Repaints the whole picture; `stride` is in bytes, and `pressed` changes only the button's fill.
void DialogPicture::Draw(uint32_t* pixels, int width, int height, int stride, bool pressed) const {
    const Cairo& c = *OpenCairo();  // Make has opened it
    cairo_surface_t* surface = c.image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_RGB24, width, height, stride);
    cairo_t* cr = c.create(surface);
    SetColour(c, cr, GetSysColor(COLOR_BTNFACE));
    c.rectangle(cr, 0, 0, width, height);
    c.fill(cr);

    // Must be the font and size Measure uses, or the lines would not have the widths they were
    // wrapped for.
    c.select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    c.set_font_size(cr, kFontSize);
    const int left = std::max(0, (width - width_) / 2);
    const int top = std::max(0, (height - height_) / 2);
    SetColour(c, cr, GetSysColor(COLOR_WINDOWTEXT));
    for (size_t i = 0; i < lines_.size(); ++i) {
        // Cairo places text by its baseline, so the ascent is added to reach it from the line's
        // top.
        c.move_to(cr, left + kMargin,
                  top + kMargin + ascent_ + static_cast<double>(i) * lineHeight_);
        c.show_text(cr, lines_[i].c_str());
    }

    const ButtonBox b = Button(width, height);
    SetColour(c, cr, GetSysColor(pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT));
    c.rectangle(cr, b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top);
    c.fill(cr);
    SetColour(c, cr, GetSysColor(COLOR_WINDOWFRAME));
    c.set_line_width(cr, 1);
    // A stroke lies half on each side of its path; the half-pixel shift puts a line of width 1 on
    // whole pixels, and the size less 1 keeps it inside the button.
    c.rectangle(cr, b.Left + 0.5, b.Top + 0.5, b.Right - b.Left - 1, b.Bottom - b.Top - 1);
    c.stroke(cr);
    cairo_text_extents_t label{};
    c.text_extents(cr, "OK", &label);
    SetColour(c, cr, GetSysColor(COLOR_BTNTEXT));
    // Centred by advance across; down, an ascent of 12 puts the baseline at (26 + 12) / 2 - 2 = 17
    // below the button's top.
    c.move_to(cr, b.Left + (b.Right - b.Left - label.x_advance) / 2,
              b.Top + (b.Bottom - b.Top + ascent_) / 2 - 2);
    c.show_text(cr, "OK");
    c.destroy(cr);
    // Finishes any drawing still pending, so that the loop below works on the final pixels.
    c.surface_flush(surface);
    c.surface_destroy(surface);
    // RGB24 leaves the padding byte undefined; compositors and their
    // screenshots take it for alpha.
    for (int y = 0; y < height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) +
                                                    static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) row[x] |= 0xFF000000u;
    }
}

}  // namespace win32::wayland
