// Pixel memory under bitmaps and DIB sections.
//
// A program that paints through an off-screen buffer creates and destroys a
// bitmap of the same size on every paint. Fresh memory costs a page fault per
// 4 KiB on first touch, plus the kernel's zeroing; so large blocks go back to a
// small pool when their bitmap is deleted and are handed to the next bitmap
// that fits (or, while the server still reads that one, to a second block:
// see TakePooled). Large blocks are shared memory (a memfd, else a System V
// segment) where the kernel allows it and the driver's lender wants them
// (Driver::PixelLender), so the display can read them without a copy (the
// X11 driver: MIT-SHM).
//
// Zeroing: Win32 gives a new DIB section zeroed memory. Fresh blocks here are
// zero too (straight from the kernel), and small bitmaps are never pooled; a
// pooled large block is handed out again as it was left, not zeroed. Clearing
// it would cost as much as the client fill the program does anyway; the part
// of the buffer the program does not fill (outside the client rectangle) never
// reaches the screen. Code that needs a known background must fill it, which
// code written for Win32 display buffers does.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win32 {

// Blocks of at least this many bytes are large: pooled, and shared memory
// where it can be had. Below it a bitmap is cheap to make fresh, and keeps
// Win32's zeroed memory.
constexpr size_t kSharedBlockMinimum = 256 * 1024;

// A lender's own record of a block, made by the lender.
struct LenderRecord {
    virtual ~LenderRecord() = default;
};

struct PixelBlock {
    uint8_t* Data = nullptr;
    size_t Capacity = 0;
    int MemFd = -1;  // the memfd whose pages these are, or -1
    int ShmId = -1;  // else the System V segment id, or -1 for private memory
    bool Pooled = false;
    // The driver may lend the block to the display, which reads it later;
    // until it has, the memory must not be written. LentMark is the lender's
    // mark of the last lend, larger for a later lend, 0 when not lent.
    unsigned long LentMark = 0;
    // What the lender keeps about the block (the display's mapping of it), or
    // null; the lender's to make and to free, in Forget.
    LenderRecord* Record = nullptr;
    bool Shared() const { return MemFd >= 0 || ShmId >= 0; }
};

// What a driver that lends blocks to its display must answer about them; the
// driver hands it out as Driver::PixelLender (driver.h). The X11 driver's is
// in x11_image_transfer.cpp.
class PixelBlockLender {
public:
    virtual ~PixelBlockLender() = default;
    // Whether large blocks should be shared memory, which this display can
    // read without a copy.
    virtual bool TakesSharedMemory() const = 0;
    // Returns once the server no longer reads the block.
    virtual void WaitUntilReturned(PixelBlock& block) = 0;
    // Whether the server is known to read the block no more, from what it has
    // sent so far; never waits for it.
    virtual bool IsReturned(const PixelBlock& block) = 0;
    // Returns once the server reads no block at all.
    virtual void WaitForAll() = 0;
    // The block's memory is about to be given back to the system.
    virtual void Forget(PixelBlock& block) = 0;
};

// A block of at least `bytes`, or null with the last error set
// (ERROR_NOT_ENOUGH_MEMORY).
PixelBlock* AcquirePixels(size_t bytes);
void ReleasePixels(PixelBlock* block);
// Call before writing into a block's memory.
void BeforePixelWrite(PixelBlock& block);
// Waits until no block is being read by the server (GdiFlush).
void WaitForAllPixelReads();

}  // namespace win32
