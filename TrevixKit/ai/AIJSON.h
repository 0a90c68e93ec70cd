#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace TrevixKit {

// The JSON of the AI link's answers. Objects keep their members in the order they were
// added (a name may occur twice), so answers read the same every time.
class AIJSON {
public:
    using Array = std::vector<AIJSON>;
    using Object = std::vector<std::pair<std::string, AIJSON>>;
    struct Null {
        bool operator==(const Null&) const = default;
    };

    AIJSON() = default;   // null
    [[nodiscard]] static AIJSON boolean(bool value) { return AIJSON(value); }
    [[nodiscard]] static AIJSON integer(std::int64_t value) { return AIJSON(value); }
    [[nodiscard]] static AIJSON string(std::string value) { return AIJSON(std::move(value)); }
    [[nodiscard]] static AIJSON array(Array elements) { return AIJSON(std::move(elements)); }
    [[nodiscard]] static AIJSON object(Object members) { return AIJSON(std::move(members)); }

    [[nodiscard]] const bool* asBoolean() const { return std::get_if<bool>(&m_value); }
    [[nodiscard]] const std::int64_t* asInteger() const { return std::get_if<std::int64_t>(&m_value); }
    [[nodiscard]] const std::string* asString() const { return std::get_if<std::string>(&m_value); }
    [[nodiscard]] const Array* asArray() const { return std::get_if<Array>(&m_value); }
    [[nodiscard]] const Object* asObject() const { return std::get_if<Object>(&m_value); }
    [[nodiscard]] bool isNull() const { return std::holds_alternative<Null>(m_value); }

    // Compact text: no spaces, members in order, strings quoted as the AI link quotes them.
    [[nodiscard]] std::string text() const;
    void write(std::string& out) const;

    bool operator==(const AIJSON&) const = default;

private:
    template<typename T>
    explicit AIJSON(T value) : m_value(std::move(value))
    {
    }
    std::variant<Null, bool, std::int64_t, std::string, Array, Object> m_value;
};

} // namespace TrevixKit
