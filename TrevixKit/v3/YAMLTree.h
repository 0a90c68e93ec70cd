#pragma once
#include <TrevixKit/v3/YAMLSpans.h>
#include <platform/Error.h>
#include <platform/YAMLDocument.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// The ordered value of a YAML document that writers build, compare and render: maps keep
// their key order (and repeated keys, when read from a file), scalars keep their decoded text
// and full tag. A plain value; any thread.
class YAMLTree {
public:
    enum class Kind : std::uint8_t { map, list, scalar };
    struct Pair;

    static constexpr std::string_view strTag = "tag:yaml.org,2002:str";
    static constexpr std::string_view intTag = "tag:yaml.org,2002:int";
    static constexpr std::string_view floatTag = "tag:yaml.org,2002:float";
    static constexpr std::string_view boolTag = "tag:yaml.org,2002:bool";
    static constexpr std::string_view nullTag = "tag:yaml.org,2002:null";

    // A node the tree can't hold (an alias), or nesting deeper than YAML::maxDepth.
    class Unsupported final : public KelvorPlatform::Error {
    public:
        explicit Unsupported(std::string reason = "an alias") : m_reason(std::move(reason)) {}
        std::string description() const override { return m_reason; }

    private:
        std::string m_reason;
    };

    YAMLTree();   // the empty map
    YAMLTree(const YAMLTree&);
    YAMLTree(YAMLTree&&) noexcept;
    YAMLTree& operator=(const YAMLTree&);
    YAMLTree& operator=(YAMLTree&&) noexcept;
    ~YAMLTree();
    static YAMLTree map();
    static YAMLTree map(std::vector<Pair> pairs);
    static YAMLTree list();
    static YAMLTree list(std::vector<YAMLTree> items);
    static YAMLTree scalar(std::string text, std::string_view tag);
    static YAMLTree str(std::string text) { return scalar(std::move(text), strTag); }
    static YAMLTree boolean(bool value) { return scalar(value ? "true" : "false", boolTag); }

    // The tree of a text's one document; none for a stream without a document. Throws the
    // reader's KelvorPlatform::YAMLError and Unsupported.
    static std::optional<YAMLTree> parse(std::string_view text);
    // The tree of a composed document's root (which it must have). Throws Unsupported.
    static YAMLTree of(const KelvorPlatform::YAMLDocument& document);

    Kind kind() const { return m_kind; }
    bool isMap() const { return m_kind == Kind::map; }
    bool isList() const { return m_kind == Kind::list; }
    bool isScalar() const { return m_kind == Kind::scalar; }
    const std::vector<Pair>& pairs() const { return m_pairs; }
    std::vector<Pair>& pairs() { return m_pairs; }
    const std::vector<YAMLTree>& items() const { return m_items; }
    std::vector<YAMLTree>& items() { return m_items; }
    const std::string& scalarValue() const { return m_text; }   // the decoded text of a scalar
    const std::string& tag() const { return m_tag; }
    bool isNull() const { return isScalar() && m_tag == nullTag; }

    // The value of the last pair with that key; none on a tree that is not a map.
    const YAMLTree* operator[](std::string_view key) const;
    // A map with `key` set to `value` (none removes it). An existing key keeps its place; a
    // new key goes right after the nearest earlier key of `order`, else first; a key outside
    // `order` goes before "order", else last. A tree that is not a map counts as an empty map.
    [[nodiscard]] YAMLTree setting(std::string_view key, std::optional<YAMLTree> value,
                                   const std::vector<std::string>& order) const;
    // The same, in place.
    void set(std::string_view key, std::optional<YAMLTree> value, const std::vector<std::string>& order);

    // Scalar readers: none for lists, maps and null-tagged scalars.
    std::optional<bool> boolValue() const;      // true/yes/on, false/no/off in any case
    std::optional<std::string> string() const;  // none for the empty text
    std::optional<double> doubleValue() const;  // as YAML::numberFromText reads it

    // Block-style text of the whole file, ending with a line feed. Throws Unsupported past
    // YAML::maxDepth levels.
    std::string text() const;
    static std::string keyText(std::string_view key);
    // What follows a key's colon, the key at `indent`.
    std::string valueText(std::int64_t indent) const;
    // What follows a list item's dash and its space, the dash at column `indent`.
    std::string itemText(std::int64_t indent) const;
    // A scalar as written; `style` is the wish to keep an existing style, none for new text.
    static std::string scalarText(std::string_view text, std::string_view tag, std::optional<YAMLSpan::Style> style,
                                  std::int64_t indent);
    // Whether the text reads back as itself, a string, written plain.
    static bool isPlainSafe(std::string_view text);

    // Structural; scalar texts and keys compare by canonical equivalence.
    bool operator==(const YAMLTree& other) const;

private:
    void appendValueText(std::string& out, std::int64_t indent, std::size_t depth) const;
    void appendItemText(std::string& out, std::int64_t indent, std::size_t depth) const;

    Kind m_kind = Kind::map;
    std::string m_text;
    std::string m_tag;
    std::vector<Pair> m_pairs;
    std::vector<YAMLTree> m_items;
};

struct YAMLTree::Pair {
    std::string key;
    YAMLTree value;
    bool operator==(const Pair& other) const;
};

} // namespace TrevixKit
