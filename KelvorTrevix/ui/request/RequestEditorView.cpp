/*
 * Builds the page for one request tab, with the request's fields above its response, and keeps it
 * in step with the tab. The constructor makes the widgets first, then subscribes to the change
 * signals of the tab and the model, and last runs the update methods once to fill everything in.
 * Edits go to the tab or the model, and the signals lead back to the update methods, which copy
 * the new state into the widgets. m_shown records the request parts last displayed, so
 * updateRequest can skip tables that haven't changed.
 */
#include <KelvorTrevix/model/app/CollectionLookup.h>
#include <KelvorTrevix/ui/request/RequestEditorView.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/request/CurlPaste.h>
#include <KelvorTrevix/model/request/RequestPlace.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/request/SectionLabel.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/model/shared/SharedViewTexts.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/MarkedField.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/PageShortcuts.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/request/BodyEditor.h>
#include <KelvorTrevix/ui/request/RequestSettingsView.h>
#include <KelvorTrevix/ui/request/ResponseViewFactory.h>
#include <KelvorTrevix/ui/shared/AuthEditor.h>
#include <KelvorTrevix/ui/shared/FieldBox.h>
#include <KelvorTrevix/ui/shared/KeyValueEditor.h>
#include <KelvorTrevix/ui/shared/PlainLabel.h>
#include <KelvorTrevix/ui/shared/ScriptsEditor.h>
#include <KelvorTrevix/ui/shared/SectionTabBar.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/shared/VariableTextField.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QTableView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

using TrevixKit::KeyValue;
using TrevixKit::Request;

namespace {

// The unsaved mark: a 6-point dot in the accent colour.
class UnsavedDot : public QWidget {
public:
    explicit UnsavedDot(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(6, 6); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The colour is looked up at paint time, so a palette change needs no extra handling for
        // the dot, unlike the method and Send buttons, whose colours changeEvent sets again.
        painter.setBrush(shadeColor(KelvorDesign::Shade::accent, palette()));
        painter.drawEllipse(rect());
    }
};

// A symbol drawn in one colour (the shared icons follow the window's text colour).
QIcon tinted(const QIcon& icon, const QColor& colour)
{
    // At a ratio of 2.0 a 16-point icon can give a pixmap of 32 by 32 device pixels, which stays
    // sharp on dense screens.
    QPixmap pixmap = icon.pixmap(QSize(16, 16), 2.0);
    QPainter painter(&pixmap);
    // SourceIn keeps the alpha already in the pixmap and replaces its colour, so the fill
    // recolours the symbol's shape and leaves the transparent parts transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    // The painter must let go of the pixmap before the icon takes its copy.
    painter.end();
    return QIcon(pixmap);
}

QLabel* subheading(const QString& text)
{
    auto* label = plainLabel(text);
    label->setFont(systemFont(11, QFont::DemiBold));
    return label;
}

// A section page that scrolls vertically, its content at the top with the margins given.
QScrollArea* scrolling(QWidget* content)
{
    auto* scroll = new QScrollArea;
    // The content follows the viewport's width. With the horizontal bar off, anything wider than
    // the page would be cut, so the content has to wrap or shrink.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // Both fills are switched off after setWidget, because QScrollArea::setWidget turns the
    // content's autoFillBackground on. Done earlier, the content's setting would be lost and it
    // would paint its own background.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return scroll;
}

// A key/value editor sized to its rows: the page scrolls, not the table.
KeyValueEditor* rowsEditor(KeyValueEditor::Options options, std::function<KeyValueEditor::Rows()> read,
                           std::function<void(KeyValueEditor::Rows)> write)
{
    auto* editor = new KeyValueEditor(std::move(options), std::move(read), std::move(write));
    // Without a bar, rows beyond the table's height would be out of sight, so whoever refreshes
    // the rows calls fitToRows afterwards.
    editor->table()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return editor;
}

// Fixes the table's height to the header, the frame and the sum of the row heights. It reads the
// model's current row count, so it has to run after the editor's refresh. With a 24-pixel header,
// a 1-pixel frame and three rows of 30, the height is 24 + 2 + 2 + 90 = 118.
void fitToRows(KeyValueEditor* editor)
{
    auto* table = editor->table();
    const int rows = table->model()->rowCount();
    // A hidden header takes no room. Otherwise the larger of its minimum height and its size hint
    // counts, so neither a forced minimum nor a tall font gets clipped.
    const int header = table->horizontalHeader()->isHidden() ? 0 : std::max(table->horizontalHeader()->minimumHeight(), table->horizontalHeader()->sizeHint().height());
    int height = header + 2 * table->frameWidth() + 2;
    // A row that reports a height of 0 is counted at the default section size instead, so the
    // table doesn't come out too short.
    for (int row = 0; row < rows; ++row)
        height += table->rowHeight(row) > 0 ? table->rowHeight(row) : table->verticalHeader()->defaultSectionSize();
    table->setFixedHeight(height);
}

} // namespace

// The request parts that updateRequest last put on screen. It is filled by position in
// updateRequest, so the order of the fields here and of the values there must stay the same.
struct RequestEditorView::Shown {
    // False until the first updateRequest has run. That makes the first pass refresh the parts
    // even where the request equals these defaults, such as an empty header list.
    bool valid = false;
    std::string method;
    std::vector<KeyValue> query;
    std::vector<KeyValue> pathVariables;
    std::vector<KeyValue> headers;
    bool authMarked = false;
    TrevixKit::RequestBody::Mode bodyMode = TrevixKit::RequestBody::Mode::none;
};

RequestEditorView::RequestEditorView(ViewContext& context, std::shared_ptr<RequestTab> tab, QWidget* parent)
    : QWidget(parent), m_context(context), m_tab(std::move(tab)), m_shown(std::make_unique<Shown>())
{
    setObjectName(QStringLiteral("request.editor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_split = new QSplitter(Qt::Vertical);
    m_split->setObjectName(QStringLiteral("request.split"));
    // Neither half can be dragged shut, so the divider stops at the minimum heights set below: 220
    // for the editor and 160 for the response.
    m_split->setChildrenCollapsible(false);
    auto* editor = buildEditor();
    editor->setMinimumHeight(220);
    m_split->addWidget(editor);
    auto* response = makeResponseView(m_context, m_tab, nullptr);
    response->setMinimumHeight(160);
    m_split->addWidget(response);
    // When the window grows or shrinks, the response takes the change in height and the editor
    // keeps the height the user gave it.
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    // The sizes work as proportions: QSplitter scales 340 and 400 to the height the page really
    // gets.
    m_split->setSizes({340, 400});
    layout->addWidget(m_split);

    // The window's menus carry these keys; the page answers them where it stands alone.
    auto* send = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this, [this] { sendOrCancel(); });
    // The key works while the focus is on this page or one of its children, so another open page
    // doesn't answer it. Return and the keypad's Enter are separate keys in Qt, hence two
    // shortcuts for one action.
    send->setContext(Qt::WidgetWithChildrenShortcut);
    auto* sendEnter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this, [this] { sendOrCancel(); });
    sendEnter->setContext(Qt::WidgetWithChildrenShortcut);
    auto* saving = new QShortcut(QKeySequence::Save, this, [this] { save(); });
    saving->setContext(Qt::WidgetWithChildrenShortcut);
    yieldShortcutsToWindowActions(this);

    auto& model = m_context.model;
    // updateHeader derives the place, the name, the unsaved dot and the Save button, so each
    // source these are worked out from is observed here. The subscriptions come after the widgets
    // are built because the handlers use them without null checks.
    observe(this, m_tab->name().changed, [this] { updateHeader(); });
    observe(this, m_tab->saved.changed, [this] { updateHeader(); });
    observe(this, m_tab->behavior.changed, [this] { updateHeader(); });
    observe(this, m_tab->collectionID().changed, [this] { updateHeader(); updateGitStrip(); });
    observe(this, m_tab->itemID().changed, [this] { updateHeader(); updateGitStrip(); });
    observe(this, model.collections.changed, [this] { updateHeader(); });
    observe(this, model.git.changed, [this] { updateGitStrip(); });
    observeEach(this, m_tab->request.changed, [this] { updateRequest(); });
    // Script changes come through the tab's events and not through its request, so updateRequest
    // doesn't see them. The section labels and the unsaved state have to be renewed here.
    observeEach(this, m_tab->events.changed, [this] {
        m_scripts->refresh();
        m_sections->relabel();
        updateHeader();
    });
    observeEach(this, m_tab->scriptListen.changed, [this] { m_scripts->refresh(); });
    observeEach(this, m_tab->behavior.changed, [this] {
        m_settings->refresh();
        m_sections->relabel();
    });
    // "App setting (On)" names the application's value, which the settings window changes.
    observe(this, model.clientSettingsChanged, [this] { m_settings->refresh(); });
    observeEach(this, m_tab->section.changed, [this] { updateSection(); });
    observeEach(this, m_tab->state.changed, [this] { updateSendButton(); });
    // From here on the widgets get their first contents, as the handlers above run only on later
    // changes. updateSendColours also sets the Send button's icon again, in the accent's text
    // colour.
    updateGitStrip();
    updateHeader();
    updateRequest();
    updateSection();
    updateSendButton();
    updateSendColours();
}

// Defined here, where Shown is complete, because the unique_ptr to it can't be destroyed while the
// type is only declared, as it is in the header.
RequestEditorView::~RequestEditorView() = default;

QWidget* RequestEditorView::buildEditor()
{
    auto* editor = new QWidget;
    editor->setObjectName(QStringLiteral("request.editorPane"));
    auto* column = new QVBoxLayout(editor);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // An empty slot above the header. updateGitStrip puts the strip in or takes it out without
    // touching the rest of the column.
    m_gitHolder = new QVBoxLayout;
    m_gitHolder->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_gitHolder);
    column->addWidget(buildHeader());
    column->addWidget(buildAddressRow());

    std::vector<std::string> sections;
    for (auto section : allRequestSections)
        sections.emplace_back(rawValue(section));
    // The bar knows sections by their raw string and asks this function for the text, badge and
    // mark. A string that names no section is labelled as params. The function reads the tab at
    // each call, so relabel is enough to show new counts.
    m_sections = new SectionTabBar("request.section", sections, [this](const std::string& raw) {
        const auto label = sectionLabel(*m_tab, requestSection(raw).value_or(RequestSection::params));
        SectionTabBar::Label shown {qString(label.title), std::nullopt, label.marked};
        if (label.badge)
            shown.badge = qString(*label.badge);
        return shown;
    });
    // A click changes the tab's section and not the page shown. The change signal then runs
    // updateSection, so the bar and the stack switch the same way whether the user or other code
    // sets the section. Unknown names are ignored.
    connect(m_sections, &SectionTabBar::selected, this, [this](const QString& raw) {
        if (const auto section = requestSection(raw.toStdString()))
            m_tab->section.set(*section);
    });
    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(16, 0, 16, 0);
    barRow->addWidget(m_sections);
    column->addLayout(barRow);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    column->addWidget(divider);

    // Pages must be added in the order of allRequestSections, since updateSection uses a section's
    // position in that list as the index into this stack. The order here is params, auth, headers,
    // body, scripts, settings.
    m_content = new QStackedWidget;
    m_content->addWidget(buildParams());

    auto* authPage = new QWidget;
    auto* authLayout = new QVBoxLayout(authPage);
    authLayout->setContentsMargins(16, 16, 16, 16);
    // It is handed the model and the tab directly, and no update method of this page refreshes it.
    m_auth = AuthEditor::forRequest(m_context.model, m_tab);
    authLayout->addWidget(m_auth);
    authLayout->addStretch(1);
    m_content->addWidget(scrolling(authPage));

    m_content->addWidget(buildHeaders());

    // The editors' callbacks hold the tab weakly. Child widgets are deleted by QWidget's
    // destructor, which runs after m_tab is released, so a callback can outlast the tab; it then
    // reads an empty value and drops writes.
    std::weak_ptr<RequestTab> weak = m_tab;
    auto* bodyPage = new QWidget;
    auto* bodyLayout = new QVBoxLayout(bodyPage);
    bodyLayout->setContentsMargins(16, 16, 16, 16);
    m_body = new BodyEditor(
        [weak]() -> const TrevixKit::RequestBody& {
            // The function returns a reference, so the fallback has to outlive the call. A local
            // object would leave the reference dangling.
            static const TrevixKit::RequestBody none;
            const auto tab = weak.lock();
            return tab ? tab->request->body : none;   // the page holds the tab: the body outlives the call
        },
        [weak](const BodyEditor::Edit& edit) {
            if (const auto tab = weak.lock())
                tab->request.modify([&](Request& request) { edit(request.body); });
        });
    bodyLayout->addWidget(m_body);
    // The body and scripts pages go in without a surrounding scroll area, unlike the other four.
    m_content->addWidget(bodyPage);

    m_scripts = scriptsEditorFor(weak, TrevixKit::Event::Listen::prerequest(),
                                 {TrevixKit::Event::Listen::prerequest(), TrevixKit::Event::Listen::test()});
    m_content->addWidget(m_scripts);

    auto& model = m_context.model;
    // The settings view gets three functions: one reads the tab's behaviour, one writes it, and
    // one reads the application's settings. The last asks the model at each call, so a refresh
    // after clientSettingsChanged picks up the new values.
    m_settings = new RequestSettingsView(
        [weak] {
            const auto tab = weak.lock();
            return tab ? tab->behavior.get() : TrevixKit::ProtocolProfileBehavior();
        },
        [weak](TrevixKit::ProtocolProfileBehavior behavior) {
            if (const auto tab = weak.lock())
                tab->behavior.set(std::move(behavior));
        },
        [&model] { return model.clientSettings(); });
    m_content->addWidget(scrolling(m_settings));
    column->addWidget(m_content, 1);
    return editor;
}

QWidget* RequestEditorView::buildHeader()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 12, 16, 10);
    layout->setSpacing(6);
    m_place = new QLabel;
    m_place->setObjectName(QStringLiteral("request.place"));
    // Collection and request names are the user's text. As plain text, a name such as <b>x</b> is
    // shown letter by letter instead of being read as markup.
    m_place->setTextFormat(Qt::PlainText);
    m_place->setForegroundRole(QPalette::PlaceholderText);
    // Gives way first when the row is short; elided at its head.
    m_place->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    layout->addWidget(m_place, 0);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("request.name"));
    m_name->setAccessibleName(QCoreApplication::translate("RequestEditorView", "Request name"));
    m_name->setPlaceholderText(QCoreApplication::translate("RequestEditorView", "Request name"));
    m_name->setFont(headlineFont());
    m_name->setFrame(false);
    m_name->setAutoFillBackground(false);
    m_name->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // Shown with its marks; the edit is mapped back onto the exact name.
    connect(m_name, &QLineEdit::textEdited, this, [this] { m_tab->name().set(markedEdit(m_name, m_tab->name().get())); });
    // The field holds the form made by visibleText, which can differ from the stored name, so the
    // exact name is supplied from the tab.
    copyExactText(m_name, [this] { return m_tab->name().get(); });
    // Sizes the field to its text, or to the placeholder when empty, so the unsaved dot sits right
    // behind the name. textChanged also fires for setText, so names set by updateHeader are
    // measured too. Text 120 pixels wide gives 136, and text 600 wide stops at 520.
    connect(m_name, &QLineEdit::textChanged, this, [this] {
        const QFontMetrics metrics(m_name->font());
        const QString shown = m_name->text().isEmpty() ? m_name->placeholderText() : m_name->text();
        m_name->setFixedWidth(std::min(metrics.horizontalAdvance(shown) + 16, 520));
    });
    layout->addWidget(m_name);
    m_unsaved = new UnsavedDot;
    m_unsaved->setObjectName(QStringLiteral("request.unsaved"));
    m_unsaved->setToolTip(QCoreApplication::translate("RequestEditorView", "Unsaved changes"));
    m_unsaved->setAccessibleName(QCoreApplication::translate("RequestEditorView", "Unsaved changes"));
    layout->addWidget(m_unsaved, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    m_save = new QPushButton(Icons::icon("square.and.arrow.down"), QCoreApplication::translate("RequestEditorView", "Save"));
    m_save->setObjectName(QStringLiteral("request.save"));
    m_save->setToolTip(QCoreApplication::translate("RequestEditorView", "Save the request (Ctrl+S)"));
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    layout->addWidget(m_save);
    m_code = new QToolButton;
    m_code->setObjectName(QStringLiteral("request.code"));
    m_code->setIcon(Icons::icon("chevron.left.forwardslash.chevron.right"));
    m_code->setToolTip(QCoreApplication::translate("RequestEditorView", "Show the code for this request"));
    m_code->setAccessibleName(QCoreApplication::translate("RequestEditorView", "Show the code for this request"));
    m_code->setAutoRaise(true);
    m_code->setCheckable(true);
    m_code->setChecked(m_context.model.showsCode.get());
    // The model holds the on/off state and the button mirrors it. setChecked doesn't emit clicked,
    // so the observer below can correct the button without toggling the model again.
    connect(m_code, &QToolButton::clicked, this, [this] { m_context.model.showsCode.set(!m_context.model.showsCode.get()); });
    observe(m_code, m_context.model.showsCode.changed, [this] { m_code->setChecked(m_context.model.showsCode.get()); });
    layout->addWidget(m_code);
    return row;
}

QWidget* RequestEditorView::buildAddressRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 16, 4);
    layout->setSpacing(8);

    auto* box = new QWidget;
    box->setFixedHeight(34);
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(0);
    m_method = new QToolButton;
    m_method->setObjectName(QStringLiteral("request.method"));
    m_method->setToolTip(QCoreApplication::translate("RequestEditorView", "HTTP method"));
    m_method->setAccessibleName(QCoreApplication::translate("RequestEditorView", "HTTP method"));
    m_method->setAutoRaise(true);
    m_method->setPopupMode(QToolButton::InstantPopup);
    m_method->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_method->setFont(systemFont(13, QFont::DemiBold, true));
    m_method->setFocusPolicy(Qt::StrongFocus);
    auto* menu = new QMenu(m_method);
    // The action copies the method string because it runs long after the loop variable is gone.
    // The chosen method is written to the request, and updateRequest then changes the button's
    // text and colour.
    for (const auto& method : Request::methods()) {
        menu->addAction(qString(method), this, [this, method] {
            m_tab->request.modify([&](Request& request) { request.method = method; });
        });
    }
    m_method->setMenu(menu);
    auto* methodHolder = new QHBoxLayout;
    methodHolder->setContentsMargins(10, 0, 10, 0);
    methodHolder->addWidget(m_method);
    boxLayout->addLayout(methodHolder);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    divider->setFixedHeight(20);
    boxLayout->addWidget(divider, 0, Qt::AlignVCenter);

    m_url = new VariableTextField;
    m_url->setIdentifier(QStringLiteral("request.url"));
    m_url->setPlaceholderText(QCoreApplication::translate("RequestEditorView", "Enter a URL or paste a cURL command"));
    m_url->setAccessibleName(QCoreApplication::translate("RequestEditorView", "URL"));
    std::weak_ptr<RequestTab> weak = m_tab;
    // The collection ID is passed as a function, so the field can ask for the current one after
    // the tab gets another collection. There is none for a tab outside a collection or one already
    // gone.
    m_url->followVariables(m_context.model, [weak]() -> std::optional<std::string> {
        const auto tab = weak.lock();
        return tab ? tab->collectionID().get() : std::nullopt;
    });
    // Typed text goes into the request, and updateRequest then hands request.url.raw back to the
    // field.
    m_url->onTextChanged = [weak](const std::string& text) {
        if (const auto tab = weak.lock())
            tab->request.modify([&](Request& request) { request.url.setRaw(text); });
    };
    // Submitting the field asks for a send, without the cancel branch that sendOrCancel has.
    m_url->onSubmit = [this] { m_context.model.sendOpenTab(m_tab); };
    // CurlPaste::apply changes the tab itself and returns a text only on failure, which goes to
    // the model as its error message.
    m_url->onPasteCurl = [this](const std::string& command) {
        if (const auto error = CurlPaste::apply(*m_tab, command))
            m_context.model.errorMessage.set(*error);
    };
    auto* urlHolder = new QHBoxLayout;
    urlHolder->setContentsMargins(8, 0, 8, 0);
    urlHolder->addWidget(m_url, 1, Qt::AlignVCenter);
    boxLayout->addLayout(urlHolder, 1);
    layout->addWidget(new FieldBox(box), 1);

    m_send = new QPushButton;
    m_send->setObjectName(QStringLiteral("request.send"));
    // Neither default nor auto-default, so in a dialog the Return key pressed in a field doesn't
    // click this button.
    m_send->setDefault(false);
    m_send->setAutoDefault(false);
    m_send->setMinimumWidth(80);
    m_send->setFixedHeight(34);
    m_send->setToolTip(QCoreApplication::translate("RequestEditorView", "Send the request (Ctrl+Return)"));
    m_send->setFont(systemFont(13, QFont::DemiBold));
    connect(m_send, &QPushButton::clicked, this, [this] { sendOrCancel(); });
    layout->addWidget(m_send);
    return row;
}

QWidget* RequestEditorView::buildParams()
{
    std::weak_ptr<RequestTab> weak = m_tab;
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(subheading(QCoreApplication::translate("RequestEditorView", "Query Params")));
    // The table reads its rows from the request and writes the full list back through setQuery.
    // The new rows then come round through updateRequest, which refreshes the table and fits its
    // height.
    m_query = rowsEditor(
        {QCoreApplication::translate("RequestEditorView", "Key"), QCoreApplication::translate("RequestEditorView", "Value"), false, false, true, false},
        [weak] {
            const auto tab = weak.lock();
            return tab ? tab->request->url.query : KeyValueEditor::Rows();
        },
        [weak](KeyValueEditor::Rows rows) {
            if (const auto tab = weak.lock())
                tab->request.modify([&](Request& request) { request.url.setQuery(std::move(rows)); });
        });
    m_query->setObjectName(QStringLiteral("request.query"));
    layout->addWidget(m_query);
    // Kept as a member because updateRequest hides the heading together with its table when the
    // URL has no path variables.
    m_pathHeading = subheading(QCoreApplication::translate("RequestEditorView", "Path Variables"));
    layout->addSpacing(8);
    layout->addWidget(m_pathHeading);
    m_pathVariables = rowsEditor(
        {QCoreApplication::translate("RequestEditorView", "Key"), QCoreApplication::translate("RequestEditorView", "Value"), false, false, true, true},
        [weak] {
            const auto tab = weak.lock();
            return tab ? tab->request->url.pathVariables : KeyValueEditor::Rows();
        },
        [weak](KeyValueEditor::Rows rows) {
            if (const auto tab = weak.lock())
                tab->request.modify([&](Request& request) { request.url.pathVariables = std::move(rows); });
        });
    m_pathVariables->setObjectName(QStringLiteral("request.pathVariables"));
    layout->addWidget(m_pathVariables);
    layout->addStretch(1);
    return scrolling(page);
}

QWidget* RequestEditorView::buildHeaders()
{
    std::weak_ptr<RequestTab> weak = m_tab;
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    // Works like the query table, but the rows replace request.headers directly.
    m_headers = rowsEditor(
        {QCoreApplication::translate("RequestEditorView", "Key"), QCoreApplication::translate("RequestEditorView", "Value"), false, false, true, false},
        [weak] {
            const auto tab = weak.lock();
            return tab ? tab->request->headers : KeyValueEditor::Rows();
        },
        [weak](KeyValueEditor::Rows rows) {
            if (const auto tab = weak.lock())
                tab->request.modify([&](Request& request) { request.headers = std::move(rows); });
        });
    m_headers->setObjectName(QStringLiteral("request.headers"));
    layout->addWidget(m_headers);
    auto* note = new QLabel(QCoreApplication::translate("RequestEditorView", "User-Agent and Accept are added when they’re missing; Content-Type follows the body."));
    note->setObjectName(QStringLiteral("request.headersNote"));
    note->setTextFormat(Qt::PlainText);
    note->setFont(captionFont());
    note->setForegroundRole(QPalette::PlaceholderText);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch(1);
    return scrolling(page);
}

// For the params, auth, headers and settings sections this is the scroll area around the content,
// not the content itself.
QWidget* RequestEditorView::sectionContent() const { return m_content->currentWidget(); }

// The Send button and both Ctrl+Return shortcuts end here. The test is the one updateSendButton
// uses for the label, so the button does what it says.
void RequestEditorView::sendOrCancel()
{
    if (m_tab->state->isSending())
        m_tab->cancelSend();
    else
        m_context.model.sendOpenTab(m_tab);
}

void RequestEditorView::save() { m_context.model.saveTab(m_tab); }

void RequestEditorView::updateGitStrip()
{
    // The strip follows the repository's state itself: a page opened before the repository is
    // ready gets it when it becomes ready.
    const auto git = m_context.model.git.get();
    // The strip needs both a repository and a tab that has an item ID, so a request without one
    // shows none.
    const bool shows = git && m_tab->itemID()->has_value();
    // m_gitStrip doubles as the record of whether the strip is shown. If that already matches,
    // nothing is rebuilt; moving from one item ID to another keeps the same strip.
    if (shows == (m_gitStrip != nullptr))
        return;
    if (m_gitStrip) {
        // Deleting the widget also takes it out of its layout. The pointer must be cleared, or the
        // next call would believe the strip is still there.
        delete m_gitStrip;
        m_gitStrip = nullptr;
        return;
    }
    m_gitStrip = Slots::requestGitStrip(m_context, m_tab, nullptr);
    m_gitHolder->addWidget(m_gitStrip);
}

void RequestEditorView::updateHeader()
{
    // Read in place: a copy of a collection of thousands of requests would hold the window.
    const auto& collectionID = m_tab->collectionID().get();
    // A tab without a collection passes null, and the label is hidden if no place comes back.
    const auto place = requestPlace(collectionID ? findCollection(m_context.model, *collectionID) : nullptr, m_tab->itemID().get());
    m_place->setVisible(place.has_value());
    if (place) {
        const QString text = qString(*place);
        m_place->setToolTip(text);
        // Cut to at most 360 pixels from the left, so the end of the path stays readable; the
        // tooltip has the full text.
        m_place->setText(m_place->fontMetrics().elidedText(text, Qt::ElideLeft, 360));
        // An explicit minimum overrides the label's size hint, which is what lets the layout
        // squeeze it.
        m_place->setMinimumWidth(1);
    }
    const QString name = qString(visibleText(m_tab->name().get()));
    // setText moves the caret and clears the undo history, so it is skipped when the field already
    // shows the name, as it does while the user types. Otherwise the caret is put back, limited to
    // the new length: caret 10 with a new name of 4 characters goes to 4.
    if (m_name->text() != name) {
        const int caret = m_name->cursorPosition();
        m_name->setText(name);
        m_name->setCursorPosition(std::min(caret, static_cast<int>(name.size())));
    }
    updateUnsaved();
}

void RequestEditorView::updateUnsaved()
{
    // The dot and the button follow two separate tests, so one can change without the other.
    m_unsaved->setVisible(m_tab->isDirty());
    m_save->setEnabled(isSaveEnabled(*m_tab));
}

void RequestEditorView::updateMethodColour()
{
    QPalette palette = m_method->palette();
    // The shade is resolved against the page's palette, since the button's own text colours were
    // overwritten by earlier calls. The local variable hides the palette() function, hence this->.
    const QColor colour = shadeColor(methodColor(m_tab->request->method), this->palette());
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::WindowText, colour);
    m_method->setPalette(palette);
}

void RequestEditorView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Palette events can arrive while the constructor is still building. m_send is made after
    // m_method, so once it is set both buttons exist. Giving them new palettes sends events to the
    // buttons and not to this page, so this doesn't loop.
    if (event->type() == QEvent::PaletteChange && m_send) {
        updateMethodColour();
        updateSendColours();
    }
}

// The prominent button: the accent filled, its text in the colour drawn on the accent.
void RequestEditorView::updateSendColours()
{
    QPalette colours = palette();
    const QColor accent = themeColor(KelvorDesign::KelvorTheme::accent, palette());
    const QColor onAccent = themeColor(KelvorDesign::KelvorTheme::onAccent, palette());
    colours.setColor(QPalette::Button, accent);
    for (auto role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        colours.setColor(role, onAccent);
    m_send->setPalette(colours);
    // The icon's colour is painted into its pixmap and doesn't follow the palette, so it has to be
    // drawn again.
    updateSendButton();
}

void RequestEditorView::updateRequest()
{
    // A key in one field changes one part of the request: only the views of the parts that
    // differ from what they show are refreshed (the rows' tables and their heights are costly).
    const auto& request = m_tab->request.get();
    Shown& shown = *m_shown;
    if (!shown.valid || shown.method != request.method) {
        m_method->setText(qString(request.method));
        updateMethodColour();
    }
    m_url->setText(request.url.raw);
    if (!shown.valid || shown.query != request.url.query) {
        m_query->refresh();
        fitToRows(m_query);
    }
    const bool hasPath = !request.url.pathVariables.empty();
    m_pathHeading->setVisible(hasPath);
    m_pathVariables->setVisible(hasPath);
    // Hidden rows aren't refreshed, but the empty list is still recorded below. When path
    // variables appear again they differ from it, and the table is brought up to date.
    if (hasPath && (!shown.valid || shown.pathVariables != request.url.pathVariables)) {
        m_pathVariables->refresh();
        fitToRows(m_pathVariables);
    }
    if (!shown.valid || shown.headers != request.headers) {
        m_headers->refresh();
        fitToRows(m_headers);
    }
    // The section labels count rows and mark the auth and the body's mode, not its text.
    const bool authMarked = request.auth.has_value() && request.auth->type != "noauth";
    // Has to be worked out before shown is overwritten, or nothing would seem changed. Typing in
    // the body keeps its mode and so doesn't relabel, while going from no auth to any type but
    // "noauth" does.
    const bool relabel = !shown.valid || shown.query != request.url.query || shown.headers != request.headers
                         || shown.authMarked != authMarked || shown.bodyMode != request.body.mode;
    shown = {true, request.method, request.url.query, request.url.pathVariables, request.headers, authMarked, request.body.mode};
    // The body has no copy in the snapshot, so its editor is refreshed at every request change.
    m_body->refresh();
    if (relabel)
        m_sections->relabel();
    updateUnsaved();
}

void RequestEditorView::updateSection()
{
    const auto section = m_tab->section.get();
    m_sections->setSelection(std::string(rawValue(section)));
    // The position in allRequestSections is the page's index in the stack, so a new section needs
    // its page added at the same place in buildEditor.
    const auto index = std::find(allRequestSections.begin(), allRequestSections.end(), section) - allRequestSections.begin();
    m_content->setCurrentIndex(static_cast<int>(index));
}

void RequestEditorView::updateSendButton()
{
    const bool sending = m_tab->state->isSending();
    m_send->setText(sending ? QCoreApplication::translate("RequestEditorView", "Cancel") : QCoreApplication::translate("RequestEditorView", "Send"));
    m_send->setIcon(tinted(Icons::icon(sending ? "xmark" : "paperplane.fill"),
                           themeColor(KelvorDesign::KelvorTheme::onAccent, palette())));
}

} // namespace KelvorTrevix::ui
