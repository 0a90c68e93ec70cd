#pragma once
#include <Davazure/OpenAPIValue.h>
#include <platform/Error.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace Davazure {

// A strict JSON reader: the JSON grammar and nothing more, member order and number texts kept,
// stopping at the first fault with its byte offset. Pure; may run on any thread.
class JSONReader {
public:
    static constexpr int maxDepth = 128;

    class Failure final : public KelvorPlatform::Error {
    public:
        Failure(std::int64_t offset, std::string message) : offset(offset), message(std::move(message)) {}
        std::string description() const override { return message; }
        std::int64_t offset;
        std::string message;
    };

    struct Position {
        std::int64_t line;
        std::int64_t column;
        bool operator==(const Position&) const = default;
    };

    // Throws Failure on the first fault.
    static OpenAPIValue parse(std::string_view bytes);
    // Line and column (from 1) of a byte offset; the column counts characters.
    static Position position(std::int64_t offset, std::string_view bytes);
};

} // namespace Davazure
