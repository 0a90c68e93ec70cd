#pragma once
// Text from a peer put inside one of the program's sentences: wrapped so that whatever it
// holds (a right-to-left name, an override, an unmatched isolate) reorders only itself and
// never the words around it. Lives here so that the protocol libraries can use it too.
#include <string>
#include <string_view>

namespace KelvorPlatform {

// The text kept as written but wrapped in FIRST STRONG ISOLATE … POP DIRECTIONAL ISOLATE,
// each paragraph on its own, with as many isolates as its own unmatched ones need. Text with
// nothing that can reorder (no right-to-left letter, no bidi control) comes back as it is.
// Invalid UTF-8 becomes U+FFFD where wrapping is needed.
std::string bidiIsolated(std::string_view text);

} // namespace KelvorPlatform
