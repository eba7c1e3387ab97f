// The picture of MessageBox's dialog on Wayland, where a client draws all
// of its window: the text wrapped to a readable width and an OK button, in
// the system colours, the text set by Cairo's font machinery (fontconfig and
// FreeType underneath). Cairo is opened with dlopen on the first dialog, so
// a program that never shows one never loads it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace win32::wayland {

class DialogPicture {
public:
    // Null when Cairo cannot be opened (said on stderr).
    static std::unique_ptr<DialogPicture> Make(const std::string& text);
    ~DialogPicture();
    DialogPicture(const DialogPicture&) = delete;
    DialogPicture& operator=(const DialogPicture&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Whether (x, y) lies on the OK button of a picture of width x height.
    bool OnButton(int x, int y, int width, int height) const;
    // Draws into 32-bit XRGB pixels (the padding byte 0xFF) of width x
    // height, the layout centred where the compositor gives more room.
    void Draw(uint32_t* pixels, int width, int height, int stride, bool pressed) const;

private:
    DialogPicture() = default;
    struct ButtonBox {
        int Left, Top, Right, Bottom;
    };
    ButtonBox Button(int width, int height) const;

    std::vector<std::string> lines_;
    double ascent_ = 12, lineHeight_ = 16;
    int width_ = 0, height_ = 0;
};

}  // namespace win32::wayland
