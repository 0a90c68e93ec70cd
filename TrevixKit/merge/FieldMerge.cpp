/*
 * Merges three versions of a space item file, base, mine and theirs, field by field along the
 * kind's field tree. FieldMerge::merge normalizes the versions, settles whole-file cases with
 * decide, and otherwise hands the root node to a Merger, which recurses through objects, rows,
 * texts and URLs. Wherever both sides disagree, the Merger records a conflict under the field's id
 * and takes the answer stored for that id, or mine when there is none, so a merge yields a result
 * even with open conflicts. The result is then encoded, checked by reading it back, and compared
 * with base to list the changes outside the conflicts.
 */
#include <TrevixKit/merge/FieldMerge.h>

#include <TrevixKit/merge/LineMerge.h>
#include <TrevixKit/model/Coding.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <list>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace TrevixKit {

using KelvorPlatform::tr;

namespace {

// Turns the pointer form of an optional value, where null means absent, into an owned value, so
// that a merge result does not refer to its inputs.
std::optional<JSONValue> copy(const JSONValue* value)
{
    return value ? std::optional<JSONValue>(*value) : std::nullopt;
}

// The reverse of copy, without copying: the pointer is good only while the optional it came from
// lives and keeps its value.
const JSONValue* pointer(const std::optional<JSONValue>& value)
{
    return value ? &*value : nullptr;
}

// Newlines go between lines and not after the last, so "a" and "b" give "a\nb", while "a" and an
// empty line give "a\n".
std::string joinedLines(const LineMerge::Lines& lines)
{
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += '\n';
        out += lines[i];
    }
    return out;
}

// Goes through textEqual line by line rather than ==, the same comparison that mergeURL uses for
// addresses and variable names.
bool linesEqual(const LineMerge::Lines& a, const LineMerge::Lines& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!KelvorPlatform::textEqual(a[i], b[i]))
            return false;
    return true;
}

// The general three-way rule: one-sided changes and equal changes settle a value; a deletion
// against a change, and two different changes, are left to the caller.
enum class Decision { absent, mine, theirs, deletedAgainstChanged, open };

// Callers dereference on the strength of the outcome: open means that mine and theirs are both
// present, and deletedAgainstChanged means that base and exactly one side are. With base 1 and
// mine absent, theirs 1 gives absent, because the deletion stands, and theirs 2 gives
// deletedAgainstChanged. With no base either, theirs 2 is an addition and gives theirs.
Decision decide(const JSONValue* base, const JSONValue* mine, const JSONValue* theirs)
{
    if (!mine && !theirs)
        return Decision::absent;
    if (!mine)
        return !base ? Decision::theirs : *theirs == *base ? Decision::absent : Decision::deletedAgainstChanged;
    if (!theirs)
        return !base ? Decision::mine : *mine == *base ? Decision::absent : Decision::deletedAgainstChanged;
    // Needs no base, so the same value added on both sides settles here and never becomes a
    // conflict.
    if (*mine == *theirs)
        return Decision::mine;
    if (base && *mine == *base)
        return Decision::theirs;
    if (base && *theirs == *base)
        return Decision::mine;
    return Decision::open;
}

// The field a conflict id names: the part before a line conflict's "@".
std::string conflictField(const std::string& id)
{
    // Takes the first non-empty stretch between "@" signs, so "/body@12" gives "/body". An id
    // without "@" comes back whole.
    std::size_t start = 0;
    while (start <= id.size()) {
        std::size_t end = id.find('@', start);
        if (end == std::string::npos)
            end = id.size();
        if (end > start)
            return id.substr(start, end - start);
        start = end + 1;
    }
    // Reached when no stretch has any characters. The empty id of a whole-file conflict ends here
    // and stays empty, which hides takes as covering every change.
    return id;
}

// True when the conflict's field is the changed field, an ancestor of it or a descendant of it.
// The character after the shared prefix must be "/", so "/a/b" hides "/a/b/c" and "/a", but not
// "/a/bc".
bool hides(const std::string& field, const std::string& changeID)
{
    if (field.empty() || field == changeID)
        return true;
    if (changeID.size() > field.size() && changeID.compare(0, field.size(), field) == 0 && changeID[field.size()] == '/')
        return true;
    if (field.size() > changeID.size() && field.compare(0, changeID.size(), changeID) == 0 && field[changeID.size()] == '/')
        return true;
    return false;
}

} // namespace

// ---- Conflicts and choices

std::string FieldConflict::editText() const
{
    // A multi-line conflict starts the edit from both texts, mine first, leaving out an absent or
    // empty one so that no stray blank line appears: "a" and "b" give "a\nb". A single-line
    // conflict offers just one side, and there an empty mine still wins over theirs because it is
    // present.
    if (isMultiline) {
        std::string out;
        for (const auto* text : {&mine, &theirs}) {
            if (!*text || (*text)->empty())
                continue;
            if (!out.empty())
                out += '\n';
            out += **text;
        }
        return out;
    }
    if (mine)
        return *mine;
    if (theirs)
        return *theirs;
    return {};
}

// Reads an object with exactly one of the keys mine, theirs and edited. The shape must stay in
// step with encode, or stored choices no longer read back. Every mismatch throws a DecodingError.
FieldChoice FieldChoice::decode(const JSONValue& value)
{
    const JSONObject* object = value.asObject();
    if (!object)
        throw DecodingError::typeMismatch("an object");
    const JSONValue* found = nullptr;
    Kind kind = Kind::mine;
    int count = 0;
    // Counts the known keys instead of stopping at the first, so {"mine": {}, "theirs": {}} gives
    // 2 and is refused, as is an object with none. Other keys are not counted and do not matter.
    for (auto [name, candidate] : {std::pair{"mine", Kind::mine}, std::pair{"theirs", Kind::theirs}, std::pair{"edited", Kind::edited}}) {
        if (const JSONValue* member = object->find(name)) {
            found = member;
            kind = candidate;
            ++count;
        }
    }
    if (count != 1)
        throw DecodingError::typeMismatchSaying("Invalid number of keys found, expected one.");
    if (!found->isObject())
        throw DecodingError::typeMismatch("an object").under(std::string(kind == Kind::mine ? "mine" : kind == Kind::theirs ? "theirs" : "edited"));
    // The objects under mine and theirs carry nothing that is read, so whatever they hold is
    // ignored and the text stays empty.
    if (kind != Kind::edited)
        return {kind, {}};
    const JSONValue* text = found->member("_0");
    if (!text)
        throw DecodingError::keyNotFound("_0").under(std::string("edited"));
    // The path is built from the inside out: "_0" first, then the "edited" that contains it.
    if (!text->isString())
        throw DecodingError::typeMismatch("a text").under(std::string("_0")).under(std::string("edited"));
    return edited(*text->asString());
}

// An edited choice with text "x" becomes {"edited": {"_0": "x"}}. The other two hold an empty
// object, since decode refuses a member that is not an object.
JSONValue FieldChoice::encode() const
{
    switch (kind) {
    case Kind::mine:
        return JSONObject{{"mine", JSONObject{}}};
    case Kind::theirs:
        return JSONObject{{"theirs", JSONObject{}}};
    case Kind::edited:
        return JSONObject{{"edited", JSONObject{{"_0", text}}}};
    }
    return JSONObject{{"mine", JSONObject{}}};
}

// Null means that this conflict has no answer yet, which callers treat like mine. The pointer
// refers into the stored choices.
const FieldChoice* Merger::choice(const std::string& id) const
{
    auto found = m_choices.find(id);
    return found == m_choices.end() ? nullptr : &found->second;
}

// ---- One field

std::optional<JSONValue> Merger::merge(const FieldNode& node, const std::string& id, const JSONValue* base,
                                       const JSONValue* mine, const JSONValue* theirs)
{
    // Only values that both sides touched in different ways get past this switch. One of mine and
    // theirs may still be null below, after a deletion against a change, which is why the rows,
    // object and auth cases test both before reading them.
    switch (decide(base, mine, theirs)) {
    case Decision::absent:
        return std::nullopt;
    case Decision::mine:
        return copy(mine);
    case Decision::theirs:
        return copy(theirs);
    case Decision::deletedAgainstChanged:
    case Decision::open:
        break;
    }

    // The node rule.
    switch (node.kind()) {
    case FieldNode::Kind::value:
        // Differing positions are settled without asking: mine stays, and no conflict is recorded.
        // If mine deleted the value, it stays deleted.
        if (node.display().kind == FieldNode::Display::Kind::position)
            return copy(mine);
        return conflictOfField(node, node.label(), id, base, mine, theirs);
    case FieldNode::Kind::text:
        return mergeText(node.label(), id, base, mine, theirs);
    case FieldNode::Kind::rows:
        if (mine && theirs && mine->isArray() && theirs->isArray()) {
            // mergeRows takes its base by reference and needs an array even when base is absent or
            // is not one. With no base rows, each row counts as added.
            static const JSONArray none;
            const JSONArray* baseRows = base ? base->asArray() : nullptr;
            return JSONValue(mergeRows(node.rowsKind(), id, baseRows ? *baseRows : none, *mine->asArray(), *theirs->asArray()));
        }
        return conflictOfField(node, node.title(), id, base, mine, theirs);
    case FieldNode::Kind::url:
        return mergeURL(id, base, mine, theirs);
    case FieldNode::Kind::object:
        // Members can only be merged when both sides are objects. A change of type, or a deletion
        // against a change, makes one conflict for the whole field instead.
        if (mine && theirs && mine->isObject() && theirs->isObject())
            return mergeMembers(node.children(), false, id, base, *mine, *theirs);
        return conflictOfField(node, node.label(), id, base, mine, theirs);
    case FieldNode::Kind::auth:
        if (mine && theirs && mine->isObject() && theirs->isObject())
            return mergeMembers({}, true, id, base, *mine, *theirs);
        return conflictOfField(node, tr("Authorization"), id, base, mine, theirs);
    }
    return copy(mine);
}

// Records the field as a single conflict and returns its current resolution. The conflict is
// recorded even when an answer exists, so the list of conflicts does not shrink as the user
// answers. Free editing is offered only when both sides are strings, because an edited answer is
// stored as a string.
std::optional<JSONValue> Merger::conflictOfField(const FieldNode& node, const std::string& label, const std::string& id,
                                                 const JSONValue* base, const JSONValue* mine, const JSONValue* theirs)
{
    addConflict(FieldConflict{id, label, node.displayText(base), node.displayText(mine), node.displayText(theirs),
                              mine && theirs && mine->isString() && theirs->isString(), false});
    return chosen(id, mine, theirs);
}

// Absence is a valid outcome: if the chosen side is null, the result is none and the field or row
// is left out. An edited answer becomes a string whatever type the field had, so conflicts for
// other types must be recorded as not editable.
std::optional<JSONValue> Merger::chosen(const std::string& id, const JSONValue* mine, const JSONValue* theirs) const
{
    const FieldChoice* answer = choice(id);
    if (answer && answer->kind == FieldChoice::Kind::theirs)
        return copy(theirs);
    if (answer && answer->kind == FieldChoice::Kind::edited)
        return JSONValue(answer->text);
    return copy(mine);
}

// Merges two objects key by key. The caller must have checked that mine and theirs are objects. A
// base that is missing or of another type counts as having no members, so a key with different
// values on the two sides is then open.
std::optional<JSONValue> Merger::mergeMembers(const std::vector<FieldNode::Child>& children, bool auth,
                                              const std::string& id, const JSONValue* base, const JSONValue& mine,
                                              const JSONValue& theirs)
{
    const JSONObject* baseObject = base ? base->asObject() : nullptr;
    // Base keys are included so that each member of any version gets a decision. The set drops
    // duplicates and fixes a sorted order, which makes conflicts come out in the same order on
    // each run.
    std::set<std::string> keys;
    if (baseObject)
        for (const auto& [key, value] : *baseObject)
            keys.insert(key);
    for (const auto& [key, value] : *mine.asObject())
        keys.insert(key);
    for (const auto& [key, value] : *theirs.asObject())
        keys.insert(key);

    static const auto authType = FieldNode::value(tr("Authorization type"), FieldNode::Display::plain());
    static const auto authRows = FieldNode::rows(FieldNode::Rows::of(FieldNode::Rows::Kind::authParameters));
    JSONObject result;
    for (const auto& key : keys) {
        // Keeps a node made for an unknown key alive while the raw pointer to it is in use.
        std::shared_ptr<const FieldNode> own;
        const FieldNode* node = nullptr;
        if (auth) {
            // In an authorization object, "type" is a plain value and every other member is merged
            // as a list of parameters, so two people can change different parameters without a
            // conflict.
            node = key == "type" ? authType.get() : authRows.get();
        } else {
            for (const auto& [name, child] : children)
                if (name == key) {
                    node = child.get();
                    break;
                }
        }
        // A key that the field tree doesn't know is still merged, as a plain value labelled with
        // the key itself, instead of being lost from the file.
        if (!node) {
            own = FieldNode::value(key, FieldNode::Display::plain());
            node = own.get();
        }
        // Each step adds "/" and the key, so "name" under the root, whose id is empty, becomes
        // "/name". Answers are looked up by these ids and hides compares them with the ids of
        // changes, so their form must not drift from the one used in FieldDiff.
        auto merged = merge(*node, id + "/" + key, baseObject ? baseObject->find(key) : nullptr,
                            mine.asObject()->find(key), theirs.asObject()->find(key));
        if (merged)
            result.set(key, std::move(*merged));
    }
    return JSONValue(std::move(result));
}

// ---- Text, rows and URLs

std::optional<JSONValue> Merger::mergeText(const std::string& label, const std::string& id, const JSONValue* base,
                                           const JSONValue* mine, const JSONValue* theirs)
{
    // An absent or unreadable text counts as having no lines, so a deleted text goes through the
    // same line merge as an emptied one.
    const LineMerge::Lines baseLines = FieldNode::lines(base).value_or(LineMerge::Lines{});
    const LineMerge::Lines mineLines = FieldNode::lines(mine).value_or(LineMerge::Lines{});
    const LineMerge::Lines theirsLines = FieldNode::lines(theirs).value_or(LineMerge::Lines{});

    std::vector<LineMerge::Piece> pieces;
    // With no base lines to align on, two different texts become one conflict covering all of
    // both.
    if (baseLines.empty() && !mineLines.empty() && !theirsLines.empty() && !linesEqual(mineLines, theirsLines))
        pieces.push_back(LineMerge::ConflictPiece{0, {}, mineLines, theirsLines});
    else
        pieces = LineMerge::merge(baseLines, mineLines, theirsLines);

    // Counted before the labels are made, since a label needs a line number only when the text has
    // several conflicts to tell apart.
    std::size_t count = 0;
    for (const auto& piece : pieces)
        count += std::holds_alternative<LineMerge::ConflictPiece>(piece) ? 1 : 0;

    LineMerge::Lines output;
    for (const auto& piece : pieces) {
        if (const auto* lines = std::get_if<LineMerge::LinesPiece>(&piece)) {
            output.insert(output.end(), lines->lines.begin(), lines->lines.end());
            continue;
        }
        const auto& conflict = std::get<LineMerge::ConflictPiece>(piece);
        // The start line keeps the conflicts of one text apart, as in "/body@0" and "/body@7".
        // conflictField cuts this suffix off again.
        const std::string conflictID = id + "@" + std::to_string(conflict.start);
        std::string conflictLabel = label;
        std::optional<std::string> key;
        // Looks for a member key in mine, then theirs, then base, and takes the first one found.
        // The second break is needed to leave the outer loop too.
        for (const auto* lines : {&conflict.mine, &conflict.theirs, &conflict.base}) {
            for (const auto& line : *lines)
                if ((key = LineMerge::memberKey(line)))
                    break;
            if (key)
                break;
        }
        if (key) {
            conflictLabel += labelSeparator;
            conflictLabel += *key;
        } else if (count >= 2) {
            conflictLabel += labelSeparator;
            conflictLabel += translatedPhrase("line %1", std::to_string(conflict.start + 1));
        }
        addConflict(FieldConflict{conflictID, conflictLabel, joinedLines(conflict.base), joinedLines(conflict.mine),
                                  joinedLines(conflict.theirs), true, true});
        const FieldChoice* answer = choice(conflictID);
        if (answer && answer->kind == FieldChoice::Kind::theirs) {
            output.insert(output.end(), conflict.theirs.begin(), conflict.theirs.end());
        } else if (answer && answer->kind == FieldChoice::Kind::edited) {
            // An edited answer replaces just this conflict's lines, and it may have more or fewer
            // of them than either side.
            auto edited = FieldNode::splitLines(answer->text);
            output.insert(output.end(), edited.begin(), edited.end());
        } else {
            output.insert(output.end(), conflict.mine.begin(), conflict.mine.end());
        }
    }
    // If mine had no such text and nothing is left after the merge, the field stays absent rather
    // than coming back as an empty text. When mine is present, an empty result is kept as an empty
    // text.
    if (output.empty() && !mine)
        return std::nullopt;
    return JSONValue(joinedLines(output));
}

// Merges lists by row id rather than by index, so moving a row doesn't count as changing it.
// Contents are decided first, for every id, and the order is built afterwards from the rows that
// remain.
JSONArray Merger::mergeRows(const FieldNode::Rows& rows, const std::string& id, const JSONArray& base,
                            const JSONArray& mine, const JSONArray& theirs)
{
    // All three lists get their ids against the same base, so that a row can be matched across the
    // versions.
    const auto baseIDs = rows.ids(base, base);
    const auto mineIDs = rows.ids(mine, base);
    const auto theirsIDs = rows.ids(theirs, base);
    // The maps point into the arrays passed in and own nothing. emplace keeps the first row when
    // an id repeats.
    std::unordered_map<std::string, const JSONValue*> baseRows, mineRows, theirsRows;
    for (std::size_t i = 0; i < base.size(); ++i)
        baseRows.emplace(baseIDs[i], &base[i]);
    for (std::size_t i = 0; i < mine.size(); ++i)
        mineRows.emplace(mineIDs[i], &mine[i]);
    for (std::size_t i = 0; i < theirs.size(); ++i)
        theirsRows.emplace(theirsIDs[i], &theirs[i]);
    auto find = [](const std::unordered_map<std::string, const JSONValue*>& map, const std::string& key) -> const JSONValue* {
        auto found = map.find(key);
        return found == map.end() ? nullptr : found->second;
    };

    // Every row id of the three lists once.
    std::vector<std::string> all;
    // Mine's ids come first, then those only in theirs, then those only in base, which is also the
    // order in which row conflicts are recorded.
    std::unordered_set<std::string> seen;
    for (const auto* list : {&mineIDs, &theirsIDs, &baseIDs})
        for (const auto& rowID : *list)
            if (seen.insert(rowID).second)
                all.push_back(rowID);

    std::unordered_map<std::string, JSONValue> remaining;
    for (const auto& rowID : all) {
        const JSONValue* b = find(baseRows, rowID);
        const JSONValue* m = find(mineRows, rowID);
        const JSONValue* t = find(theirsRows, rowID);
        const std::string fieldID = id + "/" + rowID;
        std::optional<JSONValue> merged;
        switch (decide(b, m, t)) {
        case Decision::absent:
            break;
        case Decision::mine:
            merged = *m;
            break;
        case Decision::theirs:
            merged = *t;
            break;
        case Decision::open:
            // Both sides are present when the decision is open, so reading m is valid here, while
            // b may be null for a row that both sides added. merge reaches the same decision again
            // and goes on to the rule of the row's node.
            merged = merge(*rows.node(*m), fieldID, b, m, t);
            break;
        case Decision::deletedAgainstChanged:
            // One of m and t is null here and b is not. Until the user answers, a row that mine
            // deleted stays deleted, and one that only theirs deleted stays as mine changed it.
            addConflict(FieldConflict{fieldID, rows.label(m ? *m : *t), rows.summary(*b),
                                      m ? std::optional(rows.summary(*m)) : std::nullopt,
                                      t ? std::optional(rows.summary(*t)) : std::nullopt, false, false});
            merged = chosen(fieldID, m, t);
            break;
        }
        if (merged)
            remaining.emplace(rowID, std::move(*merged));
    }

    // Mine's order, then theirs' rows each after its nearest earlier neighbour in theirs' list,
    // past the rows only mine added there.
    std::list<std::string> order;
    // Holds list iterators, which stay valid while other rows are inserted. A vector would
    // invalidate them.
    std::unordered_map<std::string, std::list<std::string>::iterator> placed;
    for (const auto& rowID : mineIDs)
        if (remaining.count(rowID))
            placed.emplace(rowID, order.insert(order.end(), rowID));
    const std::unordered_set<std::string> inTheirs(theirsIDs.begin(), theirsIDs.end());
    const std::unordered_set<std::string> inBase(baseIDs.begin(), baseIDs.end());
    std::optional<std::list<std::string>::iterator> previous;
    // With base A B, mine A X B and theirs A Y B, the order starts as A X B. A is already placed
    // and becomes the previous row. Y starts after A, skips X, which only mine has, and stops at
    // B, giving A X Y B.
    for (const auto& rowID : theirsIDs) {
        if (!remaining.count(rowID))
            continue;
        auto already = placed.find(rowID);
        if (already != placed.end()) {
            previous = already->second;
            continue;
        }
        // Without an earlier neighbour the row goes to the front, but still after rows that only
        // mine added there.
        auto point = previous ? std::next(*previous) : order.begin();
        while (point != order.end() && !inTheirs.count(*point) && !inBase.count(*point))
            ++point;
        auto at = order.insert(point, rowID);
        placed.emplace(rowID, at);
        previous = at;
    }

    JSONArray result;
    result.reserve(order.size());
    // Each id left in the map came from mine or theirs, since a row only in base settles as
    // absent, so the two passes above have given it a place. The values are moved out, and the map
    // is not used again.
    for (const auto& rowID : order)
        result.push_back(std::move(remaining.at(rowID)));
    return result;
}

// Splits a request URL into address, query and path variables and merges each by itself, so a
// changed address on one side and a new query param on the other combine without a conflict. If
// either side can't be read as a URL, the whole field becomes one conflict.
std::optional<JSONValue> Merger::mergeURL(const std::string& id, const JSONValue* base, const JSONValue* mine,
                                          const JSONValue* theirs)
{
    auto mineURL = FieldNode::requestURL(mine);
    auto theirsURL = FieldNode::requestURL(theirs);
    if (!mineURL || !theirsURL) {
        static const auto plain = FieldNode::value("URL", FieldNode::Display::plain());
        return conflictOfField(*plain, "URL", id, base, mine, theirs);
    }
    // A missing or unreadable base is replaced by a blank URL, so the comparisons below need no
    // null case.
    RequestURL baseURL;
    if (auto read = FieldNode::requestURL(base))
        baseURL = std::move(*read);
    else
        baseURL.setRaw("");

    const std::string baseAddress = FieldNode::address(baseURL);
    const std::string mineAddress = FieldNode::address(*mineURL);
    const std::string theirsAddress = FieldNode::address(*theirsURL);
    std::string address;
    // The same rule as decide, but with textEqual on the addresses: equal sides or an unchanged
    // theirs keep mine, an unchanged mine takes theirs, and the rest is a conflict.
    if (KelvorPlatform::textEqual(mineAddress, theirsAddress) || KelvorPlatform::textEqual(theirsAddress, baseAddress)) {
        address = mineAddress;
    } else if (KelvorPlatform::textEqual(baseAddress, mineAddress)) {
        address = theirsAddress;
    } else {
        const std::string addressID = id + "/address";
        addConflict(FieldConflict{addressID, tr("URL"), baseAddress, mineAddress, theirsAddress, true, false});
        // chosen works on pointers to JSON values, so the two addresses are wrapped first. As
        // neither pointer is null, it returns a value whatever the answer is, and the arrow below
        // may be used on it.
        const JSONValue mineValue(mineAddress), theirsValue(theirsAddress);
        address = chosen(addressID, &mineValue, &theirsValue)->text();
    }

    JSONArray query = mergeRows(FieldNode::Rows::keyValue(tr("Query param"), false), id + "/query",
                                FieldNode::jsonRows(baseURL.query), FieldNode::jsonRows(mineURL->query),
                                FieldNode::jsonRows(theirsURL->query));
    JSONArray variables = mergeRows(FieldNode::Rows::keyValue(tr("Path variable"), false), id + "/variable",
                                    FieldNode::jsonRows(baseURL.pathVariables), FieldNode::jsonRows(mineURL->pathVariables),
                                    FieldNode::jsonRows(theirsURL->pathVariables));

    RequestURL url;
    url.setRaw(address);
    url.setQuery(FieldNode::keyValues(query));
    const std::vector<KeyValue> mergedVariables = FieldNode::keyValues(variables);
    // The address decides which path variables exist, and the merged rows only fill them in,
    // matched by key. If the merged address has only "id", a merged row "user" is dropped, and
    // "id" keeps its derived row when no merged row matches.
    for (auto& derived : url.pathVariables) {
        for (const auto& row : mergedVariables)
            if (KelvorPlatform::textEqual(row.key, derived.key)) {
                derived = row;
                break;
            }
    }
    return FieldNode::json(url);
}

// ---- The whole file

std::optional<FieldMerge> FieldMerge::merge(SpaceFileKind kind, const std::optional<std::string>& base,
                                            const std::optional<std::string>& mine,
                                            const std::optional<std::string>& theirs, const FieldChoices& choices)
{
    // An absent version means that the file doesn't exist on that side, whereas one that can't be
    // read ends the whole merge with none. The comparisons that follow work on these normalized
    // values and not on the stored bytes.
    std::optional<JSONValue> baseValue, mineValue, theirsValue;
    for (auto [bytes, value] : {std::pair{&base, &baseValue}, std::pair{&mine, &mineValue}, std::pair{&theirs, &theirsValue}}) {
        if (!*bytes)
            continue;
        *value = normalizedValue(kind, **bytes);
        if (!*value)
            return std::nullopt;
    }
    const JSONValue* b = pointer(baseValue);
    const JSONValue* m = pointer(mineValue);
    const JSONValue* t = pointer(theirsValue);

    Merger merger(choices);
    std::optional<JSONValue> result;
    const Decision decision = decide(b, m, t);
    // Only an open decision walks the field tree. A file that one side alone changed is taken
    // whole, without conflicts.
    switch (decision) {
    case Decision::absent:
        break;
    case Decision::mine:
        result = *m;
        break;
    case Decision::theirs:
        result = *t;
        break;
    case Decision::open:
        result = merger.merge(FieldNode::root(kind), "", b, m, t);
        break;
    case Decision::deletedAgainstChanged: {
        const std::string changed = tr("Changed");
        // The empty id stands for the whole file. It also makes combinedChanges hide every change,
        // so this question is shown with no list beside it.
        merger.addConflict(FieldConflict{"", FieldNode::root(kind).title(), changed, m ? std::optional(changed) : std::nullopt,
                                         t ? std::optional(changed) : std::nullopt, false, false});
        result = merger.chosen("", m, t);
        break;
    }
    }

    FieldMerge out;
    out.kind = kind;
    std::optional<JSONValue> merged;
    // Without a result, data stays empty: the merged outcome is that there is no file.
    if (result) {
        out.data = normalizedData(kind, *result);
        if (!out.data)
            return std::nullopt;
        // The merged file must read back to itself; a model that does not keep what the merge
        // wrote would hand the user a file that reads differently.
        merged = normalizedValue(kind, *out.data);
        if (!merged)
            return std::nullopt;
        auto again = normalizedData(kind, *merged);
        if (!again || *again != *out.data)
            return std::nullopt;
    }
    out.conflicts = merger.conflicts();
    // A file that mine deleted and that stays deleted takes nothing in.
    if (m || result || decision == Decision::deletedAgainstChanged)
        out.combined = combinedChanges(kind, b, m, t, pointer(merged), out.conflicts);
    return out;
}

// The merged data already uses mine for a conflict without an answer, so callers need this check
// to tell a finished merge from a provisional one.
bool FieldMerge::hasUnanswered(const FieldChoices& choices) const
{
    for (const auto& conflict : conflicts)
        if (!choices.count(conflict.id))
            return true;
    return false;
}

// Lists what the merged file changes against base and where each change came from. Fields touched
// by a conflict are left out, whether it has been answered or not.
std::vector<CombinedChange> FieldMerge::combinedChanges(SpaceFileKind kind, const JSONValue* base, const JSONValue* mine,
                                                        const JSONValue* theirs, const JSONValue* merged,
                                                        const std::vector<FieldConflict>& conflicts)
{
    const auto mineChanges = FieldDiff::valueChanges(kind, base, mine);
    const auto theirsChanges = FieldDiff::valueChanges(kind, base, theirs);
    const auto mergedChanges = FieldDiff::valueChanges(kind, base, merged);
    std::vector<std::string> fields;
    for (const auto& conflict : conflicts)
        fields.push_back(conflictField(conflict.id));
    std::vector<CombinedChange> out;
    for (const auto& change : mergedChanges) {
        bool hidden = false;
        for (const auto& field : fields)
            if (hides(field, change.id)) {
                hidden = true;
                break;
            }
        if (hidden)
            continue;
        // Compares whole changes, with label, before, after and lines, so a field that ends up
        // different from a side's own version does not match that side.
        auto among = [&](const std::vector<FieldChange>& list) {
            return std::find(list.begin(), list.end(), change) != list.end();
        };
        // Remains both when the change equals neither side's, as for a text that combines lines of
        // mine with lines of theirs.
        CombinedChange::Source source = CombinedChange::Source::both;
        if (among(theirsChanges))
            source = CombinedChange::Source::theirs;
        else if (among(mineChanges))
            source = CombinedChange::Source::mine;
        out.push_back(CombinedChange{change, source});
    }
    return out;
}

} // namespace TrevixKit

std::size_t std::hash<TrevixKit::FieldConflict>::operator()(const TrevixKit::FieldConflict& conflict) const noexcept
{
    std::size_t seed = std::hash<std::string>()(conflict.id);
    seed ^= std::hash<std::string>()(conflict.label) + 0x9e3779b9 + (seed << 6) + (seed >> 2);
    // An absent text mixes in a fixed value, so each of the three still takes its turn. The shifts
    // of the seed make the order count, and swapping mine and theirs normally gives another hash.
    for (const auto* text : {&conflict.base, &conflict.mine, &conflict.theirs})
        seed ^= (*text ? std::hash<std::string>()(**text) : 0x51u) + 0x9e3779b9 + (seed << 6) + (seed >> 2);
    // The flags flip different bits, so conflicts alike in all else hash differently for either
    // flag alone, both or none.
    return seed ^ (conflict.isEditable ? 2u : 0u) ^ (conflict.isMultiline ? 4u : 0u);
}

std::size_t std::hash<TrevixKit::FieldChoice>::operator()(const TrevixKit::FieldChoice& choice) const noexcept
{
    // Choices decoded as mine and theirs hold the same text, so only the kind separates their
    // hashes.
    return std::hash<std::string>()(choice.text) ^ (static_cast<std::size_t>(choice.kind) << 3);
}

std::size_t std::hash<TrevixKit::CombinedChange>::operator()(const TrevixKit::CombinedChange& change) const noexcept
{
    // The source is mixed in so that the same change from another side gets its own hash.
    return std::hash<TrevixKit::FieldChange>()(change.change) ^ (static_cast<std::size_t>(change.source) << 5);
}
