// Bitmap to window, three ways, fastest first:
//
// 1. SharedMemory: the bitmap's pixels already lie in shared memory
//    (pixel_memory.cpp) in the server's own format and row order: a memfd,
//    passed to the server (xcb_shm_attach_fd), or else a System V segment,
//    named to it (XShmAttach). The server maps it once, and XShmPutImage then
//    sends only the rectangle's coordinates: no copy in the program, no
//    pixels on the socket.
// 2. SharedStaging: MIT-SHM, but the bitmap cannot be sent as it lies (rows
//    bottom-up, private memory, another pixel format): its rectangle is copied
//    into one staging segment first, converted to the window visual's pixels
//    (x11_visual.h) where they differ from a DIB's.
// 3. PlainImage: no MIT-SHM (a remote display, no extension, or
//    RADARCHART_NO_MITSHM=1): XPutImage writes the pixels down the socket.
//
// The server reads a segment after XShmPutImage returns. A block lent that way
// is marked with the request's serial; before its memory is written again
// (the next bitmap in it, a GDI fill, GetObject handing out the bits,
// GdiFlush) WaitUntilReturned makes sure the server has got that far. The
// put asks for a completion event, so by the next paint that is usually
// known without the round trip of XSync (the translator ignores the event).
// IsReturned asks the same without ever waiting, so that the pool can hand
// the next bitmap another block while the server still reads this one.
#include "x11_image_transfer.h"

#include <X11/Xlib-xcb.h>
#include <X11/extensions/XShm.h>
#include <unistd.h>
#include <xcb/shm.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "user_options.h"

namespace win32::x11 {
namespace {

// The server's mapping of a block.
struct AttachedSegment : LenderRecord {
    XShmSegmentInfo Info{};
};

class ServerLender : public PixelBlockLender {
public:
    explicit ServerLender(Connection& connection) : connection_(connection) {}

    bool TakesSharedMemory() const override { return !MitShmSwitchedOff(); }

    void WaitUntilReturned(PixelBlock& block) override {
        WaitFor(block.LentMark);
        block.LentMark = 0;
    }

    bool IsReturned(const PixelBlock& block) override { return Processed(block.LentMark); }

    void WaitForAll() override {
        WaitFor(lastLent_);
        lastLent_ = 0;
    }

    void Forget(PixelBlock& block) override {
        auto* segment = static_cast<AttachedSegment*>(block.Record);
        if (segment == nullptr) return;
        XShmDetach(connection_.display, &segment->Info);
        delete segment;
        block.Record = nullptr;
    }

    // The server's mapping of the block, made on first use: a memfd is passed
    // to it, a System V segment named. A server that cannot map our memory
    // (another host, or no descriptor passing for a memfd) refuses, and
    // MIT-SHM is off from then on.
    XShmSegmentInfo* Attach(PixelBlock& block) {
        if (block.Record != nullptr) return &static_cast<AttachedSegment*>(block.Record)->Info;
        auto* record = new AttachedSegment;
        XShmSegmentInfo* segment = &record->Info;
        segment->shmid = block.ShmId;
        segment->shmaddr = reinterpret_cast<char*>(block.Data);
        segment->readOnly = True;
        const bool attached =
            block.MemFd >= 0 ? AttachFd(block.MemFd, segment) : AttachSegment(segment);
        if (!attached) {
            delete record;
            connection_.StopUsingShm();
            return nullptr;
        }
        block.Record = record;
        return segment;
    }

    bool AttachSegment(XShmSegmentInfo* segment) {
        ErrorTrap trap(connection_.display);
        return XShmAttach(connection_.display, segment) && !trap.Failed();
    }

    // Detached later with XShmDetach like any segment: only the id counts.
    bool AttachFd(int fd, XShmSegmentInfo* segment) {
        if (!connection_.ShmTakesFds()) return false;
        xcb_connection_t* xcb = XGetXCBConnection(connection_.display);
        // XCB closes the descriptor it sends; the block keeps its own.
        const int sent = dup(fd);
        if (sent < 0) return false;
        const uint32_t id = xcb_generate_id(xcb);
        xcb_generic_error_t* error =
            xcb_request_check(xcb, xcb_shm_attach_fd_checked(xcb, id, sent, 1));
        if (error != nullptr) {
            std::free(error);
            return false;
        }
        segment->shmseg = id;
        return true;
    }

    // Whether the server has processed request `serial`, from what it has sent
    // so far. The completion event XShmPutImage asks for usually says so
    // already; reading what has arrived is cheaper than the round trip of XSync.
    bool Processed(unsigned long serial) {
        Display* display = connection_.display;
        if (LastKnownRequestProcessed(display) >= serial) return true;
        XEventsQueued(display, QueuedAfterReading);
        return LastKnownRequestProcessed(display) >= serial;
    }

    // Returns once the server has processed request `serial`.
    void WaitFor(unsigned long serial) {
        if (!Processed(serial)) XSync(connection_.display, False);
    }

    void Lent(PixelBlock& block) {
        block.LentMark = NextRequest(connection_.display) - 1;
        lastLent_ = block.LentMark;
    }

private:
    Connection& connection_;
    unsigned long lastLent_ = 0;
};

ServerLender& Lender(Connection& connection) {
    static auto* lender = new ServerLender(connection);
    return *lender;
}

// An XImage over pixels in the server's format at `data`, rows `stride`
// bytes apart.
// An image of the server's format over `data`; false, with the last error
// set, when Xlib refuses it.
bool ServerImage(Connection& connection, char* data, int width, int height, int stride,
                 XImage& image) {
    image = XImage{};
    image.width = width;
    image.height = height;
    image.format = ZPixmap;
    image.data = data;
    // B, G, R, unused in memory for a DIB; converted pixels are written as
    // this (little-endian, as Win32 is) host stores numbers.
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = connection.depth;
    image.bytes_per_line = stride;
    image.bits_per_pixel = connection.Format().BitsPerPixel();
    image.red_mask = connection.visual->red_mask;
    image.green_mask = connection.visual->green_mask;
    image.blue_mask = connection.visual->blue_mask;
    if (seams::RefuseImage() || XInitImage(&image) == 0) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    return true;
}

// Bytes of a row of `width` pixels in the server's format, padded to 32 bits.
int ServerStride(Connection& connection, int width) {
    return (width * (connection.Format().BitsPerPixel() / 8) + 3) & ~3;
}

// Writes the rectangle top-down into `target`, rows `stride` bytes apart, in
// the server's pixel format.
void CopyRectangle(Connection& connection, const Bitmap& source, int sx, int sy, int cx, int cy,
                   uint8_t* target, int stride) {
    for (int row = 0; row < cy; ++row) {
        const uint32_t* from = source.Row(sy + row) + sx;
        uint8_t* to = target + static_cast<size_t>(row) * stride;
        if (connection.PixelsMatchDib())
            std::memcpy(to, from, static_cast<size_t>(cx) * 4);
        else
            connection.Format().ConvertRow(from, cx, to);
    }
}

// Rows are converted a whole pixel at a time for images of 8, 16 or 32 bits a
// pixel; other layouts (24-bit packed, fewer than 8 bits) take XPutPixel,
// which is slow but rare.
bool ServerTakesWholeBytes(Connection& connection) {
    const int bits = connection.Format().BitsPerPixel();
    return bits == 8 || bits == 16 || bits == 32;
}

// How a way of putting a picture went.
enum class Sent { Yes, NotThisWay, Failed };

Sent PutThroughXPutPixel(Connection& connection, Drawable drawable, GC gc, const Bitmap& source,
                         int sx, int sy, int x, int y, int cx, int cy) {
    // Xlib makes it only with memory for it.
    XImage* image = seams::RefuseImage()
                        ? nullptr
                        : XCreateImage(connection.display, connection.visual, connection.depth,
                                       ZPixmap, 0, nullptr, cx, cy, 32, 0);
    if (image == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return Sent::Failed;
    }
    std::vector<char> pixels(static_cast<size_t>(image->bytes_per_line) * cy);
    image->data = pixels.data();
    for (int row = 0; row < cy; ++row) {
        const uint32_t* from = source.Row(sy + row) + sx;
        for (int i = 0; i < cx; ++i) XPutPixel(image, i, row, connection.Format().Pixel(from[i]));
    }
    XPutImage(connection.display, drawable, gc, image, 0, 0, x, y, cx, cy);
    image->data = nullptr;
    XDestroyImage(image);
    seams::Transferred(TransferPath::PlainImage);
    return Sent::Yes;
}

// Where the transfer of one PutBitmap goes: `drawable` through `gc`, the
// rectangle (sx, sy, cx, cy) of `source` to (x, y).
struct Put {
    Connection& connection;
    Drawable drawable;
    GC gc;
    const Bitmap& source;
    int sx, sy, x, y, cx, cy;
};

// The bitmap's own shared memory, lent to the server: no copy at all.
Sent PutFromBitmapSegment(const Put& put) {
    PixelBlock* block = put.source.Block;
    ServerLender& lender = Lender(put.connection);
    XShmSegmentInfo* segment = lender.Attach(*block);
    if (segment == nullptr) return Sent::NotThisWay;
    XImage image;
    if (!ServerImage(put.connection, reinterpret_cast<char*>(put.source.Bits), put.source.Width,
                     put.source.Height, put.source.Stride, image))
        return Sent::Failed;
    image.obdata = reinterpret_cast<char*>(segment);
    XShmPutImage(put.connection.display, put.drawable, put.gc, &image, put.sx, put.sy, put.x, put.y,
                 put.cx, put.cy, True);
    lender.Lent(*block);
    seams::Transferred(TransferPath::SharedMemory);
    return Sent::Yes;
}

// One shared block that every transfer needing conversion is staged in,
// grown as needed; it lives until the process ends.
PixelBlock* StagingBlock(size_t bytes) {
    static PixelBlock* staging = nullptr;
    if (staging == nullptr || staging->Capacity < bytes || !staging->Shared()) {
        ReleasePixels(staging);
        // Smaller blocks are not shared memory (pixel_memory.h).
        staging = AcquirePixels(std::max(bytes, kSharedBlockMinimum));
    }
    return staging;
}

// The rectangle converted into the staging block, lent to the server.
Sent PutThroughStaging(const Put& put) {
    ServerLender& lender = Lender(put.connection);
    const int stride = ServerStride(put.connection, put.cx);
    PixelBlock* staging = StagingBlock(static_cast<size_t>(stride) * put.cy);
    XShmSegmentInfo* segment =
        staging != nullptr && staging->Shared() ? lender.Attach(*staging) : nullptr;
    if (segment == nullptr) return Sent::NotThisWay;
    XImage image;
    if (!ServerImage(put.connection, reinterpret_cast<char*>(staging->Data), put.cx, put.cy, stride,
                     image))
        return Sent::Failed;
    BeforePixelWrite(*staging);
    CopyRectangle(put.connection, put.source, put.sx, put.sy, put.cx, put.cy, staging->Data,
                  stride);
    image.obdata = reinterpret_cast<char*>(segment);
    XShmPutImage(put.connection.display, put.drawable, put.gc, &image, 0, 0, put.x, put.y, put.cx,
                 put.cy, True);
    lender.Lent(*staging);
    seams::Transferred(TransferPath::SharedStaging);
    return Sent::Yes;
}

// Over the connection. XPutImage copies into Xlib's output buffer before it
// returns, so the bitmap is free again at once.
Sent PutOverTheConnection(const Put& put, bool sendsAsItLies) {
    XImage image;
    if (sendsAsItLies) {
        if (!ServerImage(put.connection, reinterpret_cast<char*>(put.source.Bits), put.source.Width,
                         put.source.Height, put.source.Stride, image))
            return Sent::Failed;
        XPutImage(put.connection.display, put.drawable, put.gc, &image, put.sx, put.sy, put.x,
                  put.y, put.cx, put.cy);
    } else {
        const int stride = ServerStride(put.connection, put.cx);
        std::vector<uint32_t> pixels(static_cast<size_t>(stride / 4) * put.cy);
        CopyRectangle(put.connection, put.source, put.sx, put.sy, put.cx, put.cy,
                      reinterpret_cast<uint8_t*>(pixels.data()), stride);
        if (!ServerImage(put.connection, reinterpret_cast<char*>(pixels.data()), put.cx, put.cy,
                         stride, image))
            return Sent::Failed;
        XPutImage(put.connection.display, put.drawable, put.gc, &image, 0, 0, put.x, put.y, put.cx,
                  put.cy);
    }
    seams::Transferred(TransferPath::PlainImage);
    return Sent::Yes;
}

}  // namespace

PixelBlockLender& BlockLender(Connection& connection) {
    return Lender(connection);
}

bool PutBitmap(Connection& connection, Drawable drawable, GC gc, const Bitmap& source, int sx,
               int sy, int x, int y, int cx, int cy) {
    if (!ServerTakesWholeBytes(connection))
        return PutThroughXPutPixel(connection, drawable, gc, source, sx, sy, x, y, cx, cy) ==
               Sent::Yes;
    const Put put{connection, drawable, gc, source, sx, sy, x, y, cx, cy};
    const bool sendsAsItLies = source.TopDown && connection.PixelsMatchDib();
    const bool inSegment = sendsAsItLies && source.Block != nullptr && source.Block->Shared();
    Sent sent = Sent::NotThisWay;
    if (inSegment && connection.ShmUsable()) sent = PutFromBitmapSegment(put);
    if (sent == Sent::NotThisWay && connection.ShmUsable()) sent = PutThroughStaging(put);
    if (sent == Sent::NotThisWay) sent = PutOverTheConnection(put, sendsAsItLies);
    return sent == Sent::Yes;
}

}  // namespace win32::x11
