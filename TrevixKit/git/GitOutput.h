#pragma once
#include <platform/Bytes.h>

#include <cstdint>
#include <string>
#include <vector>

namespace TrevixKit {

// The result of one git run.
struct GitOutput {
    std::int32_t status = 0;   // the exit code, or the number of the signal that ended git
    KelvorPlatform::Bytes data;   // standard output, unchanged
    std::string errors;        // standard error as UTF-8 (ill-formed bytes become U+FFFD)

    // Standard output as UTF-8 (ill-formed bytes become U+FFFD), untrimmed.
    std::string text() const;
    // Standard output split at every NUL, empty pieces kept: "a\0b\0" gives "a", "b", "";
    // empty output gives one empty piece. Each piece is decoded like text().
    std::vector<std::string> fields() const;
};

} // namespace TrevixKit
