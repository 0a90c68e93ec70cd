#pragma once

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

} // namespace KelvorPlatform
