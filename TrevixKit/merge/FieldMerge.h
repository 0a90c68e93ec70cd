#pragma once
#include <TrevixKit/merge/FieldDiff.h>
#include <TrevixKit/merge/FieldNode.h>
#include <TrevixKit/merge/SpaceFileKind.h>
#include <TrevixKit/model/JSONValue.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace TrevixKit {

// One conflicting field of a three-way field merge.
struct FieldConflict {
    std::string id;      // the field id; for a conflict inside a text, the id, "@" and its first base line
    std::string label;
    std::optional<std::string> base;
    std::optional<std::string> mine;     // none: mine has no such field
    std::optional<std::string> theirs;   // none: theirs has no such field
    bool isEditable = false;
    bool isMultiline = false;

    // The text an edit starts from.
    std::string editText() const;

    bool operator==(const FieldConflict&) const = default;
};

// The user's answer to one conflict. JSON: {"mine": {}}, {"theirs": {}}, {"edited": {"_0": text}}.
struct FieldChoice {
    enum class Kind { mine, theirs, edited };
    Kind kind = Kind::mine;
    std::string text;   // edited only

    static FieldChoice mine() { return {Kind::mine, {}}; }
    static FieldChoice theirs() { return {Kind::theirs, {}}; }
    static FieldChoice edited(std::string text) { return {Kind::edited, std::move(text)}; }

    // Members with other names are ignored; none or more than one recognised member throws a
    // type-mismatch DecodingError ("Invalid number of keys found, expected one.").
    static FieldChoice decode(const JSONValue&);
    JSONValue encode() const;

    bool operator==(const FieldChoice&) const = default;
};

using FieldChoices = std::map<std::string, FieldChoice>;

// One change a merge took in, with the side it came from.
struct CombinedChange {
    enum class Source { mine, theirs, both };
    FieldChange change;
    Source source = Source::mine;
    bool operator==(const CombinedChange&) const = default;
};

// The working state of one merge: the user's choices and the conflicts found so far.
class Merger {
public:
    explicit Merger(FieldChoices choices) : m_choices(std::move(choices)) {}

    // The merged value of one field under its node (none: absent in the result).
    std::optional<JSONValue> merge(const FieldNode& node, const std::string& id, const JSONValue* base,
                                   const JSONValue* mine, const JSONValue* theirs);
    // Line by line; the result is a JSON string or absent.
    std::optional<JSONValue> mergeText(const std::string& label, const std::string& id, const JSONValue* base,
                                       const JSONValue* mine, const JSONValue* theirs);
    // Row by row with a merged order.
    JSONArray mergeRows(const FieldNode::Rows& rows, const std::string& id, const JSONArray& base, const JSONArray& mine,
                        const JSONArray& theirs);
    // Address, query rows and path-variable rows apart.
    std::optional<JSONValue> mergeURL(const std::string& id, const JSONValue* base, const JSONValue* mine,
                                      const JSONValue* theirs);

    const FieldChoices& choices() const { return m_choices; }
    const std::vector<FieldConflict>& conflicts() const { return m_conflicts; }
    void addConflict(FieldConflict conflict) { m_conflicts.push_back(std::move(conflict)); }
    const FieldChoice* choice(const std::string& id) const;
    // The value a conflict's answer gives: theirs, the edited text as a JSON string, or mine.
    std::optional<JSONValue> chosen(const std::string& id, const JSONValue* mine, const JSONValue* theirs) const;

private:
    std::optional<JSONValue> conflictOfField(const FieldNode& node, const std::string& label, const std::string& id,
                                             const JSONValue* base, const JSONValue* mine, const JSONValue* theirs);
    std::optional<JSONValue> mergeMembers(const std::vector<FieldNode::Child>& children, bool auth, const std::string& id,
                                          const JSONValue* base, const JSONValue& mine, const JSONValue& theirs);

    FieldChoices m_choices;
    std::vector<FieldConflict> m_conflicts;
};

// The result of a three-way merge of one space item file.
struct FieldMerge {
    SpaceFileKind kind = SpaceFileKind::request;
    std::optional<std::string> data;   // canonical bytes, unanswered conflicts taking mine; none: no file
    std::vector<FieldConflict> conflicts;
    std::vector<CombinedChange> combined;

    // None when a present version is not a file of the kind, or the result can't be written
    // back as one that reads back to itself.
    static std::optional<FieldMerge> merge(SpaceFileKind kind, const std::optional<std::string>& base,
                                           const std::optional<std::string>& mine,
                                           const std::optional<std::string>& theirs, const FieldChoices& choices = {});
    // Whether a conflict has no answer among the choices: callers that hand on only finished
    // files then keep the data back.
    bool hasUnanswered(const FieldChoices& choices) const;

    static std::vector<CombinedChange> combinedChanges(SpaceFileKind kind, const JSONValue* base, const JSONValue* mine,
                                                       const JSONValue* theirs, const JSONValue* merged,
                                                       const std::vector<FieldConflict>& conflicts);
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::FieldConflict> {
    std::size_t operator()(const TrevixKit::FieldConflict&) const noexcept;
};
template<>
struct std::hash<TrevixKit::FieldChoice> {
    std::size_t operator()(const TrevixKit::FieldChoice&) const noexcept;
};
template<>
struct std::hash<TrevixKit::CombinedChange> {
    std::size_t operator()(const TrevixKit::CombinedChange&) const noexcept;
};
