#pragma once
#include <platform/Error.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A YAML node tree composed from libyaml's events, with the positions of the nodes, for the
// readers of YAML files (OpenAPI documents, Collection v3 files), and the scalar typing they share.
namespace KelvorPlatform {

// The core type of a scalar. A plain scalar without a tag is typed by resolvePlainScalar;
// quoted and block scalars are strings.
enum class YAMLScalarType : std::uint8_t { null, boolean, integer, floating, string };

// The YAML 1.1 typing of plain scalars that writers of these files rely on, and nothing more:
//   null     ~, null, Null, NULL and the empty text
//   boolean  true, True, TRUE, false, False, FALSE   (yes, no, on, off are strings)
//   integer  [-+]?[0-9]+                              (no hexadecimal, octal or underscores)
//   floating [-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?   ("1e+15" included)
// Everything else (.inf, .nan, timestamps, 0x1F) is a string. Tried in that order.
YAMLScalarType resolvePlainScalar(std::string_view text);

// The core tag of a type: "tag:yaml.org,2002:int" and so on.
std::string_view yamlCoreTag(YAMLScalarType);

struct YAMLComposeOptions {
    std::size_t maxDepth = 1000;                      // levels of nesting: a node this deep or deeper fails
    std::size_t maxBytes = std::size_t(256) << 20;   // the text itself
    // Nodes the document may hold (aliases cost nothing): more fail as tooLarge before the
    // node is made, so a long flat file can't grow the tree past what the reader allows.
    std::size_t maxNodes = 0xFFFFFFFFu;
    bool rejectDuplicateKeys = true;                  // two equal scalar keys (text and tag) in one mapping
    // Off: each alias becomes a node of its own, an empty plain null scalar marked `aliased`,
    // instead of the node its anchor names; for readers that give aliases no meaning. An
    // undefined alias still fails.
    bool resolveAliases = true;
};

class YAMLError final : public Error {
public:
    enum class Kind { syntax, duplicateKey, tooDeep, tooLarge, other };

    YAMLError(Kind kind, std::string message, std::optional<std::int64_t> line = {}, std::optional<std::int64_t> column = {})
        : m_kind(kind), m_message(std::move(message)), m_line(line), m_column(column)
    {
    }

    Kind kind() const { return m_kind; }
    const std::string& message() const { return m_message; }   // libyaml's problem text for syntax faults
    std::optional<std::int64_t> line() const { return m_line; }
    std::optional<std::int64_t> column() const { return m_column; }
    // "line 3, column 5: <message>" when the position is known, else the message.
    std::string description() const override;

private:
    Kind m_kind;
    std::string m_message;
    std::optional<std::int64_t> m_line;
    std::optional<std::int64_t> m_column;
};

// The node tree of one YAML document, composed from libyaml's events. Nodes live in one table and
// are named by index; an alias is the index of the node its anchor names, so repeated aliases
// share one node and cost no memory. Scalar texts sit in one buffer. Plain value; any thread.
class YAMLDocument {
public:
    using NodeID = std::uint32_t;
    enum class Kind : std::uint8_t { scalar, sequence, mapping };
    enum class Style : std::uint8_t { plain, singleQuoted, doubleQuoted, literal, folded, block, flow };

    struct Node {
        Kind kind = Kind::scalar;
        Style style = Style::plain;
        // Scalars: the resolved core type. An explicit core tag (!!int) sets it without looking
        // at the text; any other explicit tag gives string.
        YAMLScalarType type = YAMLScalarType::string;
        bool aliased = false;       // reached through at least one alias as well; with resolveAliases off, the stand-in of an alias
        std::uint32_t line = 0;     // start of the node, from 1
        std::uint32_t column = 0;   // from 1, in characters
        std::uint32_t tag = 0;      // index of the explicit tag; 0 when none
        std::uint32_t first = 0;    // scalars: offset of the text; collections: offset of the children
        std::uint32_t count = 0;    // scalars: text length; sequences: items; mappings: pairs
    };

    // Composes the one document of a UTF-8 YAML stream. A stream without a document (empty
    // text, only comments) gives a document without a root. Throws YAMLError: a syntax fault with
    // libyaml's problem text and position; "found undefined alias" at an alias named before its
    // anchor ends (so no node contains itself); "but found another document" at the start of a
    // second document; a repeated key, naming the key and quoting its one source line; nesting
    // or size past the options. Iterative: deep input can't exhaust the stack.
    [[nodiscard]] static YAMLDocument compose(std::string_view text, const YAMLComposeOptions& options = {});

    bool hasRoot() const { return m_hasRoot; }
    NodeID root() const { return m_root; }
    std::size_t nodeCount() const { return m_nodes.size(); }

    const Node& node(NodeID id) const { return m_nodes[id]; }
    std::string_view text(NodeID id) const;                // scalars
    std::string_view explicitTag(NodeID id) const;         // as libyaml expands it ("tag:yaml.org,2002:int", "!x"); "" when none
    std::string_view resolvedTag(NodeID id) const;         // the explicit tag, else the core tag of the type
    std::span<const NodeID> items(NodeID id) const;        // sequences
    std::span<const NodeID> pairs(NodeID id) const;        // mappings: key, value, key, value, ... in document order
    bool isPlainScalar(NodeID id) const { return m_nodes[id].kind == Kind::scalar && m_nodes[id].style == Style::plain; }

private:
    friend class YAMLComposer;
    std::vector<Node> m_nodes;
    std::vector<NodeID> m_children;
    std::string m_texts;
    std::vector<std::string> m_tags{std::string()};
    NodeID m_root = 0;
    bool m_hasRoot = false;
};

} // namespace KelvorPlatform
