#include <platform/LargeAllocations.h>

#include <malloc.h>

namespace KelvorPlatform {

void mapLargeAllocations()
{
    // A fixed threshold also turns off glibc's adaptive one.
    ::mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
}

} // namespace KelvorPlatform
