#pragma once
#include <platform/Error.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A YAML node tree composed from libyaml's events, with the positions of the nodes, for the
// readers of YAML files (OpenAPI documents, Collection v3 files). Anchored nodes are shared:
// every alias points at the node its anchor names, so repeated aliases cost no memory.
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

struct YAMLNode;
using YAMLNodePtr = std::shared_ptr<const YAMLNode>;

struct YAMLNode {
    enum class Kind : std::uint8_t { scalar, sequence, mapping };
    enum class Style : std::uint8_t { plain, singleQuoted, doubleQuoted, literal, folded, block, flow };

    Kind kind = Kind::scalar;
    Style style = Style::plain;
    // Scalars: the resolved core type; an explicit core tag (!!int) sets it without looking at
    // the text, any other explicit tag gives string.
    YAMLScalarType type = YAMLScalarType::string;
    std::string tag;    // the explicit tag as libyaml expands it ("tag:yaml.org,2002:int", "!x"); empty when none
    std::string text;   // scalars
    std::uint32_t line = 0;     // start of the node, counted from 1
    std::uint32_t column = 0;   // counted from 1, in characters
    std::vector<YAMLNodePtr> items;                             // sequences
    std::vector<std::pair<YAMLNodePtr, YAMLNodePtr>> pairs;     // mappings, in document order

    bool isScalar() const { return kind == Kind::scalar; }
    bool isPlainScalar() const { return kind == Kind::scalar && style == Style::plain; }
    // The tag the scalar resolved to: the explicit one, else the core tag of its type.
    std::string resolvedTag() const;
};

struct YAMLComposeOptions {
    std::size_t maxDepth = 1000;                      // nesting of sequences and mappings
    std::size_t maxBytes = std::size_t(256) << 20;   // the text itself
    bool rejectDuplicateKeys = true;                  // two equal scalar keys (text and tag) in one mapping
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

// Composes the one document of a UTF-8 YAML stream. Gives nullptr when the stream holds no
// document (empty text, only comments). Throws YAMLError: a syntax fault with libyaml's problem
// text and position; "found undefined alias" at an alias named before its anchor (so a node
// can't contain itself); "but found another document" at the start of a second document; a
// repeated key naming the key and quoting its one source line; nesting or size past the options.
// Composing is iterative: deep input can't exhaust the stack. Any thread.
YAMLNodePtr composeYAML(std::string_view text, const YAMLComposeOptions& options = {});

} // namespace KelvorPlatform
