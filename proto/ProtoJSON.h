#pragma once
#include <platform/Error.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace TrevixProto {

// The JSON value of the gRPC side. Numbers keep the exact text they were written as
// (64-bit integers and long decimals pass through unchanged) and objects keep their
// members in input order, duplicates included.
class ProtoJSON {
public:
    enum class Kind { bool_, number, string, array, object, null };
    struct Member;
    using Array = std::vector<ProtoJSON>;
    using Object = std::vector<Member>;

    ProtoJSON();   // null
    ~ProtoJSON();
    ProtoJSON(const ProtoJSON&);
    ProtoJSON(ProtoJSON&&) noexcept;
    ProtoJSON& operator=(const ProtoJSON&);
    ProtoJSON& operator=(ProtoJSON&&) noexcept;
    static ProtoJSON null() { return ProtoJSON(); }
    static ProtoJSON boolean(bool value);
    static ProtoJSON number(std::string text);
    static ProtoJSON string(std::string value);
    static ProtoJSON array();
    static ProtoJSON array(Array elements);
    static ProtoJSON object();
    static ProtoJSON object(Object members);

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    bool isNull() const { return kind() == Kind::null; }
    bool boolValue() const { return std::get<bool>(m_value); }
    const std::string& numberText() const { return std::get<Number>(m_value).text; }
    const std::string& stringValue() const { return std::get<std::string>(m_value); }
    const Array& arrayValue() const { return std::get<Array>(m_value); }
    Array& arrayValue() { return std::get<Array>(m_value); }
    const Object& objectValue() const { return std::get<Object>(m_value); }
    Object& objectValue() { return std::get<Object>(m_value); }

    // Parses a whole JSON text; values may sit inside at most maxDepth - 1 levels of
    // arrays and objects. Throws ProtoJSONSyntaxError.
    static ProtoJSON parse(std::string_view text, int maxDepth);

    std::string text(bool pretty) const;
    std::string prettyText() const { return text(true); }
    std::string compactText() const { return text(false); }
    void appendText(bool pretty, std::string& out, int level = 0) const;

    // Appends a JSON string literal.
    static void appendQuoted(std::string_view value, std::string& out);

    bool operator==(const ProtoJSON& other) const;

private:
    struct Number {
        std::string text;
        bool operator==(const Number&) const = default;
    };
    // Order matches Kind.
    std::variant<bool, Number, std::string, Array, Object, std::monostate> m_value;
};

struct ProtoJSON::Member {
    std::string key;
    ProtoJSON value;
    bool operator==(const Member&) const = default;
};

// Defined here, where Member is complete.
inline ProtoJSON::ProtoJSON() : m_value(std::monostate{}) {}
inline ProtoJSON::~ProtoJSON() = default;
inline ProtoJSON::ProtoJSON(const ProtoJSON&) = default;
inline ProtoJSON::ProtoJSON(ProtoJSON&&) noexcept = default;
inline ProtoJSON& ProtoJSON::operator=(const ProtoJSON&) = default;
inline ProtoJSON& ProtoJSON::operator=(ProtoJSON&&) noexcept = default;

class ProtoJSONSyntaxError final : public KelvorPlatform::Error {
public:
    ProtoJSONSyntaxError(int line, int column, std::string reason)
        : line(line), column(column), reason(std::move(reason)) {}
    int line;
    int column;
    std::string reason;
    // "The JSON isn’t valid: <reason> (line <l>, column <c>)."
    std::string description() const override;
    bool operator==(const ProtoJSONSyntaxError& other) const
    {
        return line == other.line && column == other.column && reason == other.reason;
    }
};

} // namespace TrevixProto
