#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace KelvorJSON {

class JSONValue;
using JSONArray = std::vector<JSONValue>;

// The members of a JSON object. Keys are unique (setting an existing key replaces its
// value in place). Insertion order is kept for readable output, but it carries no
// meaning: equality and hashing ignore it.
class JSONObject {
public:
    using Member = std::pair<std::string, JSONValue>;
    using const_iterator = std::vector<Member>::const_iterator;
    using iterator = std::vector<Member>::iterator;

    JSONObject() = default;
    JSONObject(std::initializer_list<Member> members);
    // From members that may repeat a key: each key keeps its last value, at the place of
    // its first appearance.
    [[nodiscard]] static JSONObject fromMembers(std::vector<Member> members);

    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] bool empty() const;
    void reserve(std::size_t count);

    // nullptr when the key is absent.
    [[nodiscard]] const JSONValue* find(std::string_view key) const;
    [[nodiscard]] JSONValue* find(std::string_view key);
    [[nodiscard]] bool contains(std::string_view key) const { return find(key) != nullptr; }

    // Replaces the value of an existing key, or appends the member.
    JSONValue& set(std::string key, JSONValue value);
    // The value under key, appended as null when absent.
    JSONValue& operator[](std::string_view key);
    // True when a member was removed.
    bool erase(std::string_view key);

    [[nodiscard]] const_iterator begin() const;
    [[nodiscard]] const_iterator end() const;
    [[nodiscard]] iterator begin();
    [[nodiscard]] iterator end();

    // Same set of keys with equal values under each; order plays no part.
    bool operator==(const JSONObject& other) const;

private:
    std::vector<Member> m_members;
};

// A piece of open JSON whose shape the model does not fix. Numbers are doubles, integers
// included; a number read from JSON text also keeps that text, so that writing it again gives
// the same digits (2^53 + 1 and 20-digit integers do not survive a double). A plain value:
// copies are deep and independent.
class JSONValue {
public:
    // Declaration order of the format's cases; `boolean` stands for the case named bool.
    enum class Kind { boolean, number, string, array, object, null };

    JSONValue() = default;   // null
    JSONValue(std::nullptr_t) {}
    JSONValue(bool value) : m_value(value) {}
    template<typename T>
        requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
    JSONValue(T value) : m_value(static_cast<double>(value))
    {
    }
    JSONValue(std::string value) : m_value(std::move(value)) {}
    JSONValue(std::string_view value) : m_value(std::string(value)) {}
    JSONValue(const char* value) : m_value(std::string(value)) {}
    JSONValue(JSONArray value) : m_value(std::move(value)) {}
    JSONValue(JSONObject value) : m_value(std::move(value)) {}
    // A number kept as its literal, which must follow the JSON number grammar and read as a
    // finite double (the reader checks both).
    [[nodiscard]] static JSONValue numberLiteral(std::string literal);

    [[nodiscard]] Kind kind() const;
    [[nodiscard]] bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    [[nodiscard]] bool isBool() const { return std::holds_alternative<bool>(m_value); }
    [[nodiscard]] bool isNumber() const
    {
        return std::holds_alternative<double>(m_value) || std::holds_alternative<NumberLiteral>(m_value);
    }
    [[nodiscard]] bool isString() const { return std::holds_alternative<std::string>(m_value); }
    [[nodiscard]] bool isArray() const { return std::holds_alternative<JSONArray>(m_value); }
    [[nodiscard]] bool isObject() const { return std::holds_alternative<JSONObject>(m_value); }

    // Checked access: nullptr (or none) when the value is of another kind.
    [[nodiscard]] std::optional<bool> asBool() const;
    [[nodiscard]] std::optional<double> asNumber() const;
    [[nodiscard]] const std::string* asString() const { return std::get_if<std::string>(&m_value); }
    // The literal of a number read from JSON text; nullptr for a number made from a double.
    [[nodiscard]] const std::string* numberLiteral() const;
    [[nodiscard]] const JSONArray* asArray() const { return std::get_if<JSONArray>(&m_value); }
    [[nodiscard]] JSONArray* asArray() { return std::get_if<JSONArray>(&m_value); }
    [[nodiscard]] const JSONObject* asObject() const { return std::get_if<JSONObject>(&m_value); }
    [[nodiscard]] JSONObject* asObject() { return std::get_if<JSONObject>(&m_value); }

    // The member of an object; nullptr when this is not an object or has no such member.
    [[nodiscard]] const JSONValue* member(std::string_view key) const;

    // The value as one line of text: integers as their literal digits when read from text,
    // other whole numbers below 1e15 as integer digits, strings
    // unquoted, containers as compact JSON, null as the empty text. Never fails.
    [[nodiscard]] std::string text() const;
    // Like text(), except that an array of strings gives them joined with "\n".
    [[nodiscard]] std::string linesText() const;
    // A boolean, or the exact strings "true" and "false"; none for everything else.
    [[nodiscard]] std::optional<bool> boolValue() const;

    // Same case and equal payload: numbers numerically (NaN equals nothing; two literals by
    // their exact decimal value, so 1.0 equals 1 but 2^53 + 1 is not 2^53), strings under
    // canonical equivalence, objects regardless of member order.
    bool operator==(const JSONValue& other) const;

    // Reads one JSON text (see JSONReader); throws JSONReadError.
    [[nodiscard]] static JSONValue parse(std::string_view text);
    [[nodiscard]] static JSONValue parse(const std::vector<std::uint8_t>& bytes);
    // Compact JSON with the writer's default options (see JSONWriter); throws JSONWriteError
    // for a non-finite number.
    [[nodiscard]] std::string serialized() const;

    [[nodiscard]] std::size_t hash() const;

private:
    struct NumberLiteral {
        std::string text;
    };
    std::variant<std::monostate, bool, double, std::string, JSONArray, JSONObject, NumberLiteral> m_value;
};

inline std::size_t JSONObject::size() const { return m_members.size(); }
inline bool JSONObject::empty() const { return m_members.empty(); }
inline void JSONObject::reserve(std::size_t count) { m_members.reserve(count); }
inline JSONObject::const_iterator JSONObject::begin() const { return m_members.begin(); }
inline JSONObject::const_iterator JSONObject::end() const { return m_members.end(); }
inline JSONObject::iterator JSONObject::begin() { return m_members.begin(); }
inline JSONObject::iterator JSONObject::end() { return m_members.end(); }

} // namespace KelvorJSON

template<>
struct std::hash<KelvorJSON::JSONValue> {
    std::size_t operator()(const KelvorJSON::JSONValue& value) const noexcept { return value.hash(); }
};
