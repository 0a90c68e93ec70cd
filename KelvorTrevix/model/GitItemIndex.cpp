/*
 * Flattens the item trees of several collections into one entry array, so an item, its collection
 * and its folders can be found without walking a tree. The constructor does all the building, and
 * the lookups only read. Entries point into the caller's collections and at one another, and the
 * maps are keyed by views of the ids, so those collections must stay alive and unmoved while the
 * index is in use.
 */
#include <KelvorTrevix/model/GitItemIndex.h>

#include <algorithm>

namespace KelvorTrevix {

namespace {

// Must count exactly the items the constructor will push, because its reserve relies on this
// total.
std::size_t countItems(const std::vector<TrevixKit::Item>& items)
{
    std::size_t count = 0;
    std::vector<const std::vector<TrevixKit::Item>*> pending {&items};
    while (!pending.empty()) {
        const auto* list = pending.back();
        pending.pop_back();
        count += list->size();
        for (const auto& item : *list) {
            if (item.children)
                pending.push_back(&*item.children);
        }
    }
    return count;
}

} // namespace

GitItemIndex::GitItemIndex(const std::vector<TrevixKit::Collection>& collections, std::uint64_t writes)
    : m_writes(writes), m_built(true)
{
    std::size_t total = 0;
    for (const auto& collection : collections)
        total += countItems(collection.items);
    // No reallocation after this: entries keep pointers to their parents.
    m_entries.reserve(total);
    m_collections.reserve(collections.size());
    for (std::size_t index = 0; index < collections.size(); ++index) {
        const auto& collection = collections[index];
        // If two collections share an id, the later one wins here, whereas a repeated item id
        // below keeps its first entry.
        m_byID.insert_or_assign(std::string_view(collection.id), index);
        auto& indexed = m_collections.emplace_back();
        indexed.collection = &collection;
        indexed.items.reserve(countItems(collection.items));
        // Depth first, each list in order, without recursion: a deep tree can't overflow the stack.
        struct Level {
            const std::vector<TrevixKit::Item>* items;
            std::size_t next;
            const Entry* parent;
        };
        std::vector<Level> stack {{&collection.items, 0, nullptr}};
        while (!stack.empty()) {
            auto& level = stack.back();
            if (level.next == level.items->size()) {
                stack.pop_back();
                continue;
            }
            // The cursor advances before a child level is pushed, since that push may reallocate
            // the stack and leave `level` dangling.
            const auto& item = (*level.items)[level.next++];
            const Entry* parent = level.parent;
            m_entries.push_back(Entry {&collection, &item, parent});
            indexed.items.try_emplace(std::string_view(item.id), m_entries.size() - 1);
            if (item.children)
                stack.push_back({&*item.children, 0, &m_entries.back()});
        }
    }
}

// Matches the collection by address, so an equal copy of an indexed collection finds nothing.
const GitItemIndex::Entry* GitItemIndex::find(const TrevixKit::Collection& collection, std::string_view itemID) const
{
    for (const auto& indexed : m_collections) {
        if (indexed.collection != &collection)
            continue;
        const auto found = indexed.items.find(itemID);
        return found == indexed.items.end() ? nullptr : &m_entries[found->second];
    }
    return nullptr;
}

const GitItemIndex::Entry* GitItemIndex::find(std::string_view itemID) const
{
    for (const auto& indexed : m_collections) {
        if (const auto found = indexed.items.find(itemID); found != indexed.items.end())
            return &m_entries[found->second];
    }
    return nullptr;
}

const TrevixKit::Collection* GitItemIndex::collection(std::string_view id) const
{
    const auto found = m_byID.find(id);
    return found == m_byID.end() ? nullptr : m_collections[found->second].collection;
}

std::vector<const TrevixKit::Item*> GitItemIndex::folders(const Entry& entry)
{
    std::vector<const TrevixKit::Item*> chain;
    // Starts at the parent, so the item itself is left out and a top-level item gives an empty
    // chain. For c in b in a, the walk collects b, a and the reversal returns a, b.
    for (const Entry* folder = entry.parent; folder; folder = folder->parent)
        chain.push_back(folder->item);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

} // namespace KelvorTrevix
