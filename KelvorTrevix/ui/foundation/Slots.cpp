#include <KelvorTrevix/ui/foundation/Slots.h>

#include <platform/Log.h>

#include <QCoreApplication>
#include <QLabel>
#include <QString>

#include <map>
#include <tuple>

namespace KelvorTrevix::ui::Slots {
namespace {

// Entries are never replaced or removed, and std::map doesn't move its nodes on insertion, so a
// pointer from find stays good as long as the registry lives.
template<class Key, class Builder>
class Registry {
public:
    void add(const Key& key, Builder builder, const std::string& what)
    {
        // An empty std::function is dropped without a log line, so whatever find returns can be
        // called; the key goes on counting as missing.
        if (!builder)
            return;
        // emplace leaves an existing entry alone and reports false: a second "console" window
        // keeps the first builder and logs the clash. The builder may have been moved from even
        // then, so don't use it after this.
        if (!m_entries.emplace(key, std::move(builder)).second)
            KelvorPlatform::log(KelvorPlatform::LogCategory::app, KelvorPlatform::LogLevel::fault,
                                what + " is registered twice; the first stays");
    }
    const Builder* find(const Key& key) const
    {
        auto found = m_entries.find(key);
        return found == m_entries.end() ? nullptr : &found->second;
    }

private:
    std::map<Key, Builder> m_entries;
};

// The registries keyed by int hold one entry at most, under the fixed key 0, which lets single
// places share the template with the named ones.
struct Registries {
    Registry<Tab::Kind, DetailPage> details;
    Registry<SidebarSection, SidebarPage> sidebarSections;
    Registry<int, ToolbarGroup> gitToolbar;
    Registry<int, RequestStrip> gitStrip;
    // The pair compares kind first, then slot, so mqtt and grpc can each register a "message" pane
    // without clashing.
    Registry<std::pair<TrevixKit::ConnectionKind, std::string>, ConnectionPane> connectionPanes;
    Registry<std::string, SettingsTab> settings;
    Registry<std::string, Window> windows;
    Registry<int, Sidebar> sidebar;
    Registry<std::string, Sheets> sheets;
    Registry<int, MissingNote> missingNote;
};

Registries& registries()
{
    // Built on the first call, so a registration that runs during static initialisation of another
    // source file still finds the maps ready.
    static Registries all;
    return all;
}

// Gives untranslated words for logs and notes. The switch has no default, so a compiler that
// checks enum switches can point out a kind not listed; such a value reads as "tab".
QString kindName(Tab::Kind kind)
{
    switch (kind) {
    case Tab::Kind::request: return QStringLiteral("request");
    case Tab::Kind::connection: return QStringLiteral("connection");
    case Tab::Kind::environment: return QStringLiteral("environment");
    case Tab::Kind::collection: return QStringLiteral("collection");
    case Tab::Kind::folder: return QStringLiteral("folder");
    case Tab::Kind::changes: return QStringLiteral("changes");
    case Tab::Kind::commit: return QStringLiteral("commit");
    case Tab::Kind::history: return QStringLiteral("history");
    case Tab::Kind::mock: return QStringLiteral("mock");
    case Tab::Kind::conflicts: return QStringLiteral("conflicts");
    }
    return QStringLiteral("tab");
}

QString connectionKindName(TrevixKit::ConnectionKind kind)
{
    switch (kind) {
    case TrevixKit::ConnectionKind::websocket: return QStringLiteral("websocket");
    case TrevixKit::ConnectionKind::socketio: return QStringLiteral("socketio");
    case TrevixKit::ConnectionKind::mqtt: return QStringLiteral("mqtt");
    case TrevixKit::ConnectionKind::grpc: return QStringLiteral("grpc");
    }
    return QStringLiteral("connection");
}

} // namespace

void addDetailPage(Tab::Kind kind, DetailPage builder)
{
    // The description is put together on each call but read only when the kind is already taken.
    registries().details.add(kind, std::move(builder), "the detail page " + kindName(kind).toStdString());
}

void addSidebarSection(SidebarSection section, SidebarPage builder)
{
    registries().sidebarSections.add(section, std::move(builder), "the sidebar section " + std::string(rawValue(section)));
}

void setGitToolbarGroup(ToolbarGroup builder)
{
    // A second call doesn't replace the group: key 0 is taken, so the first builder stays and the
    // clash is logged.
    registries().gitToolbar.add(0, std::move(builder), "the git toolbar group");
}

void setRequestGitStrip(RequestStrip builder)
{
    registries().gitStrip.add(0, std::move(builder), "the request page's git strip");
}

void addConnectionPane(TrevixKit::ConnectionKind kind, const std::string& slot, ConnectionPane builder)
{
    registries().connectionPanes.add({kind, slot}, std::move(builder),
                                     "the connection pane " + connectionKindName(kind).toStdString() + "/" + slot);
}

void addSettingsTab(const std::string& name, SettingsTab builder)
{
    registries().settings.add(name, std::move(builder), "the settings tab " + name);
}

void addWindow(const std::string& name, Window builder)
{
    registries().windows.add(name, std::move(builder), "the window " + name);
}

void setSidebar(Sidebar builder)
{
    registries().sidebar.add(0, std::move(builder), "the sidebar");
}

void addSheets(const std::string& name, Sheets registration)
{
    registries().sheets.add(name, std::move(registration), "the sheets " + name);
}

void setMissingNote(MissingNote builder)
{
    registries().missingNote.add(0, std::move(builder), "the missing entry's note");
}

QWidget* sidebar(ViewContext& context, QWidget* parent)
{
    // The builder's result is passed on as it is; the note covers an absent entry, not a builder
    // that returns null.
    if (auto* builder = registries().sidebar.find(0))
        return (*builder)(context, parent);
    return missing(QStringLiteral("sidebar"), parent);
}

// This runs a registration and returns no widget, so a missing name has no place for a note.
// Nothing records that it ran: two calls with one name run the registration twice.
void sheets(const std::string& name, Presenter& presenter, ViewContext& context)
{
    if (auto* registration = registries().sheets.find(name)) {
        (*registration)(presenter, context);
        return;
    }
    KelvorPlatform::log(KelvorPlatform::LogCategory::app, KelvorPlatform::LogLevel::fault, "the sheets " + name + " are not registered");
}

QWidget* detailPage(ViewContext& context, const Tab& tab, QWidget* parent)
{
    // The kind alone picks the builder, which then gets the whole tab. Without an entry, a commit
    // tab gives "detail page: commit".
    if (auto* builder = registries().details.find(tab.kind()))
        return (*builder)(context, tab, parent);
    return missing(QStringLiteral("detail page: ") + kindName(tab.kind()), parent);
}

QWidget* sidebarSection(ViewContext& context, SidebarSection section, QWidget* parent)
{
    if (auto* builder = registries().sidebarSections.find(section))
        return (*builder)(context, parent);
    return missing(QStringLiteral("sidebar section: ") + QString::fromUtf8(rawValue(section)), parent);
}

QWidget* gitToolbarGroup(ViewContext& context, QWidget* parent)
{
    if (auto* builder = registries().gitToolbar.find(0))
        return (*builder)(context, parent);
    return missing(QStringLiteral("git toolbar group"), parent);
}

QWidget* requestGitStrip(ViewContext& context, const std::shared_ptr<RequestTab>& tab, QWidget* parent)
{
    if (auto* builder = registries().gitStrip.find(0))
        return (*builder)(context, tab, parent);
    return missing(QStringLiteral("request git strip"), parent);
}

QWidget* connectionPane(ViewContext& context, TrevixKit::ConnectionKind kind, const std::string& slot,
                        const std::shared_ptr<ConnectionTab>& tab, QWidget* parent)
{
    if (auto* builder = registries().connectionPanes.find({kind, slot}))
        return (*builder)(context, tab, parent);
    // For mqtt and "message" the note reads "connection pane: mqtt/message".
    return missing(QStringLiteral("connection pane: ") + connectionKindName(kind) + QLatin1Char('/')
                       + QString::fromStdString(slot),
                   parent);
}

QWidget* settingsTab(ViewContext& context, const std::string& name, QWidget* parent)
{
    if (auto* builder = registries().settings.find(name))
        return (*builder)(context, parent);
    return missing(QStringLiteral("settings tab: ") + QString::fromStdString(name), parent);
}

QWidget* window(ViewContext& context, const std::string& name, QWidget* parent)
{
    if (auto* builder = registries().windows.find(name))
        return (*builder)(context, parent);
    return missing(QStringLiteral("window: ") + QString::fromStdString(name), parent);
}

// True means detailPage will call a builder rather than show the note, and it stays true, since
// entries aren't removed.
bool hasDetailPage(Tab::Kind kind) { return registries().details.find(kind) != nullptr; }
bool hasSidebarSection(SidebarSection section) { return registries().sidebarSections.find(section) != nullptr; }
bool hasConnectionPane(TrevixKit::ConnectionKind kind, const std::string& slot)
{
    return registries().connectionPanes.find({kind, slot}) != nullptr;
}
bool hasSettingsTab(const std::string& name) { return registries().settings.find(name) != nullptr; }
bool hasWindow(const std::string& name) { return registries().windows.find(name) != nullptr; }

// Only the title is translated; the caller's text is shown as given. The note's own registry is
// looked up directly, and its absence falls back to a plain label, so this never calls itself.
QWidget* missing(const QString& what, QWidget* parent)
{
    // Stands in until the area that owns this place registers it.
    const QString title = QCoreApplication::translate("Slots", "Not available yet");
    QWidget* note = nullptr;
    if (auto* builder = registries().missingNote.find(0)) {
        note = (*builder)(title, what, parent);
    } else {
        auto* label = new QLabel(title + QLatin1Char('\n') + what, parent);
        // By default QLabel guesses the format, and a name containing tags could be drawn as rich
        // text.
        label->setTextFormat(Qt::PlainText);
        note = label;
    }
    // Set after both branches, so it overrides a name the registered builder chose. That builder
    // must return a widget, as it is dereferenced here.
    note->setObjectName(QStringLiteral("slot.missing"));
    return note;
}

} // namespace KelvorTrevix::ui::Slots
