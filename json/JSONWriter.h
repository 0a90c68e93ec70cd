#pragma once
#include <json/JSONValue.h>
#include <platform/Error.h>

#include <optional>
#include <string>

namespace KelvorJSON {

// A value that JSON cannot hold (a NaN or an infinite number).
class JSONWriteError final : public KelvorPlatform::Error {
public:
    std::string description() const override;
};

// JSONValue to JSON text. The defaults give compact text with "/" escaped as "\/",
// non-ASCII written as UTF-8 and numbers in their shortest round-trip form without a
// trailing ".0". Invalid UTF-8 inside strings comes out as U+FFFD. Any thread.
class JSONWriter {
public:
    struct Options {
        bool sortedKeys = false;      // members by the code points of their keys
        bool prettyPrinted = false;   // one member or element per line
        std::string indent = "  ";    // one level, when pretty-printed
        // Between a key and its value; by default ":" compact and " : " pretty-printed.
        std::optional<std::string> colon;
        bool escapeSlashes = true;    // "/" written as "\/"
        std::string newline = "\n";   // line break, when pretty-printed
    };

    // Throws JSONWriteError for a NaN or infinite number anywhere in the value.
    [[nodiscard]] static std::string write(const JSONValue& value, const Options& options);
    [[nodiscard]] static std::string write(const JSONValue& value) { return write(value, Options{}); }

    // The form of space files: pretty-printed, keys sorted, "/" not escaped, a final line
    // feed, so equal values give equal bytes. Throws JSONWriteError.
    [[nodiscard]] static std::string spaceFileData(const JSONValue& value);

    // The shortest text that reads back as the same double; whole numbers have no
    // fraction ("1", "-0" for minus zero). The double must be finite.
    [[nodiscard]] static std::string numberText(double number);
    // A string literal, quotation marks included, escaped as the options say.
    [[nodiscard]] static std::string quoted(std::string_view text, bool escapeSlashes = true);

    // How a string literal is escaped. Always: '"' and '\' after a backslash, control characters
    // as \b \t \n \f \r or else \u00xx (lower-case hex); everything else as it is unless asked.
    struct Escaping {
        bool slashes = true;           // "/" as "\/"
        bool lineSeparators = false;   // U+2028 and U+2029 as \u2028 and \u2029 (they end a JavaScript line)
        bool repairUTF8 = true;        // ill-formed UTF-8 as U+FFFD; off, such bytes pass as they are
    };
    // Appends the string literal, quotation marks included.
    static void appendQuoted(std::string& out, std::string_view text, const Escaping& escaping);
};

} // namespace KelvorJSON
