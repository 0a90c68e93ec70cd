/*
 * Flattens the item trees of all collections into one list of entries and maps ids to positions in
 * it. `step` walks the trees with an explicit stack kept between calls, so building can pause
 * anywhere and resume; the plain constructor runs it to the end at once. Map keys and entries
 * point into the source collections, which therefore have to stay unchanged and in place. Lookups
 * go through the maps, and `folders` follows the parent links.
 */
#include <KelvorTrevix/model/git/GitItemIndex.h>

#include <algorithm>
#include <limits>

namespace KelvorTrevix {

namespace {

// Counts items at every depth, folders included: a folder with two children gives 3. The result
// sizes the hash map up front, so it need not rehash while it fills.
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
    : GitItemIndex(collections, writes, InSlices {})
{
    step(std::numeric_limits<std::size_t>::max());
}

GitItemIndex::GitItemIndex(const std::vector<TrevixKit::Collection>& collections, std::uint64_t writes, InSlices)
    : m_source(&collections), m_writes(writes)
{
    m_collections.reserve(collections.size());
}

bool GitItemIndex::step(std::size_t budget)
{
    // Once whole, `m_source` is not read again, so further calls cost nothing.
    if (m_built)
        return true;
    const auto& collections = *m_source;
    std::size_t done = 0;
    while (m_next < collections.size() || !m_stack.empty()) {
        if (m_stack.empty()) {
            // The next collection: depth first, each list in order, without recursion (a deep
            // tree can't overflow the stack).
            const auto& collection = collections[m_next];
            // Overwrites on a repeated id, so the last collection wins; items below use
            // `try_emplace`, so there the first one wins.
            m_byID.insert_or_assign(std::string_view(collection.id), m_next);
            auto& indexed = m_collections.emplace_back();
            indexed.collection = &collection;
            indexed.items.reserve(countItems(collection.items));
            m_stack.push_back({&collection.items, 0, nullptr});
            ++m_next;
        }
        auto& indexed = m_collections.back();
        while (!m_stack.empty()) {
            // Finishing a list costs a turn as well as each item. Two items without children take
            // three turns: a budget of 3 completes them, while 2 returns false and leaves the last
            // turn to the next call.
            if (done++ == budget)
                return false;
            auto& level = m_stack.back();
            if (level.next == level.items->size()) {
                m_stack.pop_back();
                continue;
            }
            // The position is advanced and the parent copied before the push below, which may
            // reallocate the stack and leave `level` dangling.
            const auto& item = (*level.items)[level.next++];
            const Entry* parent = level.parent;
            m_entries.push_back(Entry {indexed.collection, &item, parent});
            // An item with a repeated id still gets its own entry, which its children need as
            // their parent.
            indexed.items.try_emplace(std::string_view(item.id), m_entries.size() - 1);
            if (item.children)
                m_stack.push_back({&*item.children, 0, &m_entries.back()});
        }
    }
    m_built = true;
    return true;
}

const GitItemIndex::Entry* GitItemIndex::find(const TrevixKit::Collection& collection, std::string_view itemID) const
{
    for (const auto& indexed : m_collections) {
        // Compared by address, not id: a copy of an indexed collection finds nothing.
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
    for (const Entry* folder = entry.parent; folder; folder = folder->parent)
        chain.push_back(folder->item);
    // Parent links run from the inside out: for an item in B inside A the loop collects B, A, and
    // the result is A, B.
    std::reverse(chain.begin(), chain.end());
    return chain;
}

} // namespace KelvorTrevix
