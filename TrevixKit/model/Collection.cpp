#include <TrevixKit/model/Collection.h>

#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/Hashing.h>
#include <TrevixKit/model/Lossy.h>
#include <platform/OutsideMarks.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <algorithm>

namespace TrevixKit {

using KelvorPlatform::textEqual;

const std::string Collection::schemaURL = "https://schema.getpostman.com/json/collection/v2.1.0/collection.json";

Collection::FormatError Collection::FormatError::unsupportedSchema(std::string version)
{
    return FormatError(Kind::unsupportedSchema, std::move(version));
}

Collection::FormatError Collection::FormatError::unreadableItem(std::string path)
{
    return FormatError(Kind::unreadableItem, std::move(path));
}

std::string Collection::FormatError::description() const
{
    switch (m_kind) {
    case Kind::unsupportedSchema:
        return KelvorPlatform::tr("This collection uses an older format (%1). Export it again as Collection v2.1.", {KelvorPlatform::markedName(m_text)});
    case Kind::unreadableItem:
        return KelvorPlatform::tr("Item %1 of the collection can\u2019t be read. Fix it in a text editor.", {KelvorPlatform::markedName(m_text)});
    }
    return {};
}

Collection::Collection(std::string name, std::vector<Item> items, std::string id)
    : id(std::move(id))
    , name(std::move(name))
    , items(std::move(items))
{
}

bool Collection::operator==(const Collection&) const = default;

std::vector<Item> Collection::path(std::string_view id) const
{
    auto chain = Item::path(id, items);
    if (!chain)
        return {};
    chain->pop_back();
    return std::move(*chain);
}

static void collectLeaves(const std::vector<Item>& items, bool connections, std::vector<Item>& result)
{
    for (const auto& item : items) {
        if (item.children) {
            collectLeaves(*item.children, connections, result);
        } else if (connections ? item.connection.has_value() : (!item.connection && !item.unavailable)) {
            result.push_back(item);
        }
    }
}

std::vector<Item> Collection::requestItems() const
{
    std::vector<Item> result;
    collectLeaves(items, false, result);
    return result;
}

std::vector<Item> Collection::connectionItems() const
{
    std::vector<Item> result;
    collectLeaves(items, true, result);
    return result;
}

std::optional<std::pair<Auth, std::string>> Collection::authSource(std::string_view itemID) const
{
    auto chain = Item::path(itemID, items);
    if (!chain)
        return std::nullopt;
    const Item& item = chain->back();
    if (item.request && item.request->auth)
        return std::pair {*item.request->auth, item.name};
    if (item.connection && item.connection->auth)
        return std::pair {*item.connection->auth, item.name};
    if (item.auth)
        return std::pair {*item.auth, item.name};
    for (auto folder = chain->rbegin() + 1; folder != chain->rend(); ++folder) {
        if (folder->auth)
            return std::pair {*folder->auth, folder->name};
    }
    if (auth)
        return std::pair {*auth, name};
    return std::nullopt;
}

static bool sameID(const std::optional<std::string>& a, std::string_view b)
{
    return a && textEqual(*a, b);
}

bool Collection::canPlace(const std::optional<std::string>& itemID, const Place& place) const
{
    if (itemID && (sameID(place.folderID, *itemID) || sameID(place.before, *itemID)))
        return false;
    const std::vector<Item>* target = &items;
    if (place.folderID) {
        if (itemID) {
            for (const auto& folder : path(*place.folderID)) {
                if (textEqual(folder.id, *itemID))
                    return false;   // an item cannot go into its own subtree
            }
        }
        const Item* folder = item(*place.folderID);
        if (!folder || !folder->children)
            return false;
        target = &*folder->children;
    }
    if (place.before) {
        return std::any_of(target->begin(), target->end(), [&](const Item& sibling) { return textEqual(sibling.id, *place.before); });
    }
    return true;
}

bool Collection::isItem(std::string_view itemID, const Place& place) const
{
    if (!containsItem(itemID))
        return false;
    auto parents = path(itemID);
    const std::vector<Item>* siblings = &items;
    if (!parents.empty()) {
        if (!sameID(place.folderID, parents.back().id))
            return false;
        siblings = &*item(*place.folderID)->children;
    } else if (place.folderID) {
        return false;
    }
    auto found = std::find_if(siblings->begin(), siblings->end(), [&](const Item& sibling) { return textEqual(sibling.id, itemID); });
    if (found == siblings->end())
        return false;
    if (found + 1 != siblings->end())
        return sameID(place.before, (found + 1)->id);
    return !place.before.has_value();
}

void Collection::insert(Item newItem, const std::optional<std::string>& folderID)
{
    if (folderID) {
        if (Item* target = Item::find(*folderID, items)) {
            std::string newID = newItem.id;
            if (target->children)
                target->children->push_back(std::move(newItem));
            if (containsItem(newID))
                return;
            // The target was no folder; newItem was not moved from.
        }
    }
    items.push_back(std::move(newItem));
}

static bool insertInto(std::vector<Item>& list, Item newItem, const std::optional<std::string>& before)
{
    if (!before) {
        list.push_back(std::move(newItem));
        return true;
    }
    auto position = std::find_if(list.begin(), list.end(), [&](const Item& sibling) { return textEqual(sibling.id, *before); });
    if (position == list.end())
        return false;
    list.insert(position, std::move(newItem));
    return true;
}

bool Collection::insert(Item newItem, const Place& place)
{
    std::vector<Item>* target = &items;
    if (place.folderID) {
        Item* folder = Item::find(*place.folderID, items);
        if (!folder || !folder->children)
            return false;
        target = &*folder->children;
    }
    return insertInto(*target, std::move(newItem), place.before);
}

// Level first: every item of a list is compared before any subtree is searched.
static bool insertAfterLevelFirst(std::vector<Item>& list, Item& newItem, std::string_view id)
{
    for (auto position = list.begin(); position != list.end(); ++position) {
        if (textEqual(position->id, id)) {
            list.insert(position + 1, std::move(newItem));
            return true;
        }
    }
    for (auto& item : list) {
        if (item.children && insertAfterLevelFirst(*item.children, newItem, id))
            return true;
    }
    return false;
}

void Collection::insertAfter(Item newItem, std::string_view id)
{
    if (!insertAfterLevelFirst(items, newItem, id))
        items.push_back(std::move(newItem));
}

bool Collection::move(std::string_view id, const Place& place)
{
    if (!containsItem(id) || !canPlace(std::string(id), place) || isItem(id, place))
        return false;
    // Where the item stood, to put it back should the place vanish with it.
    auto parents = path(id);
    Place origin;
    if (!parents.empty())
        origin.folderID = parents.back().id;
    const auto& siblings = parents.empty() ? items : *item(*origin.folderID)->children;
    auto self = std::find_if(siblings.begin(), siblings.end(), [&](const Item& sibling) { return textEqual(sibling.id, id); });
    if (self != siblings.end() && self + 1 != siblings.end())
        origin.before = (self + 1)->id;

    auto removed = remove(id);
    if (!removed)
        return false;
    removed->seq.reset();
    if (!canPlace(std::nullopt, place)) {
        // Only possible with ids that are not unique: the target left with the item.
        if (!insert(*removed, origin))
            items.push_back(std::move(*removed));
        return false;
    }
    insert(std::move(*removed), place);
    return true;
}

Collection Collection::mappingItemIDs(const std::map<std::string, std::string>& map) const
{
    if (map.empty())
        return *this;
    Collection copy = *this;
    for (auto& item : copy.items)
        item = item.mappingIDs(map);
    return copy;
}

static std::vector<Item> withoutConnectionItems(const std::vector<Item>& items, int& count)
{
    std::vector<Item> result;
    for (const auto& item : items) {
        if (item.unavailable)
            continue;
        if (item.connection && !item.children) {
            ++count;
            continue;
        }
        Item copy = item;
        if (copy.children)
            copy.children = withoutConnectionItems(*item.children, count);
        result.push_back(std::move(copy));
    }
    return result;
}

std::pair<Collection, int> Collection::withoutConnections() const
{
    int count = 0;
    Collection copy = *this;
    copy.items = withoutConnectionItems(items, count);
    return {std::move(copy), count};
}

// ---- Collection v2.1 document ----

static std::string itemPath(const DecodingError& error)
{
    std::string text;
    for (const auto& component : error.path()) {
        if (const auto* index = std::get_if<std::size_t>(&component)) {
            if (!text.empty())
                text += " \u203A ";
            text += std::to_string(*index + 1);
        }
    }
    return text.empty() ? "?" : text;
}

Collection Collection::decode(const JSONValue& json, const CodingOptions& options)
{
    Coding::requireObject(json);
    const JSONValue* info = json.member("info");
    if (!info) {
        // Collection v1 exports carry no "info": their top-level list of requests gives them away.
        if (const JSONValue* requests = json.member("requests"); requests && requests->isArray())
            throw FormatError::unsupportedSchema("v1");
        throw DecodingError::keyNotFound("info");
    }
    if (!info->isObject())
        throw DecodingError::typeMismatch("an object").under("info");

    const std::string* schema = Coding::string(info->member("schema"));
    if (schema && schema->find("/v1.") != std::string::npos)
        throw FormatError::unsupportedSchema("v1");

    Collection collection;
    const std::string* postmanID = Coding::string(info->member("_postman_id"));
    collection.id = postmanID ? *postmanID : newID();
    collection.name = Coding::decodeText(*info, "name").value_or("Untitled Collection");
    collection.description = Coding::decodeDescription(*info, "description");

    CodingOptions itemOptions = options;
    itemOptions.isSpaceFile = false;   // documents hold whole trees
    if (const JSONValue* items = json.member("item"); !Coding::isNull(items)) {
        try {
            collection.items = Coding::decodeList<Item>(*items, [&](const JSONValue& entry) { return Item::decode(entry, itemOptions); });
        } catch (const DecodingError& error) {
            throw FormatError::unreadableItem(itemPath(error));
        }
    }
    if (const JSONValue* auth = json.member("auth"); !Coding::isNull(auth)) {
        try {
            collection.auth = Auth::decode(*auth, options);
        } catch (const DecodingError&) {
        }
    }
    collection.events = decodeEventsLossy(json.member("event"), options);
    // Unreadable rows are dropped here; the file writer refuses to change a list it could not read whole.
    collection.variables = decodeLossyList<KeyValue>(json.member("variable"), options);
    return collection;
}

JSONValue Collection::encode(const CodingOptions& options) const
{
    JSONObject info;
    info.set("_postman_id", id);
    info.set("name", name);
    if (description && !description->empty())
        info.set("description", *description);
    info.set("schema", schemaURL);
    JSONObject members;
    members.set("info", std::move(info));
    members.set("item", Coding::encodeList(items, [&](const Item& item) { return item.encode(options); }));
    if (auth)
        members.set("auth", auth->encode(options));
    if (!events.empty())
        members.set("event", Coding::encodeList(events, [&](const Event& event) { return event.encode(options); }));
    if (!variables.empty())
        members.set("variable", encodeRows(variables, options));
    return members;
}

} // namespace TrevixKit

using namespace TrevixKit;

std::size_t std::hash<Collection::Place>::operator()(const Collection::Place& place) const noexcept
{
    std::size_t seed = 0;
    Hashing::text(seed, place.folderID);
    Hashing::text(seed, place.before);
    return seed;
}

std::size_t std::hash<Collection>::operator()(const Collection& collection) const noexcept
{
    std::size_t seed = 0;
    Hashing::text(seed, collection.id);
    Hashing::text(seed, collection.name);
    Hashing::text(seed, collection.description);
    Hashing::list(seed, collection.items);
    Hashing::optional(seed, collection.auth);
    Hashing::list(seed, collection.events);
    Hashing::list(seed, collection.variables);
    return seed;
}
