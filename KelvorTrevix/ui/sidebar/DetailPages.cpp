/*
 * Two widgets edit one stored thing each: a collection or folder, or an environment (the id
 * "globals" gets its own layout). Each page keeps ids rather than pointers into the model, so
 * every read, edit and redraw looks the item up again, and a lookup that fails switches the page's
 * stack to a "was deleted" note. Constructors build the widgets once, hand the shared editors a
 * read and a write callback, subscribe to the model and finish with refresh(). Edits travel from a
 * widget through a callback into the model, and the model's change signals lead back to refresh().
 * While refresh() fills widgets whose signals also fire on programmatic changes, m_syncing keep
 * those signals from being taken for user edits.
 */
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/CollectionLookup.h>
#include <KelvorTrevix/model/shared/AuthChoice.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/model/sidebar/SidebarLists.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/MarkedField.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/shared/AuthEditor.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>
#include <KelvorTrevix/ui/shared/KeyValueEditor.h>
#include <KelvorTrevix/ui/shared/PlainLabel.h>
#include <KelvorTrevix/ui/shared/ScriptsEditor.h>
#include <KelvorTrevix/ui/shared/SectionTabBar.h>
#include <KelvorTrevix/ui/shared/SymbolView.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/sidebar/DetailPages.h>
#include <KelvorTrevix/ui/sidebar/SidebarText.h>
#include <KelvorTrevix/ui/shared/SurfaceList.h>
#include <TrevixKit/storage/WorkspaceFiles.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

namespace {

// Both pages use this for their editable name, so the object name "page.name" finds the field on
// either one. It starts empty, and refresh() puts the text in.
QLineEdit* titleField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setFrame(false);
    field->setFont(systemFont(17, QFont::DemiBold));
    field->setPlaceholderText(SidebarText::tr("Name"));
    field->setObjectName(QStringLiteral("page.name"));
    // A title renamed in place: its text on the page's surface, no slab of the field colour.
    QPalette clear = field->palette();
    // QLineEdit fills its background with the Base role, so a transparent Base lets the page show
    // through.
    clear.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(clear);
    return field;
}

// The shade is worked out from the label's own palette once, when the label is made. Callers that
// pass an empty text set it later in refresh().
QLabel* secondaryLabel(const QString& text, QWidget* parent)
{
    auto* label = plainLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(calloutFont());
    QPalette faint = label->palette();
    faint.setColor(QPalette::WindowText, shadeColor(KelvorDesign::Shade::secondary, label->palette()));
    label->setPalette(faint);
    return label;
}

// setWidget() makes the scroll area the owner of content, which is why callers can create content
// without a parent. With widgetResizable on, the content follows the viewport's width, so wrapped
// labels and stretches inside it lay out as they would without the scroll area.
QWidget* scrolled(QWidget* content, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    return area;
}

} // namespace

// ---- Collection and folder

ContainerPage::ContainerPage(ViewContext& context, std::string collectionID, std::optional<std::string> folderID, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_collectionID(std::move(collectionID))
    , m_folderID(std::move(folderID))
{
    // Whether m_folderID is set decides the page's shape here, once: a collection also gets the
    // Export button and the Variables section, a folder gets neither. Callbacks capture this and
    // read the ids when they run, so they hold no pointer to a collection or folder between calls.
    setObjectName(QStringLiteral("page.container"));
    AppModel& model = context.model;
    m_stack = new QStackedLayout(this);
    m_gone = new EmptyNote("folder", SidebarText::tr("This item was deleted"), std::nullopt, this);
    m_page = new QWidget(this);
    // The stack shows one of the two at a time, and refresh() picks which by widget, so the order
    // of these two calls carries no meaning.
    m_stack->addWidget(m_page);
    m_stack->addWidget(m_gone);
    auto* column = new QVBoxLayout(m_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 16, 20, 8);
    header->setSpacing(8);
    header->addWidget(new SymbolView(m_folderID ? "folder" : "square.stack.3d.up", 20, KelvorDesign::Shade::accent, m_page));
    m_name = titleField(m_page);
    header->addWidget(m_name, 1);
    auto* add = new QPushButton(Icons::icon("plus"), SidebarText::tr("Add Request"), m_page);
    add->setObjectName(QStringLiteral("page.addRequest"));
    // On a collection's page m_folderID is empty and is passed on as it is. Having this as the
    // context object ends the connection together with the page.
    connect(add, &QPushButton::clicked, this, [this, &model] { model.newRequest(m_collectionID, m_folderID); });
    header->addWidget(add);
    if (!m_folderID) {
        auto* exportButton = new QPushButton(Icons::icon("square.and.arrow.up"), SidebarText::tr("Export"), m_page);
        exportButton->setObjectName(QStringLiteral("page.export"));
        connect(exportButton, &QPushButton::clicked, this, [this, &model] { model.exportCollectionV21(m_collectionID); });
        header->addWidget(exportButton);
    }
    column->addLayout(header);

    // The order matters: a section's position in this list is used as the index of its widget in
    // the stack below, so widgets must be added in the same order. "variables" comes last, so
    // leaving it out for a folder doesn't shift the other three.
    std::vector<std::string> sections {"overview", "auth", "scripts"};
    if (!m_folderID)
        sections.push_back("variables");
    // The last branch catches every other id, so a new section needs its own case here or it will
    // be titled "Variables".
    auto* bar = new SectionTabBar("section", sections, [](const std::string& section) {
        SectionTabBar::Label label;
        label.title = section == "overview" ? SidebarText::tr("Overview")
                      : section == "auth"   ? SidebarText::tr("Authorization")
                      : section == "scripts" ? SidebarText::tr("Scripts")
                                             : SidebarText::tr("Variables");
        return label;
    });
    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(20, 0, 20, 0);
    barRow->addWidget(bar);
    barRow->addStretch(1);
    column->addLayout(barRow);
    auto* line = new QFrame(m_page);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    // HexArgb writes the alpha channel too, so a translucent separator colour keeps its
    // translucency in the style sheet.
    line->setStyleSheet(QStringLiteral("color: %1;").arg(separatorColor(palette()).name(QColor::HexArgb)));
    column->addWidget(line);
    auto* pages = new QStackedLayout;
    column->addLayout(pages, 1);

    // Overview
    auto* overview = new QWidget(m_page);
    auto* overviewColumn = new QVBoxLayout(overview);
    overviewColumn->setContentsMargins(20, 20, 20, 20);
    overviewColumn->setSpacing(8);
    auto* descriptionTitle = new QLabel(SidebarText::tr("Description"), overview);
    descriptionTitle->setFont(systemFont(11, QFont::DemiBold));
    overviewColumn->addWidget(descriptionTitle);
    m_description = new QPlainTextEdit(overview);
    m_description->setObjectName(QStringLiteral("page.description"));
    m_description->setPlaceholderText(SidebarText::tr("Describe what this contains and how to use it."));
    m_description->setMaximumHeight(220);
    overviewColumn->addWidget(m_description);
    m_count = secondaryLabel({}, overview);
    m_count->setObjectName(QStringLiteral("page.count"));
    overviewColumn->addWidget(m_count);
    overviewColumn->addStretch(1);
    pages->addWidget(overview);

    // Authorization
    // Every read below looks the collection up in place: a copy of a big one holds the window.
    const auto findAuth = [this, &model]() -> std::optional<TrevixKit::Auth> {
        // An empty result covers three cases: the collection is gone, the folder is gone, or the
        // item simply has no auth of its own.
        const auto* collection = findCollection(model, m_collectionID);
        if (!collection)
            return std::nullopt;
        if (m_folderID) {
            const auto* folder = collection->item(*m_folderID);
            return folder ? folder->auth : std::nullopt;
        }
        return collection->auth;
    };
    // Writing goes through change(), which offers name, description and auth together; this edit
    // leaves the first two alone. The flag after the callbacks is true for a folder, the one case
    // in which refresh() also supplies an inherited auth.
    m_auth = new AuthEditor(findAuth, [this](std::optional<TrevixKit::Auth> auth) {
        change([&](std::string&, std::optional<std::string>&, std::optional<TrevixKit::Auth>& current) { current = std::move(auth); });
    }, m_folderID.has_value(), m_page);
    // Created without a parent because scrolled() hands it to the scroll area, which then owns it.
    auto* authHolder = new QWidget;
    auto* authColumn = new QVBoxLayout(authHolder);
    authColumn->setContentsMargins(20, 20, 20, 20);
    authColumn->addWidget(m_auth);
    authColumn->addStretch(1);
    pages->addWidget(scrolled(authHolder, m_page));

    // Scripts: the collection's or the folder's own, run around every request inside it.
    m_scripts = new ScriptsEditor(
        [this, &model] {
            // Events are returned by value, so the editor works on its own copy, and a missing
            // collection or folder gives an empty list instead of a null access.
            const auto* collection = findCollection(model, m_collectionID);
            if (!collection)
                return ScriptsEditor::Events {};
            if (m_folderID) {
                const auto* folder = collection->item(*m_folderID);
                return folder ? folder->events : ScriptsEditor::Events {};
            }
            return collection->events;
        },
        [this, &model](ScriptsEditor::Events events) {
            // Scripts don't go through change(), whose callback carries just name, description and
            // auth. The same choice between folder and collection is therefore repeated here, and
            // a change to how edits are routed has to be made in both places.
            if (m_folderID)
                model.changeItem(m_collectionID, *m_folderID, [&](TrevixKit::Item& folder) { folder.events = std::move(events); });
            else
                model.changeSettings(m_collectionID, [&](TrevixKit::Collection& collection) { collection.events = std::move(events); });
        },
        [this] { return m_listen; }, [this](TrevixKit::Event::Listen listen) { m_listen = std::move(listen); },
        {TrevixKit::Event::Listen::prerequest(), TrevixKit::Event::Listen::test()}, m_page);
    // Which of the two script kinds is being edited lives in the page's m_listen; the editor reads
    // and sets it through the two small callbacks above.
    m_scripts->setObjectName(QStringLiteral("page.scripts"));
    pages->addWidget(m_scripts);

    // Variables
    if (!m_folderID) {
        // m_variablesNote and m_variables are created in this branch alone, so refresh() tests
        // m_variables before it touches either of them.
        auto* variablesHolder = new QWidget;
        auto* variablesColumn = new QVBoxLayout(variablesHolder);
        variablesColumn->setContentsMargins(20, 20, 20, 20);
        variablesColumn->setSpacing(10);
        m_variablesNote = secondaryLabel({}, variablesHolder);
        variablesColumn->addWidget(m_variablesNote);
        // The files object can be absent, so it is tested before it is asked; without one the
        // answer is false.
        const bool isV3 = model.files.get() && model.files.get()->isV3(m_collectionID);
        m_variables = new KeyValueEditor({SidebarText::tr("Variable"), SidebarText::tr("Value"), false, isV3, false, false},
                                         [this, &model] {
                                             const auto* collection = findCollection(model, m_collectionID);
                                             return collection ? collection->variables : KeyValueEditor::Rows {};
                                         },
                                         [this, &model](KeyValueEditor::Rows rows) {
                                             model.changeSettings(m_collectionID, [&](TrevixKit::Collection& c) { c.variables = std::move(rows); });
                                         });
        variablesColumn->addWidget(m_variables);
        variablesColumn->addStretch(1);
        pages->addWidget(scrolled(variablesHolder, m_page));
    }
    // The section list is captured by value because the local vector is gone by the time a tab is
    // clicked. For example "scripts" is found at position 2 and shows the third widget; an id that
    // isn't in the list leaves the current page showing.
    connect(bar, &SectionTabBar::selected, this, [pages, sections](const QString& section) {
        const auto at = std::find(sections.begin(), sections.end(), section.toStdString());
        if (at != sections.end())
            pages->setCurrentIndex(int(at - sections.begin()));
    });
    // The first widget added to a QStackedLayout is already the current one, so the bar and the
    // page agree on "overview" whether or not this call emits selected.
    bar->setSelection("overview");

    // A name from the space's files shows its invisible and bidi characters as marks; those
    // the user leaves alone are kept.
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        // textEdited fires for the user's typing and not for setText(), so this handler needs no
        // m_syncing test, unlike the description's below. markedEdit() is given the stored name as
        // well as the field, since the field's text can contain marks that aren't part of the
        // name.
        change([&](std::string& name, std::optional<std::string>&, std::optional<TrevixKit::Auth>&) { name = markedEdit(m_name, name); });
    });
    // Supplies the name as stored, looked up when it is asked for, rather than the marked text on
    // screen. Without a collection it is an empty string.
    copyExactText(m_name, [this] {
        const auto* collection = findCollection(m_context.model, m_collectionID);
        const TrevixKit::Item* folder = collection && m_folderID ? collection->item(*m_folderID) : nullptr;
        return folder ? folder->name : collection ? collection->name : std::string();
    });
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged also fires when refresh() calls setPlainText(). Without this test, showing a
        // description would write it straight back into the model in the middle of a refresh.
        if (m_syncing)
            return;
        const std::string text = m_description->toPlainText().toStdString();
        // An emptied editor is stored as no description rather than as an empty string; refresh()
        // shows both the same way.
        change([&](std::string&, std::optional<std::string>& description, std::optional<TrevixKit::Auth>&) {
            description = text.empty() ? std::nullopt : std::optional<std::string>(text);
        });
    });
    observe(this, model.collections.changed, [this] { refresh(); });
    observe(this, model.environments.changed, [this] { refresh(); });
    // Has to stay last: refresh() uses the name, description, count, auth and scripts widgets
    // without testing them for null.
    refresh();
}

// The one route by which name, description and auth edits reach the model: edit receives
// references to the fields of the stored folder or collection and changes them in place. The
// lambdas hold edit by reference, and callers' edits capture their locals the same way, so the
// model must run them before its call returns.
void ContainerPage::change(
    const std::function<void(std::string& name, std::optional<std::string>& description, std::optional<TrevixKit::Auth>& auth)>& edit)
{
    if (m_folderID)
        m_context.model.changeItem(m_collectionID, *m_folderID, [&](TrevixKit::Item& folder) { edit(folder.name, folder.description, folder.auth); });
    else
        m_context.model.changeSettings(m_collectionID, [&](TrevixKit::Collection& collection) { edit(collection.name, collection.description, collection.auth); });
}

void ContainerPage::refresh()
{
    AppModel& model = m_context.model;
    const auto* collection = findCollection(model, m_collectionID);
    const TrevixKit::Item* folder = collection && m_folderID ? collection->item(*m_folderID) : nullptr;
    // Two ways to be gone: the collection itself, or, on a folder's page, just the folder.
    // Returning here keeps the lines below from dereferencing null. The page stays subscribed, so
    // it comes back at a later refresh if the item does.
    if (!collection || (m_folderID && !folder)) {
        m_stack->setCurrentWidget(m_gone);
        return;
    }
    m_stack->setCurrentWidget(m_page);
    // Needed for the description, whose textChanged handler would otherwise treat the text set
    // below as an edit.
    m_syncing = true;
    const std::string& name = folder ? folder->name : collection->name;
    // Compared in its visible form, which is what the field holds. A refresh that follows the
    // user's own keystroke then finds equal text and leaves the field alone; setting it again
    // would move the cursor to the end.
    if (m_name->text() != qString(visibleText(name)))
        showMarked(m_name, name);
    const QString description = qString((folder ? folder->description : collection->description).value_or(""));
    // setPlainText() resets the cursor and the undo history, so it is called just when the text
    // really differs, not on every refresh while someone is typing.
    if (m_description->toPlainText() != description)
        m_description->setPlainText(description);
    m_syncing = false;
    // The count is optional; when there is none, the label keeps its previous text.
    if (const auto count = containerRequestCount(model, m_collectionID, m_folderID))
        m_count->setText(qString(requestCountText(*count)));
    // The inherited auth is handed over before the editor refreshes, so the refresh can already
    // use it. A collection's page skips this step.
    if (m_folderID)
        m_auth->setInherited(AuthEditorText::inheritedAuth(model.inheritedAuth(m_collectionID, m_folderID)));
    m_auth->refresh();
    m_scripts->refresh();
    if (m_variables) {
        m_variablesNote->setText(qString(collectionVariablesNote(model.files.get() && model.files.get()->isV3(m_collectionID))));
        m_variables->refresh();
    }
}

// ---- Environment

EnvironmentPage::EnvironmentPage(ViewContext& context, std::string environmentID, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_id(std::move(environmentID))
{
    // The globals page has a fixed title in place of the name field and the Active box. It never
    // creates m_name or m_active, so refresh() tests both before use.
    setObjectName(QStringLiteral("page.environment"));
    AppModel& model = context.model;
    const bool isGlobals = m_id == "globals";
    m_stack = new QStackedLayout(this);
    m_gone = new EmptyNote("server.rack", SidebarText::tr("This environment was deleted"), std::nullopt, this);
    m_page = new QWidget(this);
    m_stack->addWidget(m_page);
    m_stack->addWidget(m_gone);
    auto* column = new QVBoxLayout(m_page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->addWidget(new SymbolView(isGlobals ? "globe" : "server.rack", 20, KelvorDesign::Shade::accent, m_page));
    if (isGlobals) {
        auto* title = new QLabel(SidebarText::tr("Globals"), m_page);
        title->setFont(systemFont(17, QFont::DemiBold));
        header->addWidget(title, 1);
    } else {
        m_name = titleField(m_page);
        header->addWidget(m_name, 1);
        connect(m_name, &QLineEdit::textEdited, this, [this, &model] {
            model.changeEnvironment(m_id, [&](TrevixKit::VariableEnvironment& environment) {
                // As on the container page, textEdited stays silent when refresh() fills the
                // field, so no guard is needed.
                environment.name = markedEdit(m_name, environment.name);
            });
        });
        copyExactText(m_name, [this, &model] {
            const auto environment = model.environment(m_id);
            return environment ? environment->name : std::string();
        });
        m_active = new QCheckBox(SidebarText::tr("Active"), m_page);
        m_active->setObjectName(QStringLiteral("page.active"));
        m_active->setToolTip(SidebarText::tr("Use this environment’s variables when sending"));
        connect(m_active, &QCheckBox::toggled, this, [this, &model](bool on) {
            // toggled also fires when refresh() calls setChecked(). Say this page shows "a", which
            // is active, and "b" is made active elsewhere: refresh() unticks the box, and without
            // the test that would set the active environment to none and undo the switch to "b".
            // When the user unticks the box, none is exactly what is meant.
            if (!m_syncing)
                model.setActiveEnvironmentID(on ? std::optional<std::string>(m_id) : std::nullopt);
        });
        header->addWidget(m_active);
    }
    auto* exportButton = new QPushButton(Icons::icon("square.and.arrow.up"), SidebarText::tr("Export"), m_page);
    connect(exportButton, &QPushButton::clicked, this, [this, &model] { model.exportEnvironment(m_id); });
    header->addWidget(exportButton);
    column->addLayout(header);
    m_note = secondaryLabel({}, m_page);
    column->addWidget(m_note);

    // Has no parent until scrolled() puts it in the scroll area, which then owns it.
    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    m_values = new KeyValueEditor({SidebarText::tr("Variable"), SidebarText::tr("Value"), false, true, false, false},
                                  [this, &model] {
                                      const auto environment = model.environment(m_id);
                                      return environment ? environment->values : KeyValueEditor::Rows {};
                                  },
                                  [this, &model](KeyValueEditor::Rows rows) {
                                      model.changeEnvironment(m_id, [&](TrevixKit::VariableEnvironment& e) { e.values = std::move(rows); });
                                  });
    contentColumn->addWidget(m_values);

    // Title, explanation and list share this box so that refresh() can hide them all in one call
    // when there is nothing to show.
    m_localBox = new QWidget(content);
    auto* localColumn = new QVBoxLayout(m_localBox);
    localColumn->setContentsMargins(0, 16, 0, 0);
    localColumn->setSpacing(6);
    auto* localTitle = new QLabel(SidebarText::tr("On this computer"), m_localBox);
    localTitle->setFont(headlineFont());
    localColumn->addWidget(localTitle);
    localColumn->addWidget(secondaryLabel(SidebarText::tr("Scripts set these values while sending. They stay on this computer and are used instead of "
                                             "the team’s value; the environment file doesn’t change."),
                                          m_localBox));
    // Filled from scratch in each refresh(); the view reads it and is never edited directly.
    m_local = new QStandardItemModel(this);
    m_localView = new QTreeView(m_localBox);
    m_localView->setObjectName(QStringLiteral("environment.local"));
    m_localView->setModel(m_local);
    // The header is hidden but still governs the column widths, which refresh() sets through it.
    m_localView->setHeaderHidden(true);
    m_localView->setRootIsDecorated(false);
    m_localView->setSelectionMode(QAbstractItemView::NoSelection);
    m_localView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_localView->setFrameShape(QFrame::NoFrame);
    showOnSurface(m_localView);
    connect(m_localView, &QTreeView::clicked, this, [this, &model](const QModelIndex& index) {
        // The last column is the row's "Reset".
        if (index.column() == 2)
            model.resetLocalValue(m_local->item(index.row(), 0)->text().toStdString(), m_id);
    });
    localColumn->addWidget(m_localView);
    contentColumn->addWidget(m_localBox);
    contentColumn->addStretch(1);
    column->addWidget(scrolled(content, m_page), 1);

    observe(this, model.environments.changed, [this] { refresh(); });
    observe(this, model.globals.changed, [this] { refresh(); });
    // A reread may take the repository's globals file away or bring it back without changing the globals.
    observe(this, model.reloads.changed, [this] { refresh(); });
    // These two cover what the other signals don't name: the list of local values, and the state
    // of the Active box when another environment is chosen.
    observe(this, model.localValues.changed, [this] { refresh(); });
    observe(this, model.activeEnvironmentIDChanged(), [this] { refresh(); });
    refresh();
}

void EnvironmentPage::refresh()
{
    AppModel& model = m_context.model;
    const auto environment = model.environment(m_id);
    // Nothing below runs without an environment, so the editors and the list keep their last
    // contents behind the deleted note.
    if (!environment) {
        m_stack->setCurrentWidget(m_gone);
        return;
    }
    m_stack->setCurrentWidget(m_page);
    // Guards the Active box, whose toggled handler would otherwise change the active environment.
    // The name field is compared first for the same reason as on the container page: to leave the
    // cursor where it is.
    m_syncing = true;
    if (m_name && m_name->text() != qString(visibleText(environment->name)))
        showMarked(m_name, environment->name);
    if (m_active)
        m_active->setChecked(model.activeEnvironmentID() == std::optional<std::string>(m_id));
    m_syncing = false;
    m_note->setText(qString(environmentNote(model, m_id)));
    // The repository's globals file comes and goes with pulls and branch switches: while it is
    // missing the rows can be read but not changed, since a change would have nowhere to go.
    const bool fixed = globalsFileMissing(model, m_id);
    // Both states are set on every refresh, in either direction, so the rows become editable again
    // once the file is back.
    m_values->setFixedKeys(fixed);
    m_values->setEnabled(!fixed);
    m_values->refresh();

    const auto rows = localValueRows(model, m_id);
    // Two conditions must hold: local values apply to this environment, and there is at least one
    // row.
    m_localBox->setVisible(showsLocalValues(model, m_id) && !rows.empty());
    // clear() also drops the columns, and the header below needs its three sections even with no row.
    m_local->clear();
    m_local->setColumnCount(3);
    for (const LocalValueRow& row : rows) {
        auto* name = new QStandardItem(qString(row.name));
        name->setFont(systemFont(12, QFont::Normal, true));
        // The same role number as SidebarRole::identifier, so these rows are found the same way as
        // the sidebar's.
        name->setData(QStringLiteral("environment.local"), Qt::UserRole + 1);
        QString detail = qString(row.value.value_or(""));
        // The separator goes in just when a value precedes it: "42" becomes "42  ·  switched on
        // here, off in the file", while a row with no value shows the note alone.
        if (row.switchedOnHere)
            detail += (detail.isEmpty() ? QString() : QStringLiteral("  ·  ")) + SidebarText::tr("switched on here, off in the file");
        auto* value = new QStandardItem(detail);
        auto* reset = new QStandardItem(SidebarText::tr("Reset"));
        reset->setToolTip(SidebarText::tr("Use the team’s value again"));
        reset->setForeground(shadeColor(KelvorDesign::Shade::accent, palette()));
        m_local->appendRow({name, value, reset});
    }
    // As tall as its rows: the page scrolls, not the list.
    const int rowHeight = m_localView->sizeHintForRow(0) > 0 ? m_localView->sizeHintForRow(0) : 20;
    // The first row's height stands for all of them: three rows of 22 give 3 × 22 + 4 = 70. With
    // no rows sizeHintForRow(0) is -1, so 20 is used and the height comes to 4, inside a box that
    // is hidden anyway.
    m_localView->setFixedHeight(rowHeight * int(rows.size()) + 4);
    // A tree view's header stretches its last section by default, which would give the spare width
    // to "Reset". Turning that off lets the value column take it. The modes are set again each
    // time because clear() removed the sections they belonged to, and they must come after
    // setColumnCount(), since a mode can be set only on a section that exists.
    m_localView->header()->setStretchLastSection(false);
    m_localView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_localView->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_localView->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
}

} // namespace KelvorTrevix::ui
