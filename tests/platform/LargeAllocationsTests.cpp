#include <platform/LargeAllocations.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>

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

} // namespace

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
