#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace Davazure {

// How a sample value is built. Every caller passes all four fields.
struct OpenAPISampleOptions {
    // Which members are left out: writeOnly ones in a response, readOnly ones in a request. The
    // schema validator reads it the same way.
    enum class Direction : std::uint8_t { response, request };

    Direction direction = Direction::response;
    std::map<std::string, std::string> pathParameters;   // fill properties of the top-level object
    std::int64_t maxDepth = 32;                          // objects and arrays this deep are empty
    std::int64_t maxValues = 10000;                      // past this many values, containers are empty
};

} // namespace Davazure
