#include "pixel_memory.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "link_seams.h"
#include "driver.h"

namespace win32 {
namespace {

// The pool holds a couple of buffers, not a history of every window size.
constexpr size_t kPoolBlocks = 2;
constexpr size_t kPoolBytes = 128u * 1024 * 1024;
constexpr size_t kPageSize = 4096;

// The driver's lender, if it has one (driver.h).
PixelBlockLender* Lender() {
    return CurrentDriver().PixelLender();
}

// Free blocks, most recently released last. Never destroyed: the blocks stay
// reachable until the process ends, and no static destructor runs after X.
// Room for one more than it keeps is had at once, so that releasing a block
// (in a bitmap's destructor) never allocates.
std::vector<PixelBlock*>& g_pool = *[] {
    auto* pool = new std::vector<PixelBlock*>;
    pool->reserve(kPoolBlocks + 1);
    return pool;
}();

bool SharedMemoryWanted() {
    // Before a display is open, the driver to come is likely to want them. A
    // driver that lends nothing (Wayland's, which copies into buffers of its
    // own) is better served by private memory: a memfd's pages took twice as
    // long to have here as anonymous ones.
    Driver& driver = CurrentDriver();
    if (!HasDisplay(driver)) return true;
    PixelBlockLender* lender = driver.PixelLender();
    return lender != nullptr && lender->TakesSharedMemory();
}

// Fresh pages are mapped in one call rather than one page fault at a time as
// the first fill reaches them, which shortens the first frame (a fault costs
// some microseconds, the more so in a virtual machine). Only up to this size: a
// huge bitmap may never be drawn on whole, and its memory is then never had.
constexpr size_t kPopulatedMaximum = 16u * 1024 * 1024;

void Populate(void* address, size_t capacity) {
    // Older kernels refuse the advice; the pages then come on first touch.
    if (capacity <= kPopulatedMaximum) madvise(address, capacity, MADV_POPULATE_WRITE);
}

constexpr size_t kHugePage = 2u * 1024 * 1024;

// Private memory for a large block of `bytes`, `capacity` of them mapped, or
// null. Where whole huge pages waste no more than the pool lets a block waste
// (TakePooled), it is those, aligned to them, which the kernel gives in one go
// where transparent huge pages may be asked for: a window-sized buffer's 4 KiB
// pages took four times as long to have here.
void* MapPrivate(size_t bytes, size_t& capacity) {
    const size_t huge = (capacity + kHugePage - 1) / kHugePage * kHugePage;
    if (huge - bytes <= bytes / 2 && capacity <= kPopulatedMaximum) {
        void* wide = mmap(nullptr, huge + kHugePage, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (wide != MAP_FAILED) {
            const auto start = reinterpret_cast<uintptr_t>(wide);
            const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
            if (aligned > start) munmap(wide, aligned - start);
            if (start + kHugePage > aligned)
                munmap(reinterpret_cast<void*>(aligned + huge), start + kHugePage - aligned);
            void* address = reinterpret_cast<void*>(aligned);
            madvise(address, huge, MADV_HUGEPAGE);  // refused where none are to be had
            capacity = huge;
            return address;
        }
    }
    void* address =
        mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return address == MAP_FAILED ? nullptr : address;
}

// Large blocks: a memfd where the kernel has them, else a System V segment
// (removed at once, so it goes away with the last process that maps it, even
// if this one dies), else anonymous memory. The server maps a memfd as a
// file, so its first read of a picture faults the pages in sixteen at a time,
// where a System V segment costs it a fault per page, which makes attaching
// and first copying a picture slower.
PixelBlock* MapLargeBlock(size_t bytes) {
    const size_t capacity = (bytes + kPageSize - 1) / kPageSize * kPageSize;
    auto* block = new PixelBlock;
    block->Capacity = capacity;
    block->Pooled = true;
    if (SharedMemoryWanted()) {
        const int fd = memfd_create("radarchart-pixels", MFD_CLOEXEC);
        if (fd >= 0) {
            void* address = ftruncate(fd, off_t(capacity)) == 0
                                ? mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                                : MAP_FAILED;
            if (address != MAP_FAILED) {
                Populate(address, capacity);
                block->Data = static_cast<uint8_t*>(address);
                block->MemFd = fd;
                return block;
            }
            close(fd);
        }
        const int id = shmget(IPC_PRIVATE, capacity, IPC_CREAT | 0600);
        if (id >= 0) {
            void* address = shmat(id, nullptr, 0);
            shmctl(id, IPC_RMID, nullptr);
            if (address != reinterpret_cast<void*>(-1)) {
                Populate(address, capacity);
                block->Data = static_cast<uint8_t*>(address);
                block->ShmId = id;
                return block;
            }
        }
    }
    void* address = MapPrivate(bytes, block->Capacity);
    if (address == nullptr) {
        delete block;
        return nullptr;
    }
    Populate(address, block->Capacity);
    block->Data = static_cast<uint8_t*>(address);
    return block;
}

void FreeBlock(PixelBlock* block) {
    if (PixelBlockLender* lender = Lender()) lender->Forget(*block);
    if (!block->Pooled) {
        std::free(block->Data);
    } else if (block->ShmId >= 0) {
        shmdt(block->Data);
    } else {
        munmap(block->Data, block->Capacity);
        if (block->MemFd >= 0) close(block->MemFd);
    }
    delete block;
}

size_t PoolBytes() {
    size_t total = 0;
    for (const PixelBlock* block : g_pool) total += block->Capacity;
    return total;
}

bool Returned(const PixelBlock& block) {
    if (block.LentMark == 0) return true;
    PixelBlockLender* lender = Lender();
    return lender == nullptr || lender->IsReturned(block);
}

void Unpool(PixelBlock* block) {
    g_pool.erase(std::find(g_pool.begin(), g_pool.end(), block));
}

// The newest pooled block that fits without wasting half of itself and that
// the server has finished reading. If all that fit are still being read and
// fewer than kPoolBlocks of them are pooled, a new block is mapped instead:
// the next picture is drawn while the server copies the last one, which saves
// the wait for its copy; paints that follow one another then alternate
// between two blocks. Only with that many all being read does the bitmap wait
// for the one lent first.
// Null: nothing fits.
PixelBlock* TakePooled(size_t bytes) {
    PixelBlock* lentFirst = nullptr;
    size_t fitting = 0;
    for (auto it = g_pool.rbegin(); it != g_pool.rend(); ++it) {
        PixelBlock* block = *it;
        if (block->Capacity < bytes || block->Capacity - bytes > bytes / 2) continue;
        if (Returned(*block)) {
            Unpool(block);
            BeforePixelWrite(*block);
            return block;
        }
        ++fitting;
        if (lentFirst == nullptr || block->LentMark < lentFirst->LentMark) lentFirst = block;
    }
    if (lentFirst == nullptr) return nullptr;
    if (fitting < kPoolBlocks && PoolBytes() + bytes <= kPoolBytes)
        if (PixelBlock* fresh = MapLargeBlock(bytes)) return fresh;
    Unpool(lentFirst);
    BeforePixelWrite(*lentFirst);
    return lentFirst;
}

}  // namespace

PixelBlock* AcquirePixels(size_t bytes) {
    if (seams::RefusePixels(bytes)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (bytes < kSharedBlockMinimum) {
        auto* block = new PixelBlock;
        block->Data = static_cast<uint8_t*>(std::calloc(1, std::max<size_t>(bytes, 1)));
        block->Capacity = bytes;
        if (block->Data == nullptr) {
            delete block;
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        return block;
    }
    if (PixelBlock* block = TakePooled(bytes)) return block;
    PixelBlock* block = MapLargeBlock(bytes);
    if (block == nullptr) {
        // Room may be had by returning what the pool holds.
        while (!g_pool.empty()) {
            FreeBlock(g_pool.front());
            g_pool.erase(g_pool.begin());
        }
        block = MapLargeBlock(bytes);
    }
    if (block == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return block;
}

void ReleasePixels(PixelBlock* block) {
    if (block == nullptr) return;
    if (!block->Pooled) {
        FreeBlock(block);
        return;
    }
    g_pool.push_back(block);
    while (g_pool.size() > kPoolBlocks || PoolBytes() > kPoolBytes) {
        FreeBlock(g_pool.front());
        g_pool.erase(g_pool.begin());
    }
}

void BeforePixelWrite(PixelBlock& block) {
    if (block.LentMark != 0)
        if (PixelBlockLender* lender = Lender()) lender->WaitUntilReturned(block);
    block.LentMark = 0;
}

void WaitForAllPixelReads() {
    if (PixelBlockLender* lender = Lender()) lender->WaitForAll();
}

}  // namespace win32
