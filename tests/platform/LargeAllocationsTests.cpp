#include <platform/LargeAllocations.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace {

// Whether a fresh 2 MiB buffer is a mapping of its own, after a 16 MiB one was freed (which
// raises glibc's adaptive threshold above 2 MiB). Runs in a child: it changes the allocator.
int secondBufferMapped(bool mapLarge)
{
    if (mapLarge)
        KelvorPlatform::mapLargeAllocations();
    char* volatile first = static_cast<char*>(std::malloc(16u << 20));
    std::memset(first, 1, 64);
    std::free(first);
    const auto before = ::mallinfo2().hblks;
    char* volatile second = static_cast<char*>(std::malloc(2u << 20));
    std::memset(second, 1, 64);
    const bool mapped = ::mallinfo2().hblks == before + 1;
    std::free(second);
    return mapped ? 0 : 1;
}

// Whether a buffer doubling from 64 KiB to 16 MiB stays on the heap past 2 MiB, grown through a
// free stretch of 32 MiB that many small blocks left. Runs in a child: it changes the allocator.
int grownOnTheHeap(bool stretchesHeld)
{
    KelvorPlatform::mapLargeAllocations();
    std::vector<char*> small;
    for (int index = 0; index < 32 * 1024; ++index) {
        small.push_back(static_cast<char*>(std::malloc(1000)));
        std::memset(small.back(), 1, 1000);
    }
    char* volatile pin = static_cast<char*>(std::malloc(64));   // keeps the stretch off the heap's end
    for (char* block : small)
        std::free(block);
    KelvorPlatform::HeapStretches stretches;
    bool onHeap = false;
    std::size_t size = 64 * 1024;
    char* buffer = static_cast<char*>(std::malloc(size));
    for (; size <= (16u << 20); size *= 2) {
        if (stretchesHeld)
            stretches.take();
        buffer = static_cast<char*>(std::realloc(buffer, size));
        std::memset(buffer + size / 2, 2, size / 2);
        if (size > (2u << 20) && buffer < static_cast<char*>(::sbrk(0)))
            onHeap = true;
    }
    std::free(buffer);
    std::free(pin);
    return onHeap ? 1 : 0;
}

// Whether many freed small blocks wait apart, unmerged, for a later large allocation to merge
// them all at once. Runs in a child: it changes the allocator.
int freedBlocksWaitUnmerged(bool mergeAtOnce)
{
    if (mergeAtOnce)
        KelvorPlatform::mergeFreedBlocksAtOnce();
    std::vector<char*> small;
    for (int index = 0; index < 10000; ++index) {
        small.push_back(static_cast<char*>(std::malloc(48)));
        std::memset(small.back(), 1, 48);
    }
    char* volatile pin = static_cast<char*>(std::malloc(64));   // keeps them off the heap's end
    for (std::size_t index = 0; index < small.size(); index += 2)
        std::free(small[index]);
    const bool waiting = ::mallinfo2().fsmblks > 0;
    for (std::size_t index = 1; index < small.size(); index += 2)
        std::free(small[index]);
    std::free(pin);
    return waiting ? 1 : 0;
}

} // namespace

// Freed small blocks go back into the heap as they are freed, not into bins that the next paint
// merges in one long step.
TEST(LargeAllocations, FreedSmallBlocksAreMergedAsTheyAreFreed)
{
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizer's allocator replaces glibc's";
#endif
    EXPECT_EXIT(std::exit(freedBlocksWaitUnmerged(true)), ::testing::ExitedWithCode(0), "");
    // Without it, glibc keeps them apart: the case above is real.
    EXPECT_EXIT(std::exit(freedBlocksWaitUnmerged(false)), ::testing::ExitedWithCode(1), "");
}

// A buffer on the heap grows by copying itself into fresh pages; a mapped one grows in place.
TEST(LargeAllocations, ABufferStaysMappedAfterALargerOneWasFreed)
{
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizer's allocator replaces glibc's";
#endif
    EXPECT_EXIT(std::exit(secondBufferMapped(true)), ::testing::ExitedWithCode(0), "");
    // Without it, glibc's adaptive threshold puts the buffer on the heap: the case above is real.
    EXPECT_EXIT(std::exit(secondBufferMapped(false)), ::testing::ExitedWithCode(1), "");
}

// A growing buffer leaves the heap at a mebibyte while its free stretches are held, instead of
// growing through one and then being copied out of it whole.
TEST(LargeAllocations, ABufferLeavesTheHeapWhileItsFreeStretchesAreHeld)
{
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizer's allocator replaces glibc's";
#endif
    EXPECT_EXIT(std::exit(grownOnTheHeap(true)), ::testing::ExitedWithCode(0), "");
    // Without them, the buffer grows through the stretch: the case above is real.
    EXPECT_EXIT(std::exit(grownOnTheHeap(false)), ::testing::ExitedWithCode(1), "");
}
