#include "wayland_buffers.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>

#include "wayland_connection.h"

namespace win32::wayland {

namespace {

const wl_buffer_listener bufferListener = {
    [](void* data, wl_buffer* buffer) { ShmBuffer::Released(data, buffer); },
};

}  // namespace

std::unique_ptr<ShmBuffer> ShmBuffer::Make(Connection& connection, int width, int height) {
    if (width <= 0 || height <= 0 || width > (1 << 15) || height > (1 << 15)) return nullptr;
    std::unique_ptr<ShmBuffer> b(new ShmBuffer);
    b->width_ = width;
    b->height_ = height;
    b->bytes_ = static_cast<size_t>(width) * height * 4;
    const int fd = memfd_create("radarchart-wayland", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    if (ftruncate(fd, static_cast<off_t>(b->bytes_)) != 0) {
        close(fd);
        return nullptr;
    }
    void* map = mmap(nullptr, b->bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    b->pixels_ = static_cast<uint32_t*>(map);
    // One pool per buffer: the pool's memory is the buffer's, and both go together.
    wl_shm_pool* pool = wl_shm_create_pool(connection.Shm(), fd, static_cast<int32_t>(b->bytes_));
    b->buffer_ =
        wl_shm_pool_create_buffer(pool, 0, width, height, b->Stride(), WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);  // the compositor has its own descriptor once the request is sent
    wl_buffer_add_listener(b->buffer_, &bufferListener, b.get());
    return b;
}

ShmBuffer::~ShmBuffer() {
    if (buffer_) wl_buffer_destroy(buffer_);
    if (pixels_) munmap(pixels_, bytes_);
}

void ShmBuffer::Released(void* data, wl_buffer*) {
    static_cast<ShmBuffer*>(data)->busy_ = false;
}

ShmBuffer* BufferPool::Acquire(int width, int height) {
    for (;;) {
        // Free buffers of another size are of no more use.
        buffers_.erase(std::remove_if(buffers_.begin(), buffers_.end(),
                                      [&](const std::unique_ptr<ShmBuffer>& b) {
                                          return !b->Busy() &&
                                                 (b->Width() != width || b->Height() != height);
                                      }),
                       buffers_.end());
        for (auto& b : buffers_)
            if (!b->Busy()) return b.get();
        if (buffers_.size() < MaxBuffers) {
            auto made = ShmBuffer::Make(connection_, width, height);
            if (!made) return nullptr;
            buffers_.push_back(std::move(made));
            return buffers_.back().get();
        }
        // All held: the compositor releases one once it has shown a newer one.
        if (!connection_.Dispatch(-1)) return nullptr;
    }
}

}  // namespace win32::wayland
