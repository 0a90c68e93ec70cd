#pragma once
#include <TrevixKit/model/Forward.h>
#include <TrevixKit/model/JSONValue.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// The authorization of a request, connection, folder or collection: the type in force and
// the attribute rows of every type name (so switching the type back keeps what was typed).
struct Auth {
    enum class Kind { noauth, basic, bearer, apikey };
    static constexpr std::array allKinds {Kind::noauth, Kind::basic, Kind::bearer, Kind::apikey};
    static std::string_view rawValue(Kind);
    static std::optional<Kind> kind(std::string_view rawValue);

    struct Attribute {
        std::string key;
        JSONValue value;
        std::optional<std::string> type;   // "string" for rows made here

        Attribute(std::string key, JSONValue value, std::optional<std::string> type);
        bool operator==(const Attribute&) const;
    };

    std::string type = "noauth";
    std::map<std::string, std::vector<Attribute>> parameters;

    Auth() = default;
    explicit Auth(std::string type) : type(std::move(type)) {}
    static Auth none() { return Auth(); }

    std::optional<Kind> kind() const { return kind(type); }
    // The text of the first attribute of that name in the list of the type in force;
    // empty when there is none.
    std::string value(std::string_view key) const;
    void setValue(std::string value, std::string_view key);

    static Auth decode(const JSONValue&, const CodingOptions&);
    JSONValue encode(const CodingOptions&) const;   // the v2.0 object form when collectionV20

    bool operator==(const Auth&) const;
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::Auth::Attribute> {
    std::size_t operator()(const TrevixKit::Auth::Attribute&) const noexcept;
};
template<>
struct std::hash<TrevixKit::Auth> {
    std::size_t operator()(const TrevixKit::Auth&) const noexcept;
};
