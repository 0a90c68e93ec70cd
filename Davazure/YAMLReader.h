#pragma once
#include <Davazure/OpenAPIValue.h>
#include <platform/Error.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Davazure {

// Reads the text of a YAML document into an OpenAPIValue: libyaml does the syntax (through the
// platform's composer); this reader types plain scalars (null, bool, int and float only; numbers
// come out as JSON number text), applies merge keys ("<<"), keeps member order, and bounds the
// work: at most maxValues nodes in the text, at most maxValues converted values (aliases count
// each time they are reached, though they are held once) and maxDepth levels of nesting.
class YAMLReader {
public:
    static constexpr int maxDepth = 128;
    static constexpr std::int64_t maxValues = 5'000'000;

    class Failure final : public KelvorPlatform::Error {
    public:
        Failure(std::optional<std::int64_t> line, std::optional<std::int64_t> column, std::string message,
                bool tooLarge = false)
            : line(line), column(column), message(std::move(message)), tooLarge(tooLarge)
        {
        }
        std::string description() const override { return message; }
        std::optional<std::int64_t> line;     // from 1; absent for the reader's own faults
        std::optional<std::int64_t> column;   // from 1
        std::string message;
        bool tooLarge;   // the text holds more values than allowed, before any alias is followed
    };

    // Throws Failure. Any thread; stack use is bounded whatever the input. The text may hold at
    // most maxValues nodes (checked while composing, before the tree is built); following its
    // aliases may reach at most as many values.
    static OpenAPIValue read(std::string_view text, std::int64_t maxValues = YAMLReader::maxValues);
    static OpenAPIValue parse(std::string_view text, std::int64_t maxValues = YAMLReader::maxValues);   // the same; kept apart for the fuzzer
    // The same, counting the nodes of the text into valuesRead.
    static OpenAPIValue read(std::string_view text, std::int64_t maxValues, std::int64_t& valuesRead);
};

} // namespace Davazure
