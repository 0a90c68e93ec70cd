#pragma once
#include <TrevixKit/model/Forward.h>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace TrevixKit {

// Finds secret values typed in plain text into a collection (authorization attributes,
// secret headers, a Socket.IO handshake payload), where they would be saved into shared
// files and committed. The functions are stateless, for any thread; a Walk is one thread's at a time.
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

    // The collection's own authorization first, then its items in tree order (a folder before
    // its children).
    static std::vector<Finding> findings(const Collection&);
    // The same, of only the items (and the collection's own authorization) whose id `wanted`
    // takes: the others are passed over unread.
    static std::vector<Finding> findings(const Collection&, const std::function<bool(const std::string& id)>& wanted);

    // The walk findings() makes, able to stop after any number of items and go on later, so that
    // a big collection can be looked through between other work; run to its end it holds what
    // findings() gives. Between steps it keeps positions only, never a reference into the
    // collection: each step is handed the collection again, and it must be the same one, unchanged
    // (an edit between steps calls for a new walk). A collection that no longer fits the
    // positions ends the walk rather than reading outside it.
    class Walk {
    public:
        // Every item, as findings(collection).
        Walk() = default;
        // Only what `wanted` takes, as findings(collection, wanted).
        explicit Walk(std::function<bool(const std::string& id)> wanted);

        // Visits up to `count` more items, adding their findings (the first step adds the
        // collection's own authorization before any item); gives how many it visited.
        std::size_t step(const Collection&, std::size_t count);
        // Known as soon as the step that visited the last item returns.
        bool done() const { return m_done; }
        const std::vector<Finding>& findings() const { return m_findings; }
        std::vector<Finding> takeFindings() { return std::move(m_findings); }

    private:
        bool isWanted(const std::string& id) const { return !m_wanted || m_wanted(id); }

        std::function<bool(const std::string&)> m_wanted;
        // The next position in each list open along the walk: the collection's items, then the
        // children of the folder last visited in the list before.
        std::vector<std::size_t> m_next;
        bool m_started = false;
        bool m_done = false;
        std::vector<Finding> m_findings;
    };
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
