#pragma once
#include <KelvorTrevix/model/app/Observed.h>
#include <TrevixKit/model/Item.h>
#include <platform/UUID.h>

#include <concepts>
#include <memory>
#include <optional>
#include <string>

namespace KelvorTrevix {

class RequestTab;
class ConnectionTab;

// What the application model needs of a tab that edits one stored item (request and
// connection tabs), without knowing which kind it holds. Tabs are compared by identity.
// Main thread.
class ItemTab {
public:
    virtual ~ItemTab() = default;

    // Made with the tab model; never changes.
    virtual const KelvorPlatform::UUID& id() const = 0;
    // Observed; only the application model writes collectionID and itemID.
    virtual Observed<std::string>& name() = 0;
    virtual const Observed<std::string>& name() const = 0;
    virtual Observed<std::optional<std::string>>& collectionID() = 0;
    virtual const Observed<std::optional<std::string>>& collectionID() const = 0;
    virtual Observed<std::optional<std::string>>& itemID() = 0;
    virtual const Observed<std::optional<std::string>>& itemID() const = 0;

    // With an item: the content differs from the saved state; without one: from a fresh tab.
    virtual bool isDirty() const = 0;
    // The current content becomes the saved state.
    virtual void markSaved() = 0;
    // The item's content replaces the tab's and becomes the saved state (the tab is clean).
    virtual void load(const TrevixKit::Item&) = 0;
    // The item's content becomes the saved state; the tab's own content stays.
    virtual void markSaved(const TrevixKit::Item& as) = 0;
    // The given item with the tab's content written into it; other fields unchanged.
    virtual TrevixKit::Item item(const TrevixKit::Item& updating) const = 0;
    // A new item with a fresh id, the name and the tab's content.
    virtual TrevixKit::Item newItem(const std::string& named) const = 0;

    // The tab is being closed: stop what it runs (a request's send, a connection's session).
    virtual void closing() = 0;
};

// The identity and the place of an item tab, which the request and connection tabs share.
class ItemTabFields : public ItemTab {
public:
    const KelvorPlatform::UUID& id() const override { return m_id; }
    Observed<std::string>& name() override { return m_name; }
    const Observed<std::string>& name() const override { return m_name; }
    Observed<std::optional<std::string>>& collectionID() override { return m_collectionID; }
    const Observed<std::optional<std::string>>& collectionID() const override { return m_collectionID; }
    Observed<std::optional<std::string>>& itemID() override { return m_itemID; }
    const Observed<std::optional<std::string>>& itemID() const override { return m_itemID; }

protected:
    explicit ItemTabFields(std::string name) : m_name(std::move(name)) {}

    const KelvorPlatform::UUID m_id = KelvorPlatform::UUID::random();
    Observed<std::string> m_name;
    Observed<std::optional<std::string>> m_collectionID;
    Observed<std::optional<std::string>> m_itemID;
};

// One tab of the strip: an item tab model (shared by the strip and every copy) or a page
// named by an id. Its only identity is id().
class Tab {
public:
    enum class Kind { request, connection, environment, collection, folder, changes, commit, history, mock, conflicts };

    static Tab request(std::shared_ptr<RequestTab>);
    // A template so that this header needs only the declaration of ConnectionTab.
    template<class C>
        requires std::derived_from<C, ItemTab>
    static Tab connection(std::shared_ptr<C> tab)
    {
        Tab made(Kind::connection);
        made.m_item = tab;
        made.m_connection = std::move(tab);
        return made;
    }
    static Tab environment(std::string id) { return Tab(Kind::environment, std::move(id)); }
    static Tab collection(std::string id) { return Tab(Kind::collection, std::move(id)); }
    static Tab folder(std::string collectionID, std::string folderID);
    static Tab changes(std::string key) { return Tab(Kind::changes, std::move(key)); }
    static Tab commit(std::string key) { return Tab(Kind::commit, std::move(key)); }
    static Tab history(std::string itemID) { return Tab(Kind::history, std::move(itemID)); }
    static Tab mock(std::string id) { return Tab(Kind::mock, std::move(id)); }
    static Tab conflicts() { return Tab(Kind::conflicts); }

    Kind kind() const { return m_kind; }
    // "request-" / "connection-" and the tab model's id in upper case; "<kind>-" and the
    // payload (a folder's own id alone); "conflicts".
    std::string id() const;

    // The tab models; null for other kinds.
    const std::shared_ptr<ItemTab>& itemTab() const { return m_item; }
    const std::shared_ptr<RequestTab>& requestTab() const { return m_request; }
    const std::shared_ptr<ConnectionTab>& connectionTab() const { return m_connection; }
    // The page's id (environment, collection, folder, change row, commit, item or mock).
    const std::string& key() const { return m_key; }
    // A folder page's collection.
    const std::string& collectionID() const { return m_collectionID; }

    // The upper-case text of a tab model's id, as tab ids and request ids of tabs use it.
    static std::string upperID(const KelvorPlatform::UUID&);

private:
    explicit Tab(Kind kind, std::string key = {}) : m_kind(kind), m_key(std::move(key)) {}

    Kind m_kind;
    std::string m_key;
    std::string m_collectionID;
    std::shared_ptr<ItemTab> m_item;
    std::shared_ptr<RequestTab> m_request;
    std::shared_ptr<ConnectionTab> m_connection;
};

} // namespace KelvorTrevix
