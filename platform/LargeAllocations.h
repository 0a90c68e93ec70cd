#pragma once

#include <vector>

namespace KelvorPlatform {

// Gives every allocation of a mebibyte or more its own mapping, for the whole process. Call it
// once at the start of main, before other threads allocate.
//
// Large buffers (a response's text, a document's block tables) grow by doubling. Once glibc's
// adaptive mmap threshold has risen (it follows the largest mapping freed, up to 32 MiB), such
// buffers come from the heap, and every doubling copies the whole buffer into fresh pages: a
// single step of 100-400 ms at 16-32 MiB. A buffer with its own mapping grows by mremap, without
// a copy, and returns its memory to the system as soon as it is freed.
void mapLargeAllocations();

// Frees small blocks into the heap's ordinary bins at once, for the whole process. Call it once
// at the start of main, before other threads allocate.
//
// glibc keeps freed small blocks apart ("fast bins") and merges them all, in one go, on the next
// large allocation or free: after a big space's items are freed (a reread, an import, a move)
// that is millions of blocks, and a paint or a tab's page that allocates an image buffer then
// holds the window for 20-30 ms. Each thread's own cache of small blocks still serves the hot
// sizes.
void mergeFreedBlocksAtOnce();

// The heap's free stretches of a mebibyte or more, held while this lives.
//
// The heap still serves a large allocation from a free stretch it has (what many small blocks,
// such as a closed document's, left when freed), and a buffer placed there grows in place through
// the rest of the stretch: a text document's buffer, which the program doesn't allocate itself,
// reaches 16-32 MiB in the heap and then moves to a mapping with one copy into fresh pages, a
// step of 100-200 ms. While the stretches are held such a buffer leaves the heap at a mebibyte.
// Holding them touches no page: they are free memory. Where large allocations are not mapped
// (another allocator, a sanitizer's) nothing is held. One thread.
class HeapStretches {
public:
    HeapStretches() = default;
    ~HeapStretches() { release(); }
    HeapStretches(const HeapStretches&) = delete;
    HeapStretches& operator=(const HeapStretches&) = delete;

    // Holds what is free now: call it again after frees, before the growth it guards.
    void take();
    // Frees what it holds.
    void release();
    bool holdsAny() const { return !m_held.empty(); }

private:
    std::vector<void*> m_held;
};

} // namespace KelvorPlatform
