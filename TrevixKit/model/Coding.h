#pragma once
// Reading and writing the model's JSON forms: the decoding error with its coding path,
// and the few accessors every model reader and writer goes through.
#include <TrevixKit/model/CodingOptions.h>
#include <TrevixKit/model/JSONValue.h>
#include <platform/Error.h>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace TrevixKit {

// A value that a reader could not use. Carries the coding path (member names and list
// positions from the top of the document down to the value) where the format needs it.
class DecodingError final : public KelvorPlatform::Error {
public:
    enum class Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };
    using PathComponent = std::variant<std::string, std::size_t>;   // member name or list position

    static DecodingError typeMismatch(std::string expected);
    // A type mismatch whose detail is the whole sentence given.
    static DecodingError typeMismatchSaying(std::string detail);
    static DecodingError keyNotFound(std::string key);
    static DecodingError dataCorrupted(std::string detail);

    Kind kind() const { return m_kind; }
    const std::vector<PathComponent>& path() const { return m_path; }
    const std::string& detail() const { return m_detail; }
    // The caller that read the failing value adds where it was, outermost last.
    DecodingError& under(PathComponent component);

    std::string description() const override;

private:
    DecodingError(Kind kind, std::string detail) : m_kind(kind), m_detail(std::move(detail)) {}
    Kind m_kind;
    std::string m_detail;
    std::vector<PathComponent> m_path;
};

namespace Coding {

// Queries on a value; a missing member is a null pointer.
const JSONValue* member(const JSONValue& object, std::string_view key);   // null when not an object
bool has(const JSONValue& object, std::string_view key);                  // present, null included
bool isNull(const JSONValue* value);                                      // missing or JSON null
bool isObject(const JSONValue* value);
bool isArray(const JSONValue* value);
const std::string* string(const JSONValue* value);
std::optional<bool> boolean(const JSONValue* value);
std::optional<double> number(const JSONValue* value);
std::optional<std::int64_t> integer(const JSONValue* value);   // a whole number in range
const std::vector<JSONValue>* array(const JSONValue* value);
void forEachMember(const JSONValue& object, const std::function<void(const std::string&, const JSONValue&)>& visit);
std::string text(const JSONValue& value);        // the one rule that turns a value into text
std::string linesText(const JSONValue& value);   // an array of strings as lines, else text
std::optional<bool> boolValue(const JSONValue& value);   // true, false, "true", "false"

// Making values.
JSONValue null();
JSONValue string(std::string text);
JSONValue boolean(bool value);
JSONValue number(double value);
JSONValue array(std::vector<JSONValue> elements);
JSONValue object(JSONObject members);

// Failing reads.
void requireObject(const JSONValue& value);   // throws typeMismatch
const std::vector<JSONValue>& requireArray(const JSONValue& value);

// Strict optional members: missing or null gives none, another JSON type throws (the
// member's name added to the path).
std::optional<std::string> optionalString(const JSONValue& object, std::string_view key);
std::optional<bool> optionalBool(const JSONValue& object, std::string_view key);
std::optional<double> optionalNumber(const JSONValue& object, std::string_view key);
std::optional<std::int64_t> optionalInteger(const JSONValue& object, std::string_view key);

// Reads every element with read; a failing element fails the whole list, its position
// added to the error's path.
template<class T, class Read>
std::vector<T> decodeList(const JSONValue& value, Read read)
{
    const auto& elements = requireArray(value);
    std::vector<T> result;
    result.reserve(elements.size());
    for (std::size_t index = 0; index < elements.size(); ++index) {
        try {
            result.push_back(read(elements[index]));
        } catch (DecodingError& error) {
            error.under(index);
            throw;
        }
    }
    return result;
}

// Reads the member key with read, adding the key to the error's path on failure.
template<class Read>
auto decodeMember(const JSONValue& value, std::string_view key, Read read) -> decltype(read(value))
{
    try {
        return read(value);
    } catch (DecodingError& error) {
        error.under(std::string(key));
        throw;
    }
}

// Writing a list.
template<class T, class Write>
JSONValue encodeList(const std::vector<T>& values, Write write)
{
    std::vector<JSONValue> elements;
    elements.reserve(values.size());
    for (const auto& value : values)
        elements.push_back(write(value));
    return array(std::move(elements));
}

// The lenient readers of free-text members every model reader uses: never fail.
// decodeText: any value but null as its text form. decodeDescription: a non-empty string,
// or the text of an object's "content" member.
std::optional<std::string> decodeText(const JSONValue& object, std::string_view key);
std::optional<std::string> decodeDescription(const JSONValue& object, std::string_view key);

} // namespace Coding
} // namespace TrevixKit
