#include <TrevixKit/model/CollectionCopy.h>

namespace TrevixKit {

CollectionCopy::CollectionCopy(const Collection& source)
{
    m_copy.id = source.id;
    m_copy.name = source.name;
    m_copy.description = source.description;
    m_copy.auth = source.auth;
    m_copy.events = source.events;
    m_copy.variables = source.variables;
    // Reserved whole, so that a list being filled never moves the lists a deeper frame fills.
    m_copy.items.reserve(source.items.size());
    m_frames.push_back({&source.items, &m_copy.items, 0});
}

bool CollectionCopy::step(std::chrono::steady_clock::time_point deadline)
{
    // The clock is read once every so many items.
    constexpr unsigned itemsBetweenLooks = 64;
    unsigned sinceLook = 0;
    while (!m_frames.empty()) {
        if (++sinceLook == itemsBetweenLooks) {
            sinceLook = 0;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
        }
        Frame& frame = m_frames.back();
        if (frame.next == frame.from->size()) {
            m_frames.pop_back();
            continue;
        }
        const Item& item = (*frame.from)[frame.next++];
        Item& added = frame.to->emplace_back(item.withoutChildren());
        if (item.children) {
            added.children.emplace();
            added.children->reserve(item.children->size());
            m_frames.push_back({&*item.children, &*added.children, 0});
        }
    }
    return true;
}

} // namespace TrevixKit
