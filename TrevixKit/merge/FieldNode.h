#pragma once
#include <TrevixKit/merge/SpaceFileKind.h>
#include <TrevixKit/model/JSONValue.h>
#include <TrevixKit/model/KeyValue.h>
#include <TrevixKit/model/RequestURL.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TrevixKit {

// One node of the fixed description of a space item file's JSON: which members are fields, which
// lists are matched row by row, which texts go line by line, and the labels the user reads.
// Immutable and shared; the trees of the four kinds are built once. Absent values are passed as
// nullptr. Any thread.
class FieldNode {
public:
    enum class Kind { value, text, object, rows, url, auth };

    // How the value of a value node is shown.
    struct Display {
        enum class Kind { onOff, plain, language, bodyMode, auth, position, qos };
        Kind kind = Kind::plain;
        bool inverted = false;   // onOff: the member says "disabled" while the label says "Enabled"

        static Display plain() { return {}; }
        static Display onOff(bool inverted) { return {Kind::onOff, inverted}; }
        static Display of(Kind kind) { return {kind, false}; }
        bool operator==(const Display&) const = default;
    };

    // What a list of rows holds.
    struct Rows {
        enum class Kind { keyValue, events, examples, authParameters, messages, listenedEvents, topics };
        Kind kind = Kind::keyValue;
        std::string noun;           // keyValue: the name of one row
        bool ignoringCase = false;  // keyValue: keys compare without regard to case

        static Rows keyValue(std::string noun, bool ignoringCase) { return {Kind::keyValue, std::move(noun), ignoringCase}; }
        static Rows of(Kind kind) { return {kind, {}, false}; }

        std::string key(const JSONValue& row) const;
        std::string label(const JSONValue& row) const;
        std::string summary(const JSONValue& row) const;
        std::shared_ptr<const FieldNode> node(const JSONValue& row) const;
        // The row ids of `rows` against the base list, one per row in order ("key#n", "key#newm").
        std::vector<std::string> ids(const std::vector<JSONValue>& rows, const std::vector<JSONValue>& base) const;
        // The noun the field diff names one row by; none for scripts.
        std::optional<std::string> diffNoun() const;
        // The field diff's name for a row added or removed: "Header added". A whole phrase per
        // noun, as some languages make the word for added agree with the noun.
        std::string rowChangeLabel(bool added) const;
        std::string title() const;
    };

    using Child = std::pair<std::string, std::shared_ptr<const FieldNode>>;

    static std::shared_ptr<const FieldNode> value(std::string label, Display display);
    static std::shared_ptr<const FieldNode> text(std::string label);
    static std::shared_ptr<const FieldNode> object(std::string label, std::vector<Child> children);
    static std::shared_ptr<const FieldNode> rows(Rows rows);
    static std::shared_ptr<const FieldNode> url();
    static std::shared_ptr<const FieldNode> auth();

    // The field tree of a kind of file.
    static const FieldNode& root(SpaceFileKind);

    Kind kind() const { return m_kind; }
    const std::string& label() const { return m_label; }
    const Display& display() const { return m_display; }
    const std::vector<Child>& children() const { return m_children; }
    const Rows& rowsKind() const { return m_rows; }
    // The child with that JSON key; nullptr when the tree does not list it.
    const FieldNode* child(std::string_view key) const;

    std::string title() const;
    // The text shown for a value under this node, or none.
    std::optional<std::string> displayText(const JSONValue* value) const;

    // Lines of a value: none when absent; arrays of strings joined by line feeds, then split at
    // every line feed; no lines for the empty text.
    static std::optional<std::vector<std::string>> lines(const JSONValue* value);
    // A text split at every line feed (the empty text is one empty line).
    static std::vector<std::string> splitLines(std::string_view text);
    static std::string scriptLabel(std::string_view listen);
    static std::optional<RequestURL> requestURL(const JSONValue* value);
    // Scheme, host, port, path and fragment of the URL's raw text, without the query.
    static std::string address(const RequestURL& url);
    static std::vector<JSONValue> jsonRows(const std::vector<KeyValue>& rows);
    static std::vector<KeyValue> keyValues(const std::vector<JSONValue>& rows);
    static std::optional<JSONValue> json(const RequestURL& url);

private:
    FieldNode() = default;
    Kind m_kind = Kind::value;
    std::string m_label;
    Display m_display;
    std::vector<Child> m_children;
    Rows m_rows;
};

// Composed labels join their parts with " · ", never translated.
inline constexpr std::string_view labelSeparator = " \u00b7 ";

// One translated phrase with its one argument put in place of "%1".
std::string translatedPhrase(std::string_view english, std::string_view argument);

} // namespace TrevixKit
