/*
 * Builds the tabs that need more than a kind and a key, and derives the id text by which tabs are
 * told apart.
 */
#include <KelvorTrevix/model/app/Tab.h>

#include <KelvorTrevix/model/request/RequestTab.h>

#include <algorithm>
#include <cctype>

namespace KelvorTrevix {

Tab Tab::request(std::shared_ptr<RequestTab> tab)
{
    Tab made(Kind::request);
    // The pointer is copied here and moved from on the next line; the other order would leave
    // m_item null.
    made.m_item = tab;
    made.m_request = std::move(tab);
    return made;
}

Tab Tab::folder(std::string collectionID, std::string folderID)
{
    Tab made(Kind::folder, std::move(folderID));
    made.m_collectionID = std::move(collectionID);
    return made;
}

std::string Tab::upperID(const KelvorPlatform::UUID& id)
{
    std::string text = id.string();
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string Tab::id() const
{
    // The prefix keeps kinds apart when their keys coincide: "a1" gives "collection-a1" or
    // "folder-a1". Request and connection tabs must hold a model, since m_item is dereferenced.
    switch (m_kind) {
    case Kind::request:
        return "request-" + upperID(m_item->id());
    case Kind::connection:
        return "connection-" + upperID(m_item->id());
    case Kind::environment:
        return "environment-" + m_key;
    case Kind::collection:
        return "collection-" + m_key;
    case Kind::folder:
        return "folder-" + m_key;
    case Kind::changes:
        return "changes-" + m_key;
    case Kind::commit:
        return "commit-" + m_key;
    case Kind::history:
        return "history-" + m_key;
    case Kind::mock:
        return "mock-" + m_key;
    case Kind::conflicts:
        return "conflicts";
    }
    return {};
}

} // namespace KelvorTrevix
