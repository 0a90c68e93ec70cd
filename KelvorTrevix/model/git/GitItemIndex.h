#pragma once
#include <TrevixKit/model/Collection.h>
#include <platform/Text.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace KelvorTrevix {

// The items of the open collections found by id in constant time, so that naming and placing
// the rows of many changed files is linear in the files. It points into the collections it
// was built from: valid while they are not stored again (see `isFor`).
//
// Lookups answer as the tree searches do: ids compared under canonical equivalence, the first
// item in depth-first order within a collection, the first collection in order across them.
class GitItemIndex {
public:
    struct Entry {
        const TrevixKit::Collection* collection = nullptr;
        const TrevixKit::Item* item = nullptr;
        const Entry* parent = nullptr;   // the enclosing folder's entry; none at the top level
    };

    struct InSlices {};

    GitItemIndex() = default;
    GitItemIndex(const std::vector<TrevixKit::Collection>& collections, std::uint64_t writes);
    // An index made a slice at a time by `step`; it answers nothing until whole. The
    // collections must stay as they are until then.
    GitItemIndex(const std::vector<TrevixKit::Collection>& collections, std::uint64_t writes, InSlices);
    // Indexes up to `budget` items more; true once whole.
    bool step(std::size_t budget);
    GitItemIndex(const GitItemIndex&) = delete;
    GitItemIndex& operator=(const GitItemIndex&) = delete;
    GitItemIndex(GitItemIndex&&) = default;
    GitItemIndex& operator=(GitItemIndex&&) = default;

    // Whether it was built from the collections as they stand after that many stores.
    bool isFor(std::uint64_t writes) const { return m_built && m_writes == writes; }

    // The item in the collection with that id; none when it holds no such item.
    const Entry* find(const TrevixKit::Collection& collection, std::string_view itemID) const;
    // The item in the first collection that holds it.
    const Entry* find(std::string_view itemID) const;
    // The last collection with exactly that id, as a search that keeps the last match.
    const TrevixKit::Collection* collection(std::string_view id) const;
    // The folders enclosing the entry, top level first, without the item.
    static std::vector<const TrevixKit::Item*> folders(const Entry& entry);

private:
    using Items = std::unordered_map<std::string_view, std::size_t, KelvorPlatform::TextHash, KelvorPlatform::TextEqualTo>;
    struct Collection {
        const TrevixKit::Collection* collection = nullptr;
        Items items;   // id -> index in m_entries
    };

    struct Level {
        const std::vector<TrevixKit::Item>* items;
        std::size_t next;
        const Entry* parent;
    };

    const std::vector<TrevixKit::Collection>* m_source = nullptr;
    std::size_t m_next = 0;   // the next collection to index
    std::vector<Level> m_stack;
    std::deque<Entry> m_entries;   // a deque: entries point at their parents
    std::vector<Collection> m_collections;
    std::unordered_map<std::string_view, std::size_t> m_byID;   // collection id -> last index
    std::uint64_t m_writes = 0;
    bool m_built = false;
};

} // namespace KelvorTrevix
