/*
 * Computes a readable list of changes between two JSON forms of an item by walking a tree of field
 * nodes that describes how each kind of file is laid out. Text is normalized first, whole-item
 * cases such as new or deleted are settled next, and what remains goes to nodeChanges, which picks
 * a comparison by node kind. The object, row and auth comparisons call back into nodeChanges for
 * their parts. Each level extends the change id, so an id spells the path from the root to the
 * field.
 */
#include <TrevixKit/merge/FieldDiff.h>

#include <platform/Text.h>
#include <platform/Translate.h>

#include <exception>
#include <set>
#include <unordered_map>

namespace TrevixKit::FieldDiff {

using KelvorPlatform::tr;

namespace {

const JSONValue* memberOf(const JSONObject& object, std::string_view key)
{
    return object.find(key);
}

// Two absent values are equal, while absent and present always differ, even if the present value
// is null.
bool sameValue(const JSONValue* a, const JSONValue* b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

FieldChange valueChange(const FieldNode& node, const std::string& id, const JSONValue* before, const JSONValue* after)
{
    return FieldChange{id, node.label(), node.displayText(before), node.displayText(after), {}};
}

std::optional<std::string> rawURL(const JSONValue* value)
{
    auto url = FieldNode::requestURL(value);
    return url ? std::optional<std::string>(url->raw) : std::nullopt;
}

void append(std::vector<FieldChange>& out, std::vector<FieldChange> more)
{
    out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// Drops changes that carry no line diff. rowChanges uses it for added and removed script rows,
// where only the script text is worth listing and the other members would be noise.
std::vector<FieldChange> withLinesOnly(std::vector<FieldChange> changes)
{
    std::vector<FieldChange> out;
    for (auto& change : changes)
        if (!change.lines.empty())
            out.push_back(std::move(change));
    return out;
}

} // namespace

// None and an empty list mean different things: none says that a present text could not be
// normalized, empty says that nothing differs.
std::optional<std::vector<FieldChange>> fieldChanges(SpaceFileKind kind, const std::optional<std::string>& before,
                                                     const std::optional<std::string>& after)
{
    std::optional<JSONValue> beforeValue, afterValue;
    if (before) {
        beforeValue = normalizedValue(kind, *before);
        if (!beforeValue)
            return std::nullopt;
    }
    if (after) {
        afterValue = normalizedValue(kind, *after);
        if (!afterValue)
            return std::nullopt;
    }
    // The pointers refer to the locals above, and the resulting changes are returned by value.
    return valueChanges(kind, beforeValue ? &*beforeValue : nullptr, afterValue ? &*afterValue : nullptr);
}

std::optional<std::vector<FieldChange>> changes(const Item& item, const std::optional<std::string>& before)
{
    Item copy = item;
    SpaceFileKind kind = SpaceFileKind::request;
    // Presence of the child list, even an empty one, makes this a folder. The children are emptied
    // so that an edit inside the folder does not count as a change of the folder itself.
    if (copy.children) {
        copy.children->clear();
        kind = SpaceFileKind::folder;
    }
    std::string after;
    try {
        after = copy.spaceFileData();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return fieldChanges(kind, before, after);
}

// The checks run from the outside in: nothing on either side, a new item, a deleted item, equal
// values, and only then the field walk. Changes about the whole item carry an empty id.
std::vector<FieldChange> valueChanges(SpaceFileKind kind, const JSONValue* before, const JSONValue* after)
{
    if (!before && !after)
        return {};
    if (!before)
        return {newItemChange(kind, *after)};
    if (!after)
        return {FieldChange{"", tr("Deleted"), name(*before), std::nullopt, {}}};
    if (*before == *after)
        return {};
    // The root id is empty, so ids below it start with a slash, as in `/name`.
    return nodeChanges(FieldNode::root(kind), "", before, after);
}

std::vector<FieldChange> nodeChanges(const FieldNode& node, const std::string& id, const JSONValue* before,
                                     const JSONValue* after)
{
    // This check also covers both sides being absent, so the cases below can count on a real
    // difference with at least one side present.
    if (sameValue(before, after))
        return {};
    switch (node.kind()) {
    case FieldNode::Kind::value:
        // A changed position is reported as a move with its old and new text, not under the
        // field's own label.
        if (node.display().kind == FieldNode::Display::Kind::position)
            return {FieldChange{id, tr("Moved"), before ? std::optional(before->text()) : std::nullopt,
                                after ? std::optional(after->text()) : std::nullopt, {}}};
        return {valueChange(node, id, before, after)};
    case FieldNode::Kind::text: {
        // An absent or non-text side counts as having no lines when the node yields none for it.
        // If the diff has no rows, nothing is reported although the values differ.
        auto rows = LineMerge::diffLines(FieldNode::lines(before).value_or(LineMerge::Lines{}),
                                         FieldNode::lines(after).value_or(LineMerge::Lines{}), 1);
        if (rows.empty())
            return {};
        return {FieldChange{id, node.label(), std::nullopt, std::nullopt, std::move(rows)}};
    }
    case FieldNode::Kind::object: {
        // A side that is present but not an object cannot be walked by member, so the whole value
        // is shown as a single change.
        if ((before && !before->isObject()) || (after && !after->isObject()))
            return {valueChange(node, id, before, after)};
        // A missing side is treated as an empty object, so the members of the other side come out
        // as added or removed one by one. The shared static gives both branches something to refer
        // to without a copy.
        static const JSONObject empty;
        return objectChanges(node.children(), id, before ? *before->asObject() : empty, after ? *after->asObject() : empty);
    }
    case FieldNode::Kind::rows: {
        static const JSONArray none;
        // A side that is missing or not an array counts as having no rows.
        const JSONArray* beforeRows = before ? before->asArray() : nullptr;
        const JSONArray* afterRows = after ? after->asArray() : nullptr;
        return rowChanges(node.rowsKind(), id, beforeRows ? *beforeRows : none, afterRows ? *afterRows : none);
    }
    case FieldNode::Kind::url: {
        auto beforeURL = FieldNode::requestURL(before);
        auto afterURL = FieldNode::requestURL(after);
        if (!beforeURL || !afterURL)
            return {};
        std::vector<FieldChange> out;
        // The address is compared apart from the query and path variables, so changing one
        // parameter shows up as that row and not also as a rewritten URL, as far as the address
        // text is unaffected.
        const std::string beforeAddress = FieldNode::address(*beforeURL);
        const std::string afterAddress = FieldNode::address(*afterURL);
        if (!KelvorPlatform::textEqual(beforeAddress, afterAddress))
            out.push_back(FieldChange{id + "/address", "URL", beforeAddress, afterAddress, {}});
        // The separate `/query` and `/variable` parts keep ids distinct when a query parameter and
        // a path variable share a key.
        append(out, rowChanges(FieldNode::Rows::keyValue(tr("Query param"), false), id + "/query",
                               FieldNode::jsonRows(beforeURL->query), FieldNode::jsonRows(afterURL->query)));
        append(out, rowChanges(FieldNode::Rows::keyValue(tr("Path variable"), false), id + "/variable",
                               FieldNode::jsonRows(beforeURL->pathVariables), FieldNode::jsonRows(afterURL->pathVariables)));
        return out;
    }
    case FieldNode::Kind::auth: {
        if (before && after && before->isObject() && after->isObject()) {
            const JSONValue* beforeType = before->member("type");
            const JSONValue* afterType = after->member("type");
            // Parameters are compared one by one only under the same authorization type. With
            // different types the parameter sets do not correspond, so the change is shown as a
            // whole.
            if (sameValue(beforeType, afterType))
                return authChanges(id, *before->asObject(), *after->asObject());
        }
        return {FieldChange{id, node.title(), node.displayText(before), node.displayText(after), {}}};
    }
    }
    return {};
}

std::vector<FieldChange> objectChanges(const std::vector<FieldNode::Child>& children, const std::string& id,
                                       const JSONObject& before, const JSONObject& after)
{
    std::vector<FieldChange> out;
    std::set<std::string> known;
    // Members the node knows come first, in the node's order, and are compared by their own node
    // kinds.
    for (const auto& [key, node] : children) {
        known.insert(key);
        append(out, nodeChanges(*node, id + "/" + key, memberOf(before, key), memberOf(after, key)));
    }
    // Members the node does not describe are still reported, as plain values in sorted key order.
    // If before has an extra x and after an extra b, b is listed before x. The set also keeps a
    // key found on both sides from appearing twice.
    std::set<std::string> others;
    for (const auto& [key, value] : before)
        if (!known.count(key))
            others.insert(key);
    for (const auto& [key, value] : after)
        if (!known.count(key))
            others.insert(key);
    for (const auto& key : others) {
        auto plain = FieldNode::value(key, FieldNode::Display::plain());
        append(out, nodeChanges(*plain, id + "/" + key, memberOf(before, key), memberOf(after, key)));
    }
    return out;
}

std::vector<FieldChange> authChanges(const std::string& id, const JSONObject& before, const JSONObject& after)
{
    std::vector<FieldChange> out;
    auto type = FieldNode::value(tr("Authorization type"), FieldNode::Display::plain());
    // When called from nodeChanges the types are already equal and this adds nothing; it matters
    // for a caller that has not compared them.
    append(out, nodeChanges(*type, id + "/type", before.find("type"), after.find("type")));
    // The remaining members are taken as lists of parameters and visited in sorted order, so the
    // result does not depend on the order within either object.
    std::set<std::string> keys;
    for (const auto& [key, value] : before)
        if (key != "type")
            keys.insert(key);
    for (const auto& [key, value] : after)
        if (key != "type")
            keys.insert(key);
    static const JSONArray none;
    const auto rows = FieldNode::Rows::of(FieldNode::Rows::Kind::authParameters);
    for (const auto& key : keys) {
        const JSONValue* b = before.find(key);
        const JSONValue* a = after.find(key);
        if (sameValue(b, a))
            continue;
        // A parameter list found on one side only is compared with an empty one, so its rows are
        // listed as added or removed.
        const JSONArray* beforeRows = b ? b->asArray() : nullptr;
        const JSONArray* afterRows = a ? a->asArray() : nullptr;
        append(out, rowChanges(rows, id + "/" + key, beforeRows ? *beforeRows : none, afterRows ? *afterRows : none));
    }
    return out;
}

// Pairs rows by id, not by index. Removed rows come first, in their old order, followed by the
// rows of `after` in theirs. From a, b to b, c this lists a as removed, compares the two b rows
// and lists c as added. The order of rows is not itself compared here.
std::vector<FieldChange> rowChanges(const FieldNode::Rows& rows, const std::string& id, const JSONArray& before,
                                    const JSONArray& after)
{
    // Both id lists are made with the `before` rows as the reference, which must stay the same for
    // the two calls so that the ids can be matched.
    const std::vector<std::string> beforeIDs = rows.ids(before, before);
    const std::vector<std::string> afterIDs = rows.ids(after, before);
    std::unordered_map<std::string, std::size_t> beforeByID, afterByID;
    // emplace keeps the first index if an id occurs twice, so later rows with that id do not
    // replace it as the partner.
    for (std::size_t i = 0; i < beforeIDs.size(); ++i)
        beforeByID.emplace(beforeIDs[i], i);
    for (std::size_t i = 0; i < afterIDs.size(); ++i)
        afterByID.emplace(afterIDs[i], i);
    const bool scripts = rows.kind == FieldNode::Rows::Kind::events;

    std::vector<FieldChange> out;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (afterByID.count(beforeIDs[i]))
            continue;
        const std::string rowID = id + "/" + beforeIDs[i];
        // A removed script is compared with nothing, which turns its text into a line diff instead
        // of a one-line summary.
        if (scripts)
            append(out, withLinesOnly(nodeChanges(*rows.node(before[i]), rowID, &before[i], nullptr)));
        else
            out.push_back(FieldChange{rowID, rows.rowChangeLabel(false), rows.summary(before[i]), std::nullopt, {}});
    }
    for (std::size_t i = 0; i < after.size(); ++i) {
        const std::string rowID = id + "/" + afterIDs[i];
        auto partner = beforeByID.find(afterIDs[i]);
        if (partner != beforeByID.end()) {
            // The node is chosen from the newer row, and the older row is then read by that node's
            // rules.
            append(out, nodeChanges(*rows.node(after[i]), rowID, &before[partner->second], &after[i]));
        } else if (scripts) {
            append(out, withLinesOnly(nodeChanges(*rows.node(after[i]), rowID, nullptr, &after[i])));
        } else {
            out.push_back(FieldChange{rowID, rows.rowChangeLabel(true), std::nullopt, rows.summary(after[i]), {}});
        }
    }
    return out;
}

// Collections, folders and environments are described by name alone. A request gets its method and
// URL, and a connection its address.
FieldChange newItemChange(SpaceFileKind kind, const JSONValue& value)
{
    switch (kind) {
    case SpaceFileKind::collection:
        return FieldChange{"", tr("New collection"), std::nullopt, name(value), {}};
    case SpaceFileKind::folder:
        return FieldChange{"", tr("New folder"), std::nullopt, name(value), {}};
    case SpaceFileKind::environment:
        return FieldChange{"", tr("New environment"), std::nullopt, name(value), {}};
    case SpaceFileKind::request:
        break;
    }
    // The name, or empty text, stands in when there is no request object to describe.
    std::optional<std::string> after = name(value).value_or("");
    if (const JSONValue* request = value.member("request"); request && request->isObject()) {
        const JSONValue* method = request->member("method");
        // A missing method reads as GET: a raw URL of `/users` without a method gives `GET
        // /users`. An unreadable URL leaves the method followed by a space.
        after = (method ? method->text() : std::string("GET")) + " " + rawURL(request->member("url")).value_or("");
    }
    static const std::pair<std::string_view, std::string_view> kinds[] = {
        {"websocket", "WebSocket"}, {"socketio", "Socket.IO"}, {"mqtt", "MQTT"}, {"grpc", "gRPC"}};
    // The first of these members that exists decides the protocol, in the order of the table.
    for (const auto& [member, kindName] : kinds) {
        const JSONValue* connection = value.member(member);
        if (!connection)
            continue;
        // A member that is present but not an object ends the search, and the item is described as
        // an ordinary request.
        if (!connection->isObject())
            break;
        std::string label = translatedPhrase("New %1 connection", kindName);
        std::string raw = rawURL(connection->member("url")).value_or("");
        // The connection's name is shown when it has no usable URL.
        return FieldChange{"", std::move(label), std::nullopt, raw.empty() ? name(value) : std::optional(raw), {}};
    }
    return FieldChange{"", tr("New request"), std::nullopt, after, {}};
}

// None if there is no `name` member; a member of another type is given as its text form.
std::optional<std::string> name(const JSONValue& value)
{
    const JSONValue* member = value.member("name");
    if (!member)
        return std::nullopt;
    return member->text();
}

} // namespace TrevixKit::FieldDiff

// The old and new texts are left out of the hash. Changes that differ only in them share a hash
// and are told apart by comparison, so the hash alone must not be taken as proof of equality.
std::size_t std::hash<TrevixKit::FieldChange>::operator()(const TrevixKit::FieldChange& change) const noexcept
{
    std::size_t seed = std::hash<std::string>()(change.id);
    seed ^= std::hash<std::string>()(change.label) + 0x9e3779b9 + (seed << 6) + (seed >> 2);
    // Each line is mixed into the running seed, so the order of the lines affects the result.
    for (const auto& line : change.lines)
        seed ^= std::hash<TrevixKit::DiffLine>()(line) + 0x9e3779b9 + (seed << 6) + (seed >> 2);
    return seed;
}
