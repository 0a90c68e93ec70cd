#pragma once
#include <TrevixKit/model/JSONValue.h>
#include <TrevixKit/model/KeyValue.h>
#include <platform/YAMLDocument.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TrevixKit {

// A read-only view of one node of a parsed YAML document, or of no node ("absent"). Every
// reader of Collection v3 files looks at YAML through it. Lookups never fail: a missing key or
// a node of the wrong kind reads as absent. Copies share the parsed tree. Any thread.
class YAML {
public:
    struct Failure {
        enum class Kind { syntax, notText };
        Kind kind = Kind::syntax;
        std::string text;   // the reader's description, for syntax
        bool operator==(const Failure&) const = default;
    };

    struct Parsed;

    // Nesting deeper than this fails as a syntax fault.
    static constexpr std::size_t maxDepth = 256;

    YAML() = default;

    // Bytes that are not UTF-8 give notText; text the reader refuses (a second document,
    // nesting past maxDepth included) gives syntax; a stream without a document gives a
    // YAML without a node. Duplicate keys are allowed (the last one wins on lookup), and an
    // alias reads as absent.
    static Parsed parse(std::string_view bytes);
    // The root of a document composed as parse composes it (none without a root), so that a
    // writer that already composed a text reads it without composing it again.
    static YAML of(std::shared_ptr<const KelvorPlatform::YAMLDocument> document);
    // The options parse composes with.
    static KelvorPlatform::YAMLComposeOptions composeOptions();

    bool hasNode() const { return m_document && !node().aliased; }
    bool isMapping() const { return hasNode() && node().kind == KelvorPlatform::YAMLDocument::Kind::mapping; }
    bool isSequence() const { return hasNode() && node().kind == KelvorPlatform::YAMLDocument::Kind::sequence; }
    bool isScalar() const { return hasNode() && node().kind == KelvorPlatform::YAMLDocument::Kind::scalar; }

    // The value of the last pair whose scalar key equals `key` (canonical equivalence).
    YAML operator[](std::string_view key) const;
    // A scalar's text; none for other nodes and for the plain null forms "", "~", "null",
    // "Null", "NULL". Quoted and block scalars are never null.
    std::optional<std::string> string() const;
    // "true", "yes", "on" / "false", "no", "off" in any case, whatever the style.
    std::optional<bool> boolValue() const;
    // The text read by numberFromText.
    std::optional<double> doubleValue() const;
    std::vector<YAML> items() const;
    // Pairs with a scalar key, in document order, duplicates included.
    std::vector<std::pair<std::string, YAML>> entries() const;
    JSONValue json() const;

    // Trims spaces and tabs (Unicode space separators and the tab) at both ends and reads the
    // rest whole as strtod does in the C locale ("0x10", "inf", "nan" included). None for a
    // leading line break, an empty rest or anything left over.
    static std::optional<double> numberFromText(std::string_view text);
    // ^-?(0|[1-9][0-9]*)(\.[0-9]*)?([eE][-+]?[0-9]+)?$: the texts JSON reads of a scalar read as numbers.
    static bool looksLikeJSONNumber(std::string_view text);

private:
    using NodeID = KelvorPlatform::YAMLDocument::NodeID;
    YAML(std::shared_ptr<const KelvorPlatform::YAMLDocument> document, NodeID id) : m_document(std::move(document)), m_id(id) {}
    const KelvorPlatform::YAMLDocument::Node& node() const { return m_document->node(m_id); }
    YAML child(NodeID id) const { return YAML(m_document, id); }

    std::shared_ptr<const KelvorPlatform::YAMLDocument> m_document;   // none: absent
    NodeID m_id = 0;
};

// Either the parsed document or why the bytes are not YAML text.
struct YAML::Parsed {
    std::optional<YAML> yaml;
    std::optional<Failure> failure;
    explicit operator bool() const { return yaml.has_value(); }
};

// Row readers of YAML lists.
namespace YAMLMapping {

// A form-data row ("key", "value", "description", "disabled", "type", "src", "contentType"),
// always made, with defaults for what the node lacks.
KeyValue keyValue(const YAML&);
// A variable row from a mapping ("key", "value", "description", "enabled"/"disabled",
// "secret"/"type") or a bare scalar (a switched-on name with the empty value); none otherwise.
std::optional<KeyValue> variable(const YAML&);

} // namespace YAMLMapping
} // namespace TrevixKit
