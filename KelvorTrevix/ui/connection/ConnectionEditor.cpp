/*
 * Builds the editor of one connection: a name header, an address bar and a section bar with its
 * content above a splitter handle, and a log or response pane below it. Edits go from widget
 * callbacks into the ConnectionTab, and come back as change signals whose handlers run the refresh
 * methods. The tab is held weakly, so callbacks that need it lock it first and do nothing once it
 * is gone. Section content is built when chosen and deleted when another section replaces it, so
 * state that must last belongs in the tab. The header, address bar and section bar must exist
 * before the first refresh, because the refresh methods write straight into the stored widgets.
 */
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/connection/ConnectionEditorTexts.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/shared/AuthChoice.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/ui/connection/ConnectionComposer.h>
#include <KelvorTrevix/ui/connection/ConnectionEditor.h>
#include <KelvorTrevix/ui/connection/ConnectionSettingsView.h>
#include <KelvorTrevix/ui/connection/ProtocolPanes.h>
#include <KelvorTrevix/ui/foundation/ConnectionPaneSlots.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/MarkedField.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/PageShortcuts.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/shared/SeparatorLine.h>
#include <KelvorTrevix/ui/shared/AuthEditor.h>
#include <KelvorTrevix/ui/shared/ConnectionLabels.h>
#include <KelvorTrevix/ui/shared/ConnectionStatusView.h>
#include <KelvorTrevix/ui/shared/FieldBox.h>
#include <KelvorTrevix/ui/shared/KeyValueEditor.h>
#include <KelvorTrevix/ui/shared/SectionTabBar.h>
#include <KelvorTrevix/ui/shared/ShellStyle.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/shared/VariableTextField.h>

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

using TrevixKit::ConnectionKind;

namespace {

// The 6-pixel accent dot of unsaved changes.
class UnsavedDot : public QWidget {
public:
    explicit UnsavedDot(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("connection.unsaved"));
        // Two pixels wider than the painted circle, which starts at 1,1, so its antialiased edge
        // is not clipped.
        setFixedSize(8, 8);
        setToolTip(QCoreApplication::translate("ConnectionEditor", "Unsaved changes"));
        setAccessibleName(QCoreApplication::translate("ConnectionEditor", "Unsaved changes"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The colour is looked up at each paint, so the dot follows a palette change without being
        // told.
        painter.setBrush(shadeColor(KelvorDesign::Shade::accent, palette()));
        painter.drawEllipse(QRectF(1, 1, 6, 6));
    }
};

// A breadcrumb cut at its head, so the item's own folder stays readable.
class HeadElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // The whole text is stored before elide() runs, since both the cut and the size hint are
    // worked out from m_full. The accessible name gets the uncut text, and updateGeometry() makes
    // the layout ask for the new width.
    void setFullText(const QString& full)
    {
        m_full = full;
        setToolTip({});
        setAccessibleName(full);
        elide();
        updateGeometry();
    }
    const QString& fullText() const { return m_full; }
    // Measured on the whole text, not on the one shown: a label that asked only for its cut width
    // would never grow back when room returns.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(m_full) + 2, QLabel::sizeHint().height()}; }
    // A zero minimum width lets the row squeeze the breadcrumb to nothing before it squeezes wider
    // parts.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    // Each cut starts from m_full, so widening the label brings back what an earlier cut removed.
    // The shown text does not feed into the width hint, so a cut does not change the width asked
    // for.
    void elide() { setText(fontMetrics().elidedText(m_full, Qt::ElideLeft, width())); }
    QString m_full;
};

// A name field as wide as its text.
class FittingLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // The hint follows the text, so whoever changes the text must also call updateGeometry(). A
    // text 100 pixels wide asks for 116, and one 500 pixels wide is held at 420.
    QSize sizeHint() const override
    {
        // An empty field is sized for its placeholder, which would otherwise be cut off.
        const QString shown = text().isEmpty() ? placeholderText() : text();
        return {std::min(fontMetrics().horizontalAdvance(shown) + 16, 420), QLineEdit::sizeHint().height()};
    }
};

// The note under a section's content: caption font, secondary, wrapped over as many lines as
// it needs; none for a section without one.
void addSectionNote(QVBoxLayout* column, QWidget* holder, ConnectionSection section, TrevixKit::ConnectionKind kind)
{
    const auto text = connectionSectionNote(section, kind);
    if (!text)
        return;
    auto* note = plainLabel(qString(*text), holder);
    note->setObjectName(QStringLiteral("connection.note"));
    note->setWordWrap(true);
    note->setFont(captionFont());
    setSecondary(note);
    column->addWidget(note);
}

// The KeyValueEditor's rows of a connection, written through the tab, and the section's note.
QWidget* keyValueSection(std::weak_ptr<ConnectionTab> weak, QWidget* parent, ConnectionSection section,
                         std::function<std::vector<TrevixKit::KeyValue>(const TrevixKit::Connection&)> read,
                         std::function<void(TrevixKit::Connection&, std::vector<TrevixKit::KeyValue>)> write)
{
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto* editor = new KeyValueEditor({QCoreApplication::translate("ConnectionEditor", "Key"), QCoreApplication::translate("ConnectionEditor", "Value"), false, false, true, false},
                                      [weak, read] {
                                          const auto tab = weak.lock();
                                          // Rows are read from the tab at each call and not kept
                                          // here; with the tab gone the list is empty.
                                          return tab ? read(*tab->connection()) : std::vector<TrevixKit::KeyValue> {};
                                      },
                                      [weak, write](std::vector<TrevixKit::KeyValue> rows) {
                                          if (const auto tab = weak.lock())
                                              tab->editConnection([&](TrevixKit::Connection& connection) { write(connection, std::move(rows)); });
                                      },
                                      holder);
    column->addWidget(editor);
    if (const auto tab = weak.lock())
        addSectionNote(column, holder, section, tab->connection()->kind());
    column->addStretch(1);
    // The rows can also change by other hands than this editor's, so they are read again after
    // each change of the connection.
    if (const auto tab = weak.lock())
        observe(editor, tab->connectionChanged(), [editor] { editor->refresh(); });
    return holder;
}

// The scroll area takes ownership of the content. The parent may be null, as makeSection() passes
// it, because showSection() gives the result a parent.
QWidget* scrolled(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content is stretched to the viewport's width; otherwise it would stay at its own size
    // hint.
    scroll->setWidgetResizable(true);
    // The selectors stop at the viewport's direct child, so fields deeper in the content keep
    // their own background.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #qt_scrollarea_viewport, #qt_scrollarea_viewport > QWidget { background: transparent; }"));
    scroll->setWidget(content);
    return scroll;
}

// These two heights are used together: each pane keeps to its own, and
// ConnectionEditor::minimumSizeHint() adds them up, so a change here also moves the least height
// of the whole editor.
constexpr int upperPaneLeast = 240;
constexpr int lowerPaneLeast = 160;

// The splitter's upper pane: never under 240 px, and never under what its rows need, so a
// pane that needs more (the MQTT 5 properties beside the payload) takes it from the log below.
class UpperPane : public QWidget {
public:
    using QWidget::QWidget;
    QSize minimumSizeHint() const override
    {
        const QSize rows = QWidget::minimumSizeHint();
        // Rows needing 180 pixels still get 240; rows needing 300 get 300.
        return {rows.width(), std::max(upperPaneLeast, rows.height())};
    }
};

} // namespace

// The tab must not be null, since its connection is read before any check. The order is widgets,
// then observers, then the first refreshes, which fill the widgets with the tab's present values.
ConnectionEditor::ConnectionEditor(ViewContext& context, std::shared_ptr<ConnectionTab> tab, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_tab(tab)
{
    setObjectName(QStringLiteral("connection.editor"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The pane may get narrower than its rows would like: the editor then gives way (narrow
    // kind label, the status line first) rather than forcing the window wider.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    m_split = new QSplitter(Qt::Vertical, this);
    // Dragging the handle stops at a pane's minimum height instead of hiding the pane.
    m_split->setChildrenCollapsible(false);
    outer->addWidget(m_split);

    auto* top = new UpperPane(m_split);
    auto* column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (Slots::hasConnectionPane(tab->connection()->kind(), ConnectionPaneSlots::gitStrip))
        column->addWidget(Slots::connectionPane(context, tab->connection()->kind(), ConnectionPaneSlots::gitStrip, tab, top));
    column->addWidget(makeHeader());
    column->addWidget(makeAddressBar());

    std::vector<std::string> names;
    // The kind is read once and fixes which sections the bar offers; later changes only relabel
    // them.
    const auto kind = tab->connection()->kind();
    for (auto section : sections(kind))
        names.emplace_back(rawValue(section));
    std::weak_ptr<ConnectionTab> weak = tab;
    // The bar knows sections by their raw names, and this callback turns a name back into a
    // section each time a label is made. Once the tab is gone the title still appears, without
    // badge or mark.
    m_sections = new SectionTabBar("connection.section", names, [weak, kind](const std::string& name) {
        SectionTabBar::Label label;
        const auto section = connectionSectionFrom(name).value_or(ConnectionSection::message);
        label.title = qString(connectionSectionTitle(section, kind));
        if (const auto tab = weak.lock()) {
            if (auto badge = connectionSectionBadge(section, *tab->connection()))
                label.badge = qString(*badge);
            label.marked = connectionSectionMarked(section, *tab->connection(), *tab->events);
        }
        return label;
    });
    m_sections->setObjectName(QStringLiteral("connection.section"));
    // In a narrow editor the bar scrolls sideways under the pane's edge (the wheel, or the
    // keyboard's focus, brings a section into view) rather than holding the editor wide.
    auto* sectionScroll = new QScrollArea(top);
    sectionScroll->setObjectName(QStringLiteral("connection.sectionScroll"));
    sectionScroll->setFrameShape(QFrame::NoFrame);
    sectionScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sectionScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sectionScroll->setWidgetResizable(true);
    sectionScroll->setStyleSheet(QStringLiteral("QScrollArea, #qt_scrollarea_viewport, #qt_scrollarea_viewport > QWidget { background: transparent; }"));
    // Made without a parent, because setWidget() below hands it to the scroll area.
    auto* sectionHolder = new QWidget;
    auto* sectionRow = new QHBoxLayout(sectionHolder);
    sectionRow->setContentsMargins(16, 0, 16, 0);
    sectionRow->addWidget(m_sections);
    sectionRow->addStretch(1);
    sectionScroll->setWidget(sectionHolder);
    // Read after m_sections is in the row, since the height comes from the holder's hint. Vertical
    // scrolling is off, so a height taken too early would cut the buttons.
    sectionScroll->setFixedHeight(sectionHolder->sizeHint().height());
    // With the horizontal hint ignored, the width of all the section buttons does not count
    // towards the width the column asks for.
    sectionScroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(sectionScroll);
    connect(m_sections, &SectionTabBar::selected, sectionScroll, [this, sectionScroll](const QString& name) {
        // Scrolls until the chosen button is visible with 16 pixels to spare at its side, the same
        // as the row's margin.
        if (auto* button = m_sections->button(name.toStdString()))
            sectionScroll->ensureWidgetVisible(button, 16, 0);
    });
    connect(m_sections, &SectionTabBar::selected, this, [this](const QString& name) {
        // A click only stores the section in the tab. The content changes in showSection(),
        // through the observer of tab->section below, so a section set from elsewhere takes the
        // same path.
        if (auto tab = m_tab.lock())
            if (auto section = connectionSectionFrom(name.toStdString()))
                tab->section.set(*section);
    });
    auto* divider = new QFrame(top);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    // HexArgb keeps the separator's transparency, which the plain colour name would drop.
    divider->setStyleSheet(QStringLiteral("color: %1; background: %1;").arg(separatorColor(palette()).name(QColor::HexArgb)));
    column->addWidget(divider);
    // Empty until showSection() runs at the end of the constructor; its stretch of 1 gives the
    // section content the height the bars leave over.
    m_contentHolder = new QVBoxLayout;
    m_contentHolder->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_contentHolder, 1);
    m_split->addWidget(top);
    // Comes after the upper pane is in the splitter, as it inserts at index 1, and before the
    // stretch factors and sizes, which apply to panes already there.
    showBottom();
    m_split->setStretchFactor(0, 1);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({360, 240});

    // The window's menu commands, kept working while focus is anywhere in the editor.
    auto* saveKey = new QShortcut(QKeySequence::Save, this, [this] { save(); });
    // Limited to this editor and its children: with the default window-wide context, two editors
    // visible in one window would make the key ambiguous, and neither would act.
    saveKey->setContext(Qt::WidgetWithChildrenShortcut);
    auto* goKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this, [this] {
        if (auto tab = m_tab.lock())
            m_context.model.connectOrSend(tab);
    });
    goKey->setContext(Qt::WidgetWithChildrenShortcut);
    // The keypad's Enter is a different key to Qt than Return. It raises the first shortcut's
    // signal, so both keys run one handler.
    auto* goEnter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this, [goKey] { Q_EMIT goKey->activated(); });
    goEnter->setContext(Qt::WidgetWithChildrenShortcut);
    auto* stopKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period), this, [this] {
        if (auto tab = m_tab.lock())
            tab->session()->disconnect();
    });
    stopKey->setContext(Qt::WidgetWithChildrenShortcut);
    yieldShortcutsToWindowActions(this);

    observe(this, tab->connectionChanged(), [this] {
        // A key in the message changes the connection: of the header only the unsaved mark
        // follows it (the breadcrumb copies the item's path), and the button only when its
        // action changes (it sets a style sheet). Nothing else here shows the message's text.
        refreshUnsaved();
        // A key in the composer leaves otherWrites() as it was, so the handler stops here after
        // the unsaved mark. If the count last seen is 7, such a key keeps it at 7 and nothing more
        // is redrawn; any other write makes it 8 and the rest is refreshed.
        auto tab = m_tab.lock();
        if (!tab || tab->otherWrites() == m_seenOtherWrites)
            return;
        m_seenOtherWrites = tab->otherWrites();
        refreshAddress();
        const auto action = connectionAction(tab->connection()->kind(), tab->session()->state(), tab->session()->isActive(), tab->callKind());
        if (static_cast<int>(action) != m_shownAction)
            refreshAction();
        // An edit can change the call kind, which decides between log and response; showBottom()
        // returns at once when the choice stays the same.
        showBottom();
        m_sections->relabel();
    });
    // The marks on the section buttons are worked out from the tab's events as well as from the
    // connection.
    observe(this, tab->events.changed, [this] { m_sections->relabel(); });
    observe(this, tab->name().changed, [this] { refreshHeader(); });
    observe(this, tab->saved.changed, [this] { refreshHeader(); });
    observe(this, tab->itemID().changed, [this] { refreshHeader(); });
    observe(this, tab->collectionID().changed, [this] { refreshHeader(); });
    observe(this, tab->section.changed, [this] { showSection(); });
    observe(this, tab->session()->stateChanged, [this] { refreshAction(); });
    observe(this, tab->isLoadingDefinition.changed, [this] { refreshAction(); });
    // Both calls read callKind(), which a new definition can change.
    observe(this, tab->definition.changed, [this] {
        refreshAction();
        showBottom();
    });
    observe(this, tab->session()->callChanged, [this] {
        refreshAction();
        showBottom();
    });
    observe(this, context.model.activeEnvironmentIDChanged(), [this] { refreshAddress(); });
    // Takes the present count as the starting point, so writes made before the editor was built do
    // not count as new.
    m_seenOtherWrites = tab->otherWrites();
    refreshHeader();
    refreshAddress();
    refreshAction();
    // Runs last because it also sets the tab order, which needs the name, save, code, address and
    // action widgets and the section buttons.
    showSection();
}

QWidget* ConnectionEditor::makeHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 10);
    row->setSpacing(6);
    auto* crumb = new HeadElidedLabel(header);
    // Folder names are shown letter for letter; with Qt's automatic detection a name containing
    // tags could be drawn as rich text.
    crumb->setTextFormat(Qt::PlainText);
    crumb->setObjectName(QStringLiteral("connection.breadcrumb"));
    crumb->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setSecondary(crumb);
    m_breadcrumb = crumb;
    row->addWidget(crumb, 0);
    m_name = new FittingLineEdit(header);
    m_name->setObjectName(QStringLiteral("connection.name"));
    m_name->setPlaceholderText(QCoreApplication::translate("ConnectionEditor", "Connection name"));
    m_name->setAccessibleName(QCoreApplication::translate("ConnectionEditor", "Connection name"));
    m_name->setFrame(false);
    m_name->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_name->setFont(headlineFont());
    m_name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Invisible and bidi characters of a name from outside show as marks; those the user
    // leaves alone are kept.
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        // textEdited comes only from the user's typing, not from setText(), so a name shown by
        // refreshHeader() is not written back to the tab.
        if (auto tab = m_tab.lock())
            tab->name().set(markedEdit(m_name, tab->name().get()));
        // The field's width hint depends on its text, so the layout has to ask again after each
        // key.
        m_name->updateGeometry();
    });
    copyExactText(m_name, [this] {
        const auto tab = m_tab.lock();
        // Hands over the name stored in the tab, which can differ from the field's text where
        // characters are shown as marks.
        return tab ? tab->name().get() : std::string();
    });
    row->addWidget(m_name, 0);
    m_unsaved = new UnsavedDot(header);
    row->addWidget(m_unsaved);
    // The stretch keeps the dot next to the name and pushes the buttons to the right edge.
    row->addStretch(1);
    m_save = new QPushButton(Icons::icon("square.and.arrow.down"), QCoreApplication::translate("ConnectionEditor", "Save"), header);
    m_save->setObjectName(QStringLiteral("connection.save"));
    m_save->setToolTip(QCoreApplication::translate("ConnectionEditor", "Save the connection (Ctrl+S)"));
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    row->addWidget(m_save);
    m_code = new QToolButton(header);
    m_code->setObjectName(QStringLiteral("connection.code"));
    m_code->setIcon(Icons::icon("chevron.left.forwardslash.chevron.right"));
    m_code->setToolTip(QCoreApplication::translate("ConnectionEditor", "Show the code for this connection"));
    m_code->setAccessibleName(QCoreApplication::translate("ConnectionEditor", "Show the code for this connection"));
    m_code->setCheckable(true);
    m_code->setFocusPolicy(Qt::StrongFocus);
    // Qt has already flipped the button's own check by the time this runs. The model's value is
    // what gets inverted, and the observer below sets the check from it, so several editors can
    // show the same state.
    connect(m_code, &QToolButton::clicked, this, [this] { m_context.model.showsCode.set(!*m_context.model.showsCode); });
    observe(m_code, m_context.model.showsCode.changed, [this] { m_code->setChecked(*m_context.model.showsCode); });
    // The observer reports later changes only, so the present value is set here.
    m_code->setChecked(*m_context.model.showsCode);
    row->addWidget(m_code);
    return header;
}

QWidget* ConnectionEditor::makeAddressBar()
{
    // Called from the constructor, whose own shared pointer keeps the tab alive, so the lock
    // cannot fail and is not checked.
    auto tab = m_tab.lock();
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 4);
    row->setSpacing(10);

    // Made without a parent; it is passed to the FieldBox below, which frames the kind label and
    // the address as one field.
    auto* inner = new QWidget;
    auto* box = new QHBoxLayout(inner);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    m_kind = plainLabel({}, inner);
    m_kind->setObjectName(QStringLiteral("connection.kind"));
    QFont kindFont = systemFont(13, QFont::DemiBold, true);
    m_kind->setFont(kindFont);
    m_kind->setContentsMargins(10, 0, 10, 0);
    m_kind->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    box->addWidget(m_kind);
    auto* divider = new QFrame(inner);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedSize(1, 20);
    divider->setStyleSheet(QStringLiteral("color: %1; background: %1;").arg(separatorColor(palette()).name(QColor::HexArgb)));
    box->addWidget(divider);
    m_address = new VariableTextField(inner);
    m_address->setIdentifier(QStringLiteral("connection.url"));
    m_address->setAccessibleName(QCoreApplication::translate("ConnectionEditor", "Address"));
    m_address->setPlaceholderText(qString(addressPlaceholder(tab->connection()->kind())));
    std::weak_ptr<ConnectionTab> weak = tab;
    m_address->followVariables(m_context.model, [weak]() -> std::optional<std::string> {
        const auto tab = weak.lock();
        // The collection is looked up at each call, because the tab's collection can change while
        // the editor is open.
        return tab ? *tab->collectionID() : std::nullopt;
    });
    m_address->onTextChanged = [weak](const std::string& value) {
        if (const auto tab = weak.lock())
            if (tab->connection()->url.raw != value)
                tab->editConnection([&](TrevixKit::Connection& connection) { connection.url.setRaw(value); });
    };
    m_address->onSubmit = [this] {
        auto tab = m_tab.lock();
        // Return in the address only ever starts a connection. While the session is active it does
        // nothing, unlike the button, which would stop it.
        if (tab && !tab->session()->isActive())
            m_context.model.connect(tab);
    };
    auto* addressHolder = new QWidget(inner);
    auto* addressRow = new QHBoxLayout(addressHolder);
    addressRow->setContentsMargins(8, 0, 8, 0);
    addressRow->addWidget(m_address);
    box->addWidget(addressHolder, 1);
    auto* field = new FieldBox(inner, bar);
    field->setFixedHeight(34);
    field->setObjectName(QStringLiteral("connection.addressBox"));
    row->addWidget(field, 1);

    m_status = new ConnectionStatusView(tab, bar);
    m_status->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(m_status, 0);

    m_action = new QPushButton(bar);
    m_action->setObjectName(QStringLiteral("connection.connect"));
    m_action->setMinimumWidth(96);
    m_action->setMinimumHeight(32);
    m_action->setAutoDefault(false);
    connect(m_action, &QPushButton::clicked, this, [this] { connectOrStop(); });
    row->addWidget(m_action);
    return bar;
}

void ConnectionEditor::connectOrStop()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    // Worked out again at the click by the same function that gives the button its title, so the
    // click follows the session's present state even if the title has not caught up.
    const auto action = connectionAction(tab->connection()->kind(), tab->session()->state(), tab->session()->isActive(), tab->callKind());
    if (startsConnection(action))
        m_context.model.connect(tab);
    else
        tab->session()->disconnect();
}

void ConnectionEditor::save()
{
    if (auto tab = m_tab.lock())
        m_context.model.saveTab(tab);
}

void ConnectionEditor::refreshHeader()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    const auto names = m_context.model.breadcrumb(*tab);
    QString crumb;
    for (const auto& name : names)
        crumb += nameText(name) + QStringLiteral(" / ");
    if (!crumb.isEmpty())
        crumb.chop(1);   // "Demo / Chat /"
    // The cast relies on makeHeader() having put a HeadElidedLabel into m_breadcrumb; no other
    // type may be stored there.
    static_cast<HeadElidedLabel*>(m_breadcrumb)->setFullText(crumb);
    m_breadcrumb->setVisible(!crumb.isEmpty());
    // Typing a name comes back here through name().changed. The text is then already equal and is
    // left alone, since setting it again would throw the cursor to the end.
    if (m_name->text() != qString(visibleText(*tab->name()))) {
        showMarked(m_name, *tab->name());
        m_name->updateGeometry();
    }
    refreshUnsaved();
}

void ConnectionEditor::refreshUnsaved()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    const bool dirty = tab->isDirty();
    m_unsaved->setVisible(dirty);
    // A connection without an item ID has never been saved, so Save stays available even when
    // nothing was changed.
    m_save->setEnabled(dirty || !tab->itemID()->has_value());
}

// Serves three occasions: an edit of the connection, a change of environment, and the switch
// between narrow and wide, which picks the kind label and the least width.
void ConnectionEditor::refreshAddress()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    const auto kind = tab->connection()->kind();
    m_kind->setText(qString(connectionKindLabel(kind, m_narrow)));
    m_kind->setToolTip(qString(std::string(TrevixKit::Connection::title(kind))));
    // Starts from the label's own palette and replaces the text colour alone.
    QPalette palette = m_kind->palette();
    palette.setColor(QPalette::WindowText, shadeColor(connectionKindColour(kind), this->palette()));
    m_kind->setPalette(palette);
    // Compared first, so an edit made in the field itself does not have its text set again under
    // the cursor.
    if (m_address->text() != tab->connection()->url.raw)
        m_address->setText(tab->connection()->url.raw);
    // In a narrow editor the address keeps at least 90 pixels while the status line gives way; a
    // wide one needs no floor.
    m_address->setMinimumWidth(m_narrow ? 90 : 0);
}

void ConnectionEditor::refreshAction()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    const auto action = connectionAction(tab->connection()->kind(), tab->session()->state(), tab->session()->isActive(), tab->callKind());
    // Remembered so that the connectionChanged handler can tell whether the button needs
    // restyling.
    m_shownAction = static_cast<int>(action);
    struct Look {
        // Title and tooltip are only marked for translation in the table and are translated when
        // set on the button. The context name has to be the same in both places or the lookup
        // finds nothing.
        const char* title;
        const char* symbol;
        const char* tooltip;
    };
    Look look {};
    // There is no default case: an action added to the enum needs its own line here, because look
    // otherwise keeps null pointers.
    switch (action) {
    case ConnectionAction::connect: look = {QT_TRANSLATE_NOOP("ConnectionEditor", "Connect"), "cable.connector", QT_TRANSLATE_NOOP("ConnectionEditor", "Connect (Ctrl+Return)")}; break;
    case ConnectionAction::connectAgain: look = {QT_TRANSLATE_NOOP("ConnectionEditor", "Connect Again"), "cable.connector", QT_TRANSLATE_NOOP("ConnectionEditor", "Connect (Ctrl+Return)")}; break;
    case ConnectionAction::cancel: look = {QT_TRANSLATE_NOOP("ConnectionEditor", "Cancel"), "xmark", QT_TRANSLATE_NOOP("ConnectionEditor", "Stop (Ctrl+.)")}; break;
    case ConnectionAction::stopTrying: look = {QT_TRANSLATE_NOOP("ConnectionEditor", "Stop Trying"), "xmark", QT_TRANSLATE_NOOP("ConnectionEditor", "Stop (Ctrl+.)")}; break;
    case ConnectionAction::disconnect: look = {QT_TRANSLATE_NOOP("ConnectionEditor", "Disconnect"), "cable.connector.slash", QT_TRANSLATE_NOOP("ConnectionEditor", "Disconnect (Ctrl+.)")}; break;
    case ConnectionAction::invoke: look = {QT_TRANSLATE_NOOP("ConnectionEditor", "Invoke"), "play.fill", QT_TRANSLATE_NOOP("ConnectionEditor", "Invoke (Ctrl+Return)")}; break;
    case ConnectionAction::start: look = {QT_TRANSLATE_NOOP("ConnectionEditor", "Start"), "play.fill", QT_TRANSLATE_NOOP("ConnectionEditor", "Start (Ctrl+Return)")}; break;
    case ConnectionAction::cancelCall: look = {QT_TRANSLATE_NOOP("ConnectionEditor", "Cancel"), "stop.fill", QT_TRANSLATE_NOOP("ConnectionEditor", "Cancel the call (Ctrl+.)")}; break;
    case ConnectionAction::cancelStream: look = {QT_TRANSLATE_NOOP("ConnectionEditor", "Cancel Call"), "stop.fill", QT_TRANSLATE_NOOP("ConnectionEditor", "Cancel the call (Ctrl+.)")}; break;
    }
    m_action->setText(QCoreApplication::translate("ConnectionEditor", look.title));
    m_action->setIcon(Icons::icon(look.symbol));
    m_action->setToolTip(QCoreApplication::translate("ConnectionEditor", look.tooltip));
    const bool prominent = startsConnection(action);
    m_action->setDefault(false);
    // One button serves both looks, so the plain style must be put back explicitly when the action
    // turns from starting to stopping.
    if (prominent)
        setProtocolProminent(m_action);
    else
        makePlain(m_action);
    // A gRPC connection cannot be started while its definition is loading. An action that stops
    // something stays enabled even then.
    m_action->setEnabled(!(prominent && tab->connection()->kind() == ConnectionKind::grpc && *tab->isLoadingDefinition));
}

QWidget* ConnectionEditor::makeParams()
{
    // The rows are the URL's own query and go back through setQuery(), while makeHeaders() assigns
    // its list directly.
    return keyValueSection(
        m_tab, nullptr, ConnectionSection::params,
        [](const TrevixKit::Connection& connection) { return connection.url.query; },
        [](TrevixKit::Connection& connection, std::vector<TrevixKit::KeyValue> rows) { connection.url.setQuery(std::move(rows)); });
}

QWidget* ConnectionEditor::makeHeaders()
{
    return keyValueSection(
        m_tab, nullptr, ConnectionSection::headers,
        [](const TrevixKit::Connection& connection) { return connection.headers; },
        [](TrevixKit::Connection& connection, std::vector<TrevixKit::KeyValue> rows) { connection.headers = std::move(rows); });
}

QWidget* ConnectionEditor::makeAuth()
{
    auto tab = m_tab.lock();
    const auto kind = tab->connection()->kind();
    // MQTT brings its own pane for this section, so neither the AuthEditor nor the note below is
    // built for it.
    if (kind == ConnectionKind::mqtt)
        return Slots::connectionPane(m_context, kind, ConnectionPaneSlots::auth, tab, nullptr);
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    std::weak_ptr<ConnectionTab> weak = tab;
    auto* editor = new AuthEditor(
        [weak]() -> std::optional<TrevixKit::Auth> {
            const auto tab = weak.lock();
            return tab ? tab->connection()->auth : std::nullopt;
        },
        [weak](std::optional<TrevixKit::Auth> auth) {
            if (const auto tab = weak.lock())
                tab->editConnection([&](TrevixKit::Connection& connection) { connection.auth = std::move(auth); });
        },
        true, holder);
    auto& model = m_context.model;
    // Runs once now and again after each change of the connection. The model is captured by
    // reference and must therefore outlive the editor widget.
    const auto update = [editor, weak, &model] {
        const auto tab = weak.lock();
        if (!tab)
            return;
        // Inherited auth matters only while the connection has none of its own. It is looked up by
        // collection and item, so a connection lacking either ID gets the inherited value cleared
        // instead.
        if (!tab->connection()->auth && *tab->collectionID() && *tab->itemID())
            editor->setInherited(AuthEditorText::inheritedAuth(model.inheritedAuth(*tab->collectionID(), *tab->itemID())));
        else if (!tab->connection()->auth)
            editor->setInherited(std::nullopt);
        // Comes after setInherited(), so the refresh already sees the new inherited value.
        editor->refresh();
    };
    update();
    observe(editor, tab->connectionChanged(), update);
    column->addWidget(editor);
    addSectionNote(column, holder, ConnectionSection::auth, kind);
    if (kind == ConnectionKind::socketio) {
        auto* divider = new SeparatorLine(Qt::Horizontal, holder);
        divider->setObjectName(QStringLiteral("connection.handshakeDivider"));
        column->addSpacing(4);
        column->addWidget(divider);
        column->addSpacing(4);
        column->addWidget(Slots::connectionPane(m_context, kind, ConnectionPaneSlots::handshakePayload, tab, holder));
    }
    column->addStretch(1);
    return holder;
}

// Returns a new widget at each call and keeps none; the caller takes it over. The list-like
// sections are wrapped in a scroll area here, while the composer and the slot panes are returned
// as they are.
QWidget* ConnectionEditor::makeSection(ConnectionSection section)
{
    auto tab = m_tab.lock();
    const auto kind = tab->connection()->kind();
    switch (section) {
    case ConnectionSection::message: return new ConnectionComposer(m_context, tab);
    case ConnectionSection::events: return Slots::connectionPane(m_context, kind, ConnectionPaneSlots::events, tab, nullptr);
    case ConnectionSection::topics: return Slots::connectionPane(m_context, kind, ConnectionPaneSlots::topics, tab, nullptr);
    case ConnectionSection::params: return scrolled(makeParams(), nullptr);
    case ConnectionSection::headers: return scrolled(makeHeaders(), nullptr);
    case ConnectionSection::auth: return scrolled(makeAuth(), nullptr);
    case ConnectionSection::will: return Slots::connectionPane(m_context, kind, ConnectionPaneSlots::will, tab, nullptr);
    case ConnectionSection::definition: return Slots::connectionPane(m_context, kind, ConnectionPaneSlots::definition, tab, nullptr);
    case ConnectionSection::scripts: return Slots::connectionPane(m_context, kind, ConnectionPaneSlots::scripts, tab, nullptr);
    case ConnectionSection::settings: return scrolled(new ConnectionSettingsView(m_context, tab), nullptr);
    }
    return Slots::missing(QCoreApplication::translate("ConnectionEditor", "This section"), nullptr);
}

void ConnectionEditor::showSection()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    auto section = *tab->section;
    const auto offered = sections(tab->connection()->kind());
    // The tab can hold a section this kind does not offer. The first offered one is then shown,
    // and the tab's own value is left untouched.
    if (std::find(offered.begin(), offered.end(), section) == offered.end())
        section = offered.front();
    m_sections->setSelection(std::string(rawValue(section)));
    // The same section again keeps its widget, with its cursor and scroll position. The test of
    // m_content lets the first call through, when nothing has been built yet.
    if (m_shownSection == section && m_content)
        return;
    // Asked before the old content is replaced, so that keyboard focus can move on to the new
    // content and is not lost.
    const bool hadFocus = m_content && m_content->isAncestorOf(focusWidget());
    // Deleted later rather than at once, because the change of section may have been set off by a
    // widget inside the old content that is still handling its event.
    if (m_content)
        m_content->deleteLater();
    m_content = makeSection(section);
    // Most sections arrive without a parent, and from here on the editor owns the content.
    m_content->setParent(this);
    m_contentHolder->addWidget(m_content);
    m_shownSection = section;
    if (hadFocus)
        m_content->setFocus();
    // Tab order as the eye reads: header, address bar, sections, then the section's content.
    setTabOrder(m_name, m_save);
    setTabOrder(m_save, m_code);
    setTabOrder(m_code, m_address);
    setTabOrder(m_address, m_action);
    if (auto* first = m_sections->button(m_sections->items().front()))
        setTabOrder(m_action, first);
}

void ConnectionEditor::showBottom()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    const auto kind = tab->connection()->kind();
    // Only a unary gRPC call has the response pane; a streaming gRPC call and every other kind get
    // the log.
    const bool response = kind == ConnectionKind::grpc && tab->callKind() == TrevixKit::GRPCCallKind::unary;
    // Several observers call this after changes that often do not matter here, so a pane of the
    // right sort is kept with all it shows.
    if (m_bottom && response == m_bottomIsResponse)
        return;
    if (m_bottom)
        m_bottom->deleteLater();
    m_bottomIsResponse = response;
    m_bottom = Slots::connectionPane(m_context, kind, response ? ConnectionPaneSlots::response : ConnectionPaneSlots::log, tab, m_split);
    m_bottom->setMinimumHeight(lowerPaneLeast);
    // The old pane stays in the splitter until its delayed deletion, so index 1 puts the new one
    // directly under the upper pane and pushes the old one down.
    m_split->insertWidget(1, m_bottom);
}

QSize ConnectionEditor::minimumSizeHint() const
{
    const QSize rows = QWidget::minimumSizeHint();
    // The height is capped at what the two panes need at least. With a 5-pixel handle that is 240
    // + 5 + 160 = 405, so rows asking for 520 do not force the window taller, while the width is
    // passed on as it is.
    return {rows.width(), std::min(rows.height(), upperPaneLeast + m_split->handleWidth() + lowerPaneLeast)};
}

void ConnectionEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool narrow = isNarrowEditor(width());
    // Only crossing the limit between narrow and wide does any work; other resize steps end here.
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    // Narrow: the status line gives up width first.
    m_status->setSizePolicy(narrow ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Follows the new m_narrow, which it reads for the kind label and the address's least width.
    refreshAddress();
}

} // namespace KelvorTrevix::ui
