#include <platform/LargeAllocations.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <unistd.h>

extern char end;   // the end of the program's data, after which its heap begins

namespace KelvorPlatform {

namespace {

constexpr std::size_t mappedFrom = 1024 * 1024;

// Set once large allocations are mapped: until then the heap itself may serve a mebibyte from
// its end, and take() would grow it instead of finding stretches.
std::atomic<bool> largeMapped = false;

// A block between the program's data and its break is the heap's; anything else is a mapping
// (or another allocator's).
bool onTheHeap(const void* block)
{
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    return at >= reinterpret_cast<std::uintptr_t>(&end) && at < reinterpret_cast<std::uintptr_t>(::sbrk(0));
}

} // namespace

void mapLargeAllocations()
{
    // A fixed threshold also turns off glibc's adaptive one. (A sanitizer's allocator refuses.)
    if (::mallopt(M_MMAP_THRESHOLD, mappedFrom) == 1)
        largeMapped = true;
}

void mergeFreedBlocksAtOnce()
{
    ::mallopt(M_MXFAST, 0);   // a sanitizer's allocator refuses, and has no such bins
}

void HeapStretches::take()
{
    if (!largeMapped)
        return;
    // Each request takes the smallest stretch that fits; the first one that comes as a mapping of
    // its own says no stretch is left. The bound only keeps a broken layout from looping long.
    for (int taken = 0; taken < 65536; ++taken) {
        void* block = std::malloc(mappedFrom);
        if (!block)
            return;
        if (!onTheHeap(block)) {
            std::free(block);
            return;
        }
        m_held.push_back(block);
    }
}

void HeapStretches::release()
{
    for (void* block : m_held)
        std::free(block);
    m_held.clear();
}

} // namespace KelvorPlatform
