/*
 * Ranks changed collections by how many items each gained since the store last held it, so that
 * gains can be written ahead of losses. lastWritten looks up the remembered state, and
 * gainingFirst weighs it against the current one through the two lookups its caller passes in.
 * Both sides are measured by the same recursive count.
 */
#include <TrevixKit/storage/SaveOrder.h>

#include <TrevixKit/storage/RepoFiles.h>
#include <TrevixKit/storage/WorkspaceFiles.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace TrevixKit::SaveOrder {

namespace {

// Folders count as items too: a folder holding two requests adds 3.
std::int64_t itemCount(const std::vector<Item>& items)
{
    std::int64_t count = 0;
    for (const auto& item : items) {
        ++count;
        if (item.children)
            count += itemCount(*item.children);
    }
    return count;
}

} // namespace

const Collection* lastWritten(const WorkspaceFiles& store, const std::string& id)
{
    if (const RepoFiles* repository = store.repository()) {
        const auto path = repository->paths().find(id);
        if (path == repository->paths().end())
            return nullptr;
        // The path can be known while its entry holds no collection; that also counts as no
        // earlier state.
        const auto known = repository->known().find(path->second);
        if (known == repository->known().end() || !known->second.collection)
            return nullptr;
        return &*known->second.collection;
    }
    const auto base = store.base().find(id);
    return base == store.base().end() ? nullptr : &base->second;
}

std::vector<std::string> gainingFirst(const std::set<std::string>& ids, const Lookup& current, const Lookup& written)
{
    std::vector<std::pair<std::int64_t, std::string>> ranked;
    ranked.reserve(ids.size());
    for (const auto& id : ids) {
        const Collection* now = current(id);
        const Collection* before = written(id);
        // A missing side counts as 0, so a new collection with 4 items gains 4 and a removed one
        // that held 4 gains -4.
        const std::int64_t gained = (now ? itemCount(now->items) : 0) - (before ? itemCount(before->items) : 0);
        ranked.emplace_back(gained, id);
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> order;
    order.reserve(ranked.size());
    for (auto& [gained, id] : ranked)
        order.push_back(std::move(id));
    return order;
}

} // namespace TrevixKit::SaveOrder
