#pragma once
#include <TrevixKit/model/Connection.h>
#include <TrevixKit/model/Auth.h>
#include <TrevixKit/model/Event.h>
#include <TrevixKit/model/JSONValue.h>
#include <TrevixKit/model/KeyValue.h>
#include <TrevixKit/model/ProtocolProfileBehavior.h>
#include <TrevixKit/model/Request.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// One node of a collection tree: a folder (children present), a live connection or an
// HTTP request. The kind follows from the fields, in that order.
struct Item {
    // An item kept in the tree although it cannot be opened here.
    struct Unavailable {
        std::string kind;
        std::string message;
        bool operator==(const Unavailable&) const = default;
    };

    std::string id;
    std::string name;
    std::optional<std::string> description;
    std::optional<Request> request;
    std::optional<Connection> connection;
    std::optional<std::vector<Item>> children;
    std::optional<Auth> auth;
    std::vector<Event> events;
    std::vector<KeyValue> variables;
    ProtocolProfileBehavior behavior;
    std::vector<JSONValue> responses;
    std::optional<std::int64_t> seq;
    std::optional<Unavailable> unavailable;

    Item() = default;
    Item(std::string name, Request request);
    Item(std::string name, Connection connection);
    static Item folder(std::string name, std::vector<Item> children = {});

    bool isFolder() const { return children.has_value(); }
    bool isConnection() const { return connection.has_value(); }

    // Lookups in pre-order over a list.
    static const Item* find(std::string_view id, const std::vector<Item>& items);
    static Item* find(std::string_view id, std::vector<Item>& items);
    static std::optional<std::vector<Item>> path(std::string_view id, const std::vector<Item>& items);
    static bool update(std::string_view id, std::vector<Item>& items, const std::function<void(Item&)>& change);
    // A folder given as the new item keeps the old item's children.
    static bool replace(std::string_view id, std::vector<Item>& items, Item item);
    // Level first: every item of a list before any subtree.
    static std::optional<Item> remove(std::string_view id, std::vector<Item>& items);
    static void fillSeq(std::vector<Item>& items);

    // The item's own fields, a folder with an empty children list: copying a subtree per
    // folder would make walks over a tree quadratic in its depth.
    Item withoutChildren() const;
    Item withNewIDs() const;
    Item mappingIDs(const std::map<std::string, std::string>& map) const;

    // Tree walks in pre-order.
    static std::vector<std::string> ids(const std::vector<Item>& items);
    static std::vector<std::string> folderIDs(const std::vector<Item>& items);
    static void clearSeq(std::vector<Item>& items);

    // The Collection v2.1 form; the space-file flag reads and writes a file of its own.
    static Item decode(const JSONValue&, const CodingOptions&);
    JSONValue encode(const CodingOptions&) const;
    // The bytes of the item as space files store it (the space-file flag set); throws the
    // writer's error.
    std::string spaceFileData() const;

    bool operator==(const Item&) const;
};

// A fresh id: a new UUID in lower-case text.
std::string newID();

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::Item::Unavailable> { std::size_t operator()(const TrevixKit::Item::Unavailable&) const noexcept; };
template<>
struct std::hash<TrevixKit::Item> { std::size_t operator()(const TrevixKit::Item&) const noexcept; };
