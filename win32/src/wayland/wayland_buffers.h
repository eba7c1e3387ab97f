// Pictures for the compositor: wl_shm buffers of 32-bit XRGB pixels in
// memfd memory, kept in a small pool. A buffer is drawn into only while the
// compositor does not hold it; the pool hands out a released one of the
// asked size, and makes a new one only when none is free, so that steady
// repaints cycle through two buffers and nothing grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct wl_buffer;

namespace win32::wayland {

class Connection;

class ShmBuffer {
public:
    // Null when the memory cannot be had.
    static std::unique_ptr<ShmBuffer> Make(Connection& connection, int width, int height);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return width_ * 4; }
    uint32_t* Row(int y) { return pixels_ + static_cast<size_t>(y) * width_; }
    wl_buffer* Buffer() const { return buffer_; }
    // The compositor has it, from the commit that attached it until it sends
    // release.
    bool Busy() const { return busy_; }
    void Attached() { busy_ = true; }

    // Listener entry point.
    static void Released(void* data, wl_buffer* buffer);

private:
    ShmBuffer() = default;

    int width_ = 0, height_ = 0;
    size_t bytes_ = 0;
    uint32_t* pixels_ = nullptr;
    wl_buffer* buffer_ = nullptr;
    bool busy_ = false;
};

class BufferPool {
public:
    // At most this many buffers at once: one on screen, one being drawn, and
    // one more for a compositor that releases late.
    static constexpr size_t MaxBuffers = 3;

    explicit BufferPool(Connection& connection) : connection_(connection) {}
    // A buffer of width x height the compositor does not hold, made if need
    // be; buffers of another size are dropped once free. Waits for a release
    // when MaxBuffers are all held. Null when the memory cannot be had or the
    // connection is lost.
    ShmBuffer* Acquire(int width, int height);
    size_t Count() const { return buffers_.size(); }

private:
    Connection& connection_;
    std::vector<std::unique_ptr<ShmBuffer>> buffers_;
};

}  // namespace win32::wayland
