#pragma once
#include <json/JSONSource.h>
#include <platform/Text.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace KelvorJSON {

// Rewrites a JSON file so that it holds a new value while changing as little of its text as
// possible: unchanged members and elements stay byte for byte (unknown members, key order,
// whitespace, number spelling), changed values are patched in place, new text follows the
// file's own layout.
//
// Three documents take part: `source` (the file as it stands), a base (what the model read
// from it, encoded and parsed again) and a new value (the model now, encoded the same way).
// Five rules fit the engine to one file format. A patch is a plain value: applying it changes
// nothing in it. Rules are called on the calling thread and must answer the same for the same
// arguments. Any thread.
class JSONSource::Patch {
public:
    // Rank of a key among the members of the object at path; lower first; none: no place.
    using OrderRule = std::function<std::optional<int>(std::string_view path, std::string_view key)>;
    // True for a key that is never written into the object at path.
    using SkipRule = std::function<bool(std::string_view path, std::string_view key)>;
    // The path of the value of member key inside the object at path.
    using PlaceRule = std::function<std::string(std::string_view path, std::string_view key)>;
    // For the array at path, the member whose text identifies an element; none: by value.
    using IdentityRule = std::function<std::optional<std::string>(std::string_view path)>;
    // Custom text for a value that cannot be patched as a container; none: render it.
    using ReshapeRule =
        std::function<std::optional<std::string>(std::string_view path, const Node& source, const Node& newValue)>;

    // An identified item that may be taken from where it stood (in this source or another).
    struct Carried {
        Node original;            // the item in the source that holds it
        Node base;                // its node in that source's base
        std::size_t level;        // its depth in that source
        std::vector<Patch> from;  // empty: this patch's source; else the one patch holding it
    };
    using CarriedMap = std::unordered_map<std::string, Carried, KelvorPlatform::TextHash, KelvorPlatform::TextEqualTo>;

    // A patch with the style detected from the source and neutral rules: no ranks, nothing
    // skipped, a member's path is its key, arrays matched by value, nothing reshaped.
    explicit Patch(JSONSource source);
    Patch(JSONSource source, Style style);

    JSONSource source;
    Style style;
    OrderRule order;
    SkipRule skip;
    PlaceRule place;
    IdentityRule identity;
    ReshapeRule reshape;
    CarriedMap incoming;   // items handed in from other files, by identity value
    CarriedMap carried;    // filled while applying; see apply()

    // The whole rewritten document, UTF-8 (invalid sequences in kept text become U+FFFD).
    [[nodiscard]] std::string apply(const Node& base, const Node& newValue) const;
    // The value written afresh in this patch's style and rules.
    [[nodiscard]] std::string render(const Node& node, std::size_t level, std::string_view path) const;
    // The identified items of a source tree, matched against its base, by identity value.
    [[nodiscard]] CarriedMap carriedIndex(const Node& original, const Node& base, std::size_t level,
                                          std::string_view path) const;

    // An edit of a byte range of the source.
    struct Edit {
        std::size_t start;
        std::size_t end;
        std::string text;
    };
    [[nodiscard]] std::string patchObject(const Node& source, const std::optional<Node>& base, const Node& newValue,
                                          std::size_t level, std::string_view path) const;
    [[nodiscard]] std::string patchArray(const Node& source, const Node& base, const Node& newValue,
                                         std::size_t level, std::string_view path) const;
    [[nodiscard]] std::string renderCarried(const Carried& item, const Node& newValue, std::size_t level,
                                            std::string_view path) const;
    [[nodiscard]] std::string splice(Range range, std::vector<Edit> edits) const;

private:
    std::string textOf(const Node& node) const;
    void appendText(std::string& out, std::size_t start, std::size_t end) const;
    std::string valueText(const Node& source, const std::optional<Node>& base, const Node& newValue,
                          std::size_t level, std::string_view path) const;
    std::string reshapeOrRender(const Node& source, const Node& newValue, std::size_t level,
                                std::string_view path) const;
    const Carried* findCarried(const std::string& identity) const;
    std::string placeOf(std::string_view path, std::string_view key) const;
    std::optional<int> rankOf(std::string_view path, std::string_view key) const;
    bool skips(std::string_view path, std::string_view key) const;

    // Set only on the working copy inside apply(): the carried index of the source against
    // the base, built the first time an item is looked up.
    mutable std::optional<Node> m_indexBase;
    mutable bool m_indexBuilt = false;
};

} // namespace KelvorJSON
