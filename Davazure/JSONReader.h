#pragma once
#include <Davazure/OpenAPIValue.h>
#include <platform/Error.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace Davazure {

// A strict JSON reader: the JSON module's parser in its strict mode (the JSON grammar and nothing
// more), member order and number texts kept, invalid UTF-8 and lone surrogates read as U+FFFD,
// stopping at the first fault with its byte offset. Pure; may run on any thread.
class JSONReader {
public:
    static constexpr int maxDepth = 128;

    class Failure final : public KelvorPlatform::Error {
    public:
        Failure(std::int64_t offset, std::string message, bool tooLarge = false)
            : offset(offset), message(std::move(message)), tooLarge(tooLarge)
        {
        }
        std::string description() const override { return message; }
        std::int64_t offset;
        std::string message;
        bool tooLarge;   // the text is valid as far as read, but holds more values than allowed
    };

    struct Position {
        std::int64_t line;
        std::int64_t column;
        bool operator==(const Position&) const = default;
    };

    static constexpr std::int64_t maxValues = 5'000'000;

    // Throws Failure on the first fault, and (tooLarge) at the value past maxValues.
    static OpenAPIValue parse(std::string_view bytes, std::int64_t maxValues = JSONReader::maxValues);
    // The same, counting the values read into valuesRead.
    static OpenAPIValue parse(std::string_view bytes, std::int64_t maxValues, std::int64_t& valuesRead);
    // The same, telling too whether some member may name another file or schema: a "$ref" whose
    // text is not empty and does not start with "#", or any "$id". When false, a walk looking for
    // such members would find none.
    static OpenAPIValue parse(std::string_view bytes, std::int64_t maxValues, std::int64_t& valuesRead, bool& mayNameOthers);
    // Line and column (from 1) of a byte offset; the column counts characters.
    static Position position(std::int64_t offset, std::string_view bytes);
};

// The sentence for a document that holds more values than a read may build.
std::string tooManyValuesMessage(std::int64_t maxValues);

} // namespace Davazure
