#pragma once
#include <json/JSONValue.h>
#include <platform/Error.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorJSON {

// A JSON text that could not be read. offset is a byte offset into the text; line and
// column (both from 1, column counted in bytes) point at the same place for people.
class JSONReadError final : public KelvorPlatform::Error {
public:
    enum class Kind {
        empty,               // nothing but whitespace
        unexpectedEnd,       // the text stops inside a value
        unexpectedCharacter, // a byte that cannot stand where it is
        invalidNumber,       // a number outside the JSON grammar
        numberOutOfRange,    // a number too large for a double
        invalidEscape,       // an unknown escape or a broken \u escape
        invalidUnicode,      // invalid UTF-8, or a lone surrogate escape
        controlCharacter,    // a raw control character inside a string
        tooDeep,             // nested deeper than JSONReader::maxDepth
        trailingText,        // text after the top-level value
        tooLarge,            // past the 4 GiB or the element count one document may hold
    };

    JSONReadError(Kind kind, std::size_t offset, std::size_t line, std::size_t column);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] std::size_t offset() const { return m_offset; }
    [[nodiscard]] std::size_t line() const { return m_line; }
    [[nodiscard]] std::size_t column() const { return m_column; }
    std::string description() const override;

private:
    Kind m_kind;
    std::size_t m_offset;
    std::size_t m_line;
    std::size_t m_column;
};

// Strict JSON (RFC 8259) into a JSONValue: any value may stand at the top, a UTF-8
// byte-order mark is skipped, strings must be valid UTF-8 without raw control characters,
// and a key given twice keeps its last value. Reads through JSONSource's strict parse. Any
// thread.
class JSONReader {
public:
    static constexpr std::size_t maxDepth = 512;

    [[nodiscard]] static JSONValue read(std::string_view text);
    [[nodiscard]] static JSONValue read(const std::vector<std::uint8_t>& bytes);
};

} // namespace KelvorJSON
