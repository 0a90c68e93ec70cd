/*
 * Builds, searches, edits, orders and serialises a tree of items, held by value in nested child
 * lists. The functions that take a list work on that level and recurse into the children of its
 * folders, so callers pass the top list. decode and encode serve two forms chosen by isSpaceFile:
 * the nested form carries children, the space-file form leaves them out and writes seq instead.
 * The unavailable mark lives only in memory, as neither of them touches it.
 */
#include <TrevixKit/model/Item.h>

#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/Hashing.h>
#include <TrevixKit/model/JSONWriter.h>
#include <TrevixKit/model/CodingOptions.h>
#include <platform/Text.h>
#include <platform/UUID.h>

#include <algorithm>

namespace TrevixKit {

using KelvorPlatform::textEqual;

std::string newID()
{
    return KelvorPlatform::UUID::random().string();
}

Item::Item(std::string name, Request request)
    : id(newID())
    , name(std::move(name))
    , request(std::move(request))
{
}

Item::Item(std::string name, Connection connection)
    : id(newID())
    , name(std::move(name))
    , connection(std::move(connection))
{
}

// The children are set even when the list is empty, because their presence is what makes an item a
// folder.
Item Item::folder(std::string name, std::vector<Item> children)
{
    Item item;
    item.id = newID();
    item.name = std::move(name);
    item.children = std::move(children);
    return item;
}

// Compares each field down the whole subtree, seq and unavailable included. Ids are compared as
// plain strings here, whereas the lookups use textEqual.
bool Item::operator==(const Item&) const = default;

// An item's subtree is searched before its next sibling, so with duplicate ids a nested match in
// an earlier folder wins over a later one on the top level. The pointer goes stale once a list
// that holds the item is resized or reassigned.
const Item* Item::find(std::string_view id, const std::vector<Item>& items)
{
    for (const auto& item : items) {
        if (textEqual(item.id, id))
            return &item;
        if (item.children) {
            if (const Item* found = find(id, *item.children))
                return found;
        }
    }
    return nullptr;
}

Item* Item::find(std::string_view id, std::vector<Item>& items)
{
    // The cast to a const list selects the other overload; without it this function would call
    // itself forever. Dropping const from the result is allowed because the list came in
    // non-const.
    return const_cast<Item*>(find(id, static_cast<const std::vector<Item>&>(items)));
}

// Gives the chain from the top level down to the match, as copies that include their subtrees. For
// C inside B inside A the innermost call returns {C}, then B and A are put in front on the way
// back: {A, B, C}. No match gives nullopt, not an empty chain.
std::optional<std::vector<Item>> Item::path(std::string_view id, const std::vector<Item>& items)
{
    for (const auto& item : items) {
        if (textEqual(item.id, id))
            return std::vector<Item> {item};
        if (item.children) {
            if (auto chain = path(id, *item.children)) {
                chain->insert(chain->begin(), item);
                return chain;
            }
        }
    }
    return std::nullopt;
}

// Runs the change at most once, in place. The callback must not resize the list holding the item,
// since its reference points into it.
bool Item::update(std::string_view id, std::vector<Item>& items, const std::function<void(Item&)>& change)
{
    Item* item = find(id, items);
    if (!item)
        return false;
    change(*item);
    return true;
}

bool Item::replace(std::string_view id, std::vector<Item>& items, Item replacement)
{
    Item* item = find(id, items);
    if (!item)
        return false;
    // The old children have to be moved out before the assignment below overwrites them. Children
    // that came with the replacement are discarded; if the old item was no folder, the new one
    // starts empty. A replacement that is not a folder drops the old subtree.
    if (replacement.children)
        replacement.children = item->children ? std::move(*item->children) : std::vector<Item> {};
    *item = std::move(replacement);
    return true;
}

// With duplicate ids this can pick a different item than find, which goes into a folder before
// looking at its next sibling.
std::optional<Item> Item::remove(std::string_view id, std::vector<Item>& items)
{
    for (auto item = items.begin(); item != items.end(); ++item) {
        if (textEqual(item->id, id)) {
            // Moved out first, as erase shifts the later items over this slot. The loop iterator
            // is invalid after the erase, so the function returns at once.
            Item removed = std::move(*item);
            items.erase(item);
            return removed;
        }
    }
    for (auto& item : items) {
        if (item.children) {
            if (auto removed = remove(id, *item.children))
                return removed;
        }
    }
    return std::nullopt;
}

// Numbers the list 1000, 2000, 3000, ...
static void renumber(std::vector<Item>& items)
{
    for (std::size_t index = 0; index < items.size(); ++index)
        items[index].seq = static_cast<std::int64_t>(1000 * (index + 1));
}

// The callers' sums are made in 128 bits, so a result outside the 64-bit range can be detected
// here instead of overflowing.
static bool fitsInt64(__int128 value)
{
    return value >= INT64_MIN && value <= INT64_MAX;
}

// Gives each item without a number one that fits its place in the list, keeping the existing
// numbers where possible: [none, 1000, none, 2000] becomes 500, 1000, 1500, 2000.
void Item::fillSeq(std::vector<Item>& items)
{
    // A list in which every item has a number is left alone, even when the numbers are out of
    // order.
    bool complete = std::all_of(items.begin(), items.end(), [](const Item& item) { return item.seq.has_value(); });
    if (!complete) {
        // Starting from 0 makes a leading negative number count as out of order. Equal neighbours
        // do not.
        __int128 previous = 0;
        bool inOrder = true;
        bool again = false;
        for (std::size_t index = 0; index < items.size() && !again; ++index) {
            if (items[index].seq) {
                if (*items[index].seq < previous)
                    inOrder = false;
                previous = *items[index].seq;
                continue;
            }
            // Neighbouring gaps are filled one after another, each halving what is left: two
            // missing items between 1000 and 2000 get 1500 and 1750.
            auto next = std::find_if(items.begin() + static_cast<std::ptrdiff_t>(index) + 1, items.end(),
                                     [](const Item& item) { return item.seq.has_value(); });
            __int128 number;
            if (next == items.end()) {
                number = previous + 1000;
            } else {
                __int128 gap = static_cast<__int128>(*next->seq) - previous;
                // Below 2 there is no whole number strictly between the neighbours, as with 5 and
                // 6. Equal or descending neighbours end up here too.
                if (gap < 2) {
                    again = true;
                    break;
                }
                number = previous + gap / 2;
            }
            // Past the range of the numbers there is no room left: number the list afresh.
            if (!fitsInt64(number)) {
                again = true;
                break;
            }
            items[index].seq = static_cast<std::int64_t>(number);
            previous = number;
        }
        // Renumbering replaces all numbers of this level, including those just filled in and those
        // that were there before.
        if (again || !inOrder)
            renumber(items);
    }
    // Each folder is numbered on its own, and also when this level needed nothing.
    for (auto& item : items) {
        if (item.children)
            fillSeq(*item.children);
    }
}

// Copies field by field so that the subtree is never duplicated. A field added to Item must be
// added here too, or it is lost without an error.
Item Item::withoutChildren() const
{
    Item copy;
    copy.id = id;
    copy.name = name;
    copy.description = description;
    copy.request = request;
    copy.connection = connection;
    // An empty list, not an absent one, so that the copy still counts as a folder.
    if (children)
        copy.children.emplace();
    copy.auth = auth;
    copy.events = events;
    copy.variables = variables;
    copy.behavior = behavior;
    copy.responses = responses;
    copy.seq = seq;
    copy.unavailable = unavailable;
    return copy;
}

// Ids are replaced and seq is cleared throughout the subtree; the order of the children remains
// that of the lists, and fillSeq can number them again.
Item Item::withNewIDs() const
{
    Item copy = *this;
    copy.id = newID();
    copy.seq.reset();
    if (copy.children) {
        for (auto& child : *copy.children)
            child = child.withNewIDs();
    }
    return copy;
}

// Ids not in the map stay as they are. Each id is looked up once and by exact text, so with a to b
// and b to c, an item a becomes b, not c.
Item Item::mappingIDs(const std::map<std::string, std::string>& map) const
{
    Item copy = *this;
    if (auto found = map.find(copy.id); found != map.end())
        copy.id = found->second;
    if (copy.children) {
        for (auto& child : *copy.children)
            child = child.mappingIDs(map);
    }
    return copy;
}

std::vector<std::string> Item::ids(const std::vector<Item>& items)
{
    std::vector<std::string> result;
    // A std::function, because a plain lambda cannot refer to itself by name to recurse.
    std::function<void(const std::vector<Item>&)> walk = [&](const std::vector<Item>& list) {
        for (const auto& item : list) {
            result.push_back(item.id);
            if (item.children)
                walk(*item.children);
        }
    };
    walk(items);
    return result;
}

std::vector<std::string> Item::folderIDs(const std::vector<Item>& items)
{
    std::vector<std::string> result;
    std::function<void(const std::vector<Item>&)> walk = [&](const std::vector<Item>& list) {
        for (const auto& item : list) {
            if (item.children) {
                result.push_back(item.id);
                walk(*item.children);
            }
        }
    };
    walk(items);
    return result;
}

// A following fillSeq then numbers each list 1000, 2000, 3000 in its current order.
void Item::clearSeq(std::vector<Item>& items)
{
    for (auto& item : items) {
        item.seq.reset();
        if (item.children)
            clearSeq(*item.children);
    }
}

// ---- Collection v2.1 coding ----

Item Item::decode(const JSONValue& json, const CodingOptions& options)
{
    Coding::requireObject(json);
    Item item;
    // A space file without an id gets an empty one, since a random id would differ on every read.
    // The nested form gets a fresh id.
    if (const std::string* id = Coding::string(json.member("id")))
        item.id = *id;
    else
        item.id = options.isSpaceFile ? std::string() : newID();
    item.name = Coding::decodeText(json, "name").value_or("");
    item.description = Coding::decodeDescription(json, "description");
    item.seq = Coding::integer(json.member("seq"));

    const JSONValue* children = json.member("item");
    std::optional<Connection::Kind> connectionKind;
    // If several connection keys are present, the first in the order of allKinds wins.
    for (auto kind : Connection::allKinds) {
        if (Coding::has(json, Connection::rawValue(kind))) {
            connectionKind = kind;
            break;
        }
    }
    // "item" takes precedence over a connection key, and that over "request". In a space file
    // "item" is not considered. Errors from children or a connection are not caught here, unlike
    // those from the request and auth.
    if (!options.isSpaceFile && !Coding::isNull(children)) {
        item.children = Coding::decodeMember(*children, "item", [&](const JSONValue& list) {
            return Coding::decodeList<Item>(list, [&](const JSONValue& child) { return Item::decode(child, options); });
        });
    } else if (connectionKind) {
        std::string key(Connection::rawValue(*connectionKind));
        item.connection = Coding::decodeMember(*json.member(key), key, [&](const JSONValue& value) {
            return Connection::decode(*connectionKind, value, options);
        });
    } else {
        // The default is set first, so a missing, null or unreadable request leaves it in place: a
        // throwing decode never reaches the assignment.
        item.request = Request();
        if (const JSONValue* request = json.member("request"); !Coding::isNull(request)) {
            try {
                item.request = Request::decode(*request, options);
            } catch (const DecodingError&) {
                // An unreadable request takes the default one.
            }
        }
    }

    if (const JSONValue* auth = json.member("auth"); !Coding::isNull(auth)) {
        try {
            item.auth = Auth::decode(*auth, options);
        } catch (const DecodingError&) {
        }
    }
    item.events = decodeEventsLossy(json.member("event"), options);
    if (const JSONValue* variables = json.member("variable"); !Coding::isNull(variables)) {
        try {
            item.variables = decodeRows(*variables, options);
        } catch (const DecodingError&) {
            // One bad row costs a folder all its variables; the file writer guards the list.
        }
    }
    // A key that occurs again overwrites the earlier value.
    if (const JSONValue* behavior = json.member("protocolProfileBehavior"); Coding::isObject(behavior))
        Coding::forEachMember(*behavior, [&](const std::string& key, const JSONValue& value) { item.behavior.values.insert_or_assign(key, value); });
    if (const JSONArray* responses = Coding::array(json.member("response")))
        item.responses = *responses;
    return item;
}

std::string Item::spaceFileData() const
{
    return JSONWriter::spaceFileData(encode(CodingOptions::spaceFile()));
}

JSONValue Item::encode(const CodingOptions& options) const
{
    JSONObject members;
    members.set("name", name);
    members.set("id", id);
    if (options.isSpaceFile && seq)
        members.set("seq", static_cast<double>(*seq));
    // The same order of kinds as in decode, with children first, so an item with several of these
    // fields set is written as one kind only.
    if (children) {
        if (!options.isSpaceFile)
            members.set("item", Coding::encodeList(*children, [&](const Item& child) { return child.encode(options); }));
        if (auth)
            members.set("auth", auth->encode(options));
    } else if (connection) {
        members.set(std::string(Connection::rawValue(connection->kind())), connection->encode(options));
    } else {
        // An item with no request is written with a default one, which is also what decode
        // supplies when the member is missing.
        members.set("request", request ? request->encode(options) : Request().encode(options));
        members.set("response", JSONArray(responses));
    }
    if (description && !description->empty())
        members.set("description", *description);
    // Empty lists and an empty behavior are left out; decode reads their absence as empty again.
    if (!events.empty())
        members.set("event", Coding::encodeList(events, [&](const Event& event) { return event.encode(options); }));
    if (!variables.empty())
        members.set("variable", encodeRows(variables, options));
    if (!behavior.values.empty()) {
        JSONObject object;
        for (const auto& [key, value] : behavior.values)
            object.set(key, value);
        members.set("protocolProfileBehavior", std::move(object));
    }
    return members;
}

} // namespace TrevixKit

using namespace TrevixKit;

std::size_t std::hash<Item::Unavailable>::operator()(const Item::Unavailable& unavailable) const noexcept
{
    std::size_t seed = 0;
    Hashing::value(seed, unavailable.kind);
    Hashing::value(seed, unavailable.message);
    return seed;
}

std::size_t std::hash<Item>::operator()(const Item& item) const noexcept
{
    std::size_t seed = 0;
    Hashing::text(seed, item.id);
    Hashing::text(seed, item.name);
    Hashing::text(seed, item.description);
    Hashing::optional(seed, item.request);
    Hashing::optional(seed, item.connection);
    // Hashing the presence separately keeps an empty folder apart from an item without children.
    // The list below hashes each child with this same operator, so the cost grows with the whole
    // subtree.
    Hashing::combine(seed, item.children.has_value());
    if (item.children)
        Hashing::list(seed, *item.children);
    Hashing::optional(seed, item.auth);
    Hashing::list(seed, item.events);
    Hashing::list(seed, item.variables);
    Hashing::value(seed, item.behavior);
    Hashing::list(seed, item.responses);
    Hashing::optional(seed, item.seq);
    Hashing::optional(seed, item.unavailable);
    return seed;
}
