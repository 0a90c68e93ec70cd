#pragma once
#include <TrevixKit/model/Forward.h>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace TrevixKit {

// Finds secret values typed in plain text into a collection (authorization attributes,
// secret headers, a Socket.IO handshake payload), where they would be saved into shared
// files and committed. Stateless; any thread.
struct WrittenSecrets {
    struct Finding {
        struct Auth {
            std::string type;   // the authorization kind
            std::string key;    // the attribute
            bool operator==(const Auth&) const = default;
        };
        struct Header {
            std::string name;   // as the user wrote it
            bool operator==(const Header&) const = default;
        };
        struct HandshakePayload {
            std::string key;    // as written between its quotation marks
            bool operator==(const HandshakePayload&) const = default;
        };
        using Place = std::variant<Auth, Header, HandshakePayload>;

        std::optional<std::string> itemID;   // absent for the collection's own authorization
        Place place;
        bool operator==(const Finding&) const = default;
    };

    // One JSON string member: key and value exactly as written (escapes kept), and the
    // byte range of the value inside the text.
    struct StringPair {
        std::string key;
        std::string value;
        std::size_t valueStart = 0;
        std::size_t valueLength = 0;
        bool operator==(const StringPair&) const = default;
    };

    // Authorization kind -> attributes that hold secrets.
    static const std::map<std::string, std::set<std::string>>& secretAttributes();
    // Lower-case header names.
    static const std::set<std::string>& secretHeaders();
    // JSON keys lower-cased with every "_" and "-" removed.
    static const std::set<std::string>& secretKeys();

    static std::vector<Finding> findings(const Collection&);
    // The same, of only the items (and the collection's own authorization) whose id `wanted`
    // takes: the others are passed over unread.
    static std::vector<Finding> findings(const Collection&, const std::function<bool(const std::string& id)>& wanted);
    // The item's own findings, without its children's: for a walk that goes a slice at a time.
    static std::vector<Finding> itemFindings(const Item&);
    // Whether a value holds a literal credential rather than only {{name}} references
    // (optionally after a "Bearer", "Basic" or "Token" scheme word).
    static bool hasLiteralValue(std::string_view value);
    static std::vector<StringPair> stringPairs(std::string_view text);

    static std::vector<Finding::Place> authFindings(const std::optional<TrevixKit::Auth>&);
    static std::vector<Finding::Place> headerFindings(const std::vector<KeyValue>& rows);
    static std::vector<Finding::Place> payloadFindings(std::string_view payload);

    // Puts `replacement` in place of the value of the first string member named `key` whose
    // value is a literal; gives the old value text, or none (text unchanged).
    static std::optional<std::string> replaceValue(std::string_view key, std::string& text,
                                                   std::string_view replacement);
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::WrittenSecrets::Finding> {
    std::size_t operator()(const TrevixKit::WrittenSecrets::Finding&) const noexcept;
};
