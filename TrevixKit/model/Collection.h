#pragma once
#include <TrevixKit/model/Auth.h>
#include <TrevixKit/model/Event.h>
#include <TrevixKit/model/Item.h>
#include <TrevixKit/model/KeyValue.h>
#include <platform/Error.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TrevixKit {

// A collection in the Collection v2.1 model: a named tree of items.
struct Collection {
    // A position in the tree: a folder (or the top level) and the sibling to go before
    // (or the end).
    struct Place {
        std::optional<std::string> folderID;
        std::optional<std::string> before;
        bool operator==(const Place&) const = default;
    };

    // A collection document that cannot be used.
    class FormatError final : public KelvorPlatform::Error {
    public:
        enum class Kind { unsupportedSchema, unreadableItem };
        static FormatError unsupportedSchema(std::string version);
        static FormatError unreadableItem(std::string path);
        Kind kind() const { return m_kind; }
        const std::string& text() const { return m_text; }
        std::string description() const override;

    private:
        FormatError(Kind kind, std::string text) : m_kind(kind), m_text(std::move(text)) {}
        Kind m_kind;
        std::string m_text;
    };

    static const std::string schemaURL;

    std::string id;
    std::string name;
    std::optional<std::string> description;
    std::vector<Item> items;
    std::optional<Auth> auth;
    std::vector<Event> events;
    std::vector<KeyValue> variables;

    Collection() = default;
    Collection(std::string name, std::vector<Item> items, std::string id);

    const Item* item(std::string_view id) const { return Item::find(id, items); }
    bool containsItem(std::string_view id) const { return item(id) != nullptr; }
    // The folders that enclose the item, top level first, without the item.
    std::vector<Item> path(std::string_view id) const;
    std::vector<Item> requestItems() const;
    std::vector<Item> connectionItems() const;
    // The authorization that applies to the item and the name of its holder.
    std::optional<std::pair<Auth, std::string>> authSource(std::string_view itemID) const;
    bool canPlace(const std::optional<std::string>& itemID, const Place& place) const;
    bool isItem(std::string_view itemID, const Place& place) const;

    bool updateItem(std::string_view id, const std::function<void(Item&)>& change) { return Item::update(id, items, change); }
    void insert(Item item, const std::optional<std::string>& folderID);
    bool insert(Item item, const Place& place);
    void insertAfter(Item item, std::string_view id);
    std::optional<Item> remove(std::string_view id) { return Item::remove(id, items); }
    bool move(std::string_view id, const Place& place);
    void fillSeq() { Item::fillSeq(items); }

    Collection mappingItemIDs(const std::map<std::string, std::string>& map) const;
    // Without connection items (counted) and unavailable items, at every depth.
    std::pair<Collection, int> withoutConnections() const;

    // The Collection v2.1 document.
    static Collection decode(const JSONValue&, const CodingOptions&);
    JSONValue encode(const CodingOptions&) const;

    bool operator==(const Collection&) const;
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::Collection::Place> { std::size_t operator()(const TrevixKit::Collection::Place&) const noexcept; };
template<>
struct std::hash<TrevixKit::Collection> { std::size_t operator()(const TrevixKit::Collection&) const noexcept; };
