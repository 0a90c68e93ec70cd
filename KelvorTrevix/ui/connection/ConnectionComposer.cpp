/*
 * Builds the composing half of a connection tab: the saved messages as a side list or, when
 * narrow, a menu, next to an editor made here for a WebSocket or fetched from a slot for other
 * kinds. The controls write into the tab's connection, and its change signal brings the result
 * back. A change that was only a key typed here takes the short path through followKey(); others
 * run refresh(). Write counters tell the two apart and also decide whether a key can be passed on
 * as one edit. The tab is held weakly, so work that needs it locks it first and stops when it is
 * gone.
 */
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/connection/ConnectionEditorTexts.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/ui/connection/ConnectionComposer.h>
#include <KelvorTrevix/ui/connection/ProtocolPanes.h>
#include <KelvorTrevix/ui/foundation/ConnectionPaneSlots.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/shared/BeautifyCheck.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/ConnectionLabels.h>
#include <KelvorTrevix/ui/shared/FieldBox.h>
#include <KelvorTrevix/ui/shared/FormatPicker.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

using TrevixKit::ConnectionKind;
using TrevixKit::ConnectionMessage;

namespace {

// One saved message: its name over its preview line, highlighted while it is the composed one.
class SavedRow : public QAbstractButton {
public:
    SavedRow(QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("connection.savedMessage"));
        setFocusPolicy(Qt::StrongFocus);
        setToolTip(QCoreApplication::translate("ConnectionEditor", "Put this message in the editor"));
        // With a fixed vertical policy sizeHint() is the row's exact height, so a short list
        // leaves its spare room to the stretch below the rows.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // The texts are painted by hand and not given to QAbstractButton::setText(), so the accessible
    // name and description have to be set here for a screen reader to have something to read. The
    // property "current" repeats m_current where it can be read without knowing this class, and
    // has to change with it.
    void set(QString name, QString preview, bool current)
    {
        m_name = std::move(name);
        m_preview = std::move(preview);
        m_current = current;
        setProperty("current", current);
        setAccessibleName(m_name);
        setAccessibleDescription(m_preview);
        update();
    }
    // Used by followKey(), which goes over all rows for a typed key: a row whose mark stays the
    // same returns before it asks for a repaint.
    void setCurrent(bool current)
    {
        if (current == m_current)
            return;
        m_current = current;
        setProperty("current", current);
        update();
    }
    bool isCurrent() const { return m_current; }
    const QString& title() const { return m_name; }
    const QString& preview() const { return m_preview; }

    // Gets the global position of a context menu request. Without a handler the request does
    // nothing.
    std::function<void(const QPoint&)> onMenu;

    QSize sizeHint() const override
    {
        const QFontMetrics name(font());
        const QFontMetrics preview(previewFont());
        // 4 above, the name's line, 1 between, the preview's line and 4 below: line heights of 17
        // and 14 give 40. paintEvent() uses the same insets and gap, so both have to change
        // together.
        return {120, 4 + name.height() + 1 + preview.height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_current || hasFocus()) {
            QColor fill = shadeColor(KelvorDesign::Shade::accent, palette());
            // The composed message has the stronger tint, 14 % against 7 % for a row that merely
            // has the focus. A row that is both gets the stronger tint and the outline.
            fill.setAlphaF(m_current ? 0.14 : 0.07);
            QPainterPath shape;
            // A pen 1 wide is centred on its path, so the half-pixel inset keeps the whole outline
            // inside the widget.
            shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
            painter.fillPath(shape, fill);
            if (hasFocus()) {
                painter.setPen(QPen(shadeColor(KelvorDesign::Shade::accent, palette()), 1));
                painter.drawPath(shape);
            }
        }
        const QRect inner = rect().adjusted(6, 4, -6, -4);
        const QFontMetrics nameMetrics(font());
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        // A line's height each, which an underscore or a descender can pass by a part of a
        // pixel: drawn unclipped, the chip has room.
        painter.drawText(QRect(inner.left(), inner.top(), inner.width(), nameMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, nameMetrics.elidedText(m_name, Qt::ElideRight, inner.width()));
        const QFont small = previewFont();
        const QFontMetrics previewMetrics(small);
        painter.setFont(small);
        painter.setPen(shadeColor(KelvorDesign::Shade::secondary, palette()));
        painter.drawText(QRect(inner.left(), inner.top() + nameMetrics.height() + 1, inner.width(), previewMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                         previewMetrics.elidedText(m_preview, Qt::ElideRight, inner.width()));
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (onMenu)
            onMenu(event->globalPos());
    }

private:
    // Shared by sizeHint() and paintEvent(), so the preview is measured in the font it is drawn
    // in. The style hint picks another fixed-width font where no family has the given name.
    static QFont previewFont()
    {
        QFont font = captionFont();
        font.setFamilies({QStringLiteral("monospace")});
        font.setStyleHint(QFont::Monospace);
        return font;
    }

    QString m_name;
    QString m_preview;
    bool m_current = false;
};

// The saved list's frame: the text background at 60 % with a separator-coloured border.
class SavedFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        QColor fill = textBackgroundColor(palette());
        fill.setAlphaF(0.6);
        painter.fillPath(shape, fill);
        painter.setPen(QPen(separatorColor(palette()), 1));
        painter.drawPath(shape);
    }
};

} // namespace

ConnectionComposer::ConnectionComposer(ViewContext& context, std::shared_ptr<ConnectionTab> tab, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_tab(tab)
{
    setObjectName(QStringLiteral("connection.composer"));
    setMinimumWidth(0);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->setSpacing(0);
    m_arrangement = new QBoxLayout(QBoxLayout::LeftToRight);
    m_arrangement->setSpacing(12);
    outer->addLayout(m_arrangement, 1);

    // The list and the menu are both made whatever the width, since refreshSaved() fills both and
    // setNarrow() only swaps which one is visible.
    m_savedList = makeSavedList();
    m_savedMenu = new QToolButton(this);
    m_savedMenu->setObjectName(QStringLiteral("connection.savedMenu"));
    m_savedMenu->setText(QCoreApplication::translate("ConnectionEditor", "Saved Messages"));
    m_savedMenu->setIcon(Icons::icon("tray.full"));
    m_savedMenu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_savedMenu->setPopupMode(QToolButton::InstantPopup);
    m_savedMenu->setToolTip(QCoreApplication::translate("ConnectionEditor", "Put a saved message in the editor, or save this one. A wider window shows the list, to rename and delete."));
    // Empty until the first refreshSaved(), which takes this menu from the button without testing
    // for null, so it has to be set before refresh() runs.
    m_savedMenu->setMenu(new QMenu(m_savedMenu));
    m_savedMenu->hide();

    QWidget* editor = nullptr;
    if (tab->connection()->kind() == ConnectionKind::websocket) {
        // m_text, m_format, m_size, m_send and the rest of the WebSocket controls are made in this
        // branch only. The tests for null in the other methods are what lets them run with a
        // hosted editor too.
        editor = makeWebSocketEditor();
    } else {
        m_hosted = Slots::connectionPane(context, tab->connection()->kind(), ConnectionPaneSlots::message, tab, this);
        // The hosted pane learns its form from this property. It is set for the wide start here
        // because setNarrow() returns early as long as the form doesn't change.
        m_hosted->setProperty("narrow", false);
        editor = m_hosted;
    }
    m_arrangement->addWidget(m_savedList);
    m_arrangement->addWidget(m_savedMenu, 0, Qt::AlignLeft);
    m_arrangement->addWidget(editor, 1);

    observe(this, tab->connectionChanged(), [this] {
        // When the last write was a key of this composer's and nothing but the text was written
        // since the last refresh, the view shows the model's text already.
        auto tab = m_tab.lock();
        // With writes() and m_keyWrite both 8 and otherWrites() unmoved, the key was the last word
        // and followKey() is enough. If something wrote after the key, writes() is 9 and refresh()
        // compares everything.
        if (tab && tab->connection().writes() == m_keyWrite && tab->otherWrites() == m_seenOtherWrites)
            followKey();
        else
            refresh();
    });
    // The problem and the session's state show only in the send bar, so these two skip the full
    // refresh.
    observe(this, tab->messageProblem.changed, [this] { refreshSendState(); });
    observe(this, tab->session()->stateChanged, [this] { refreshSendState(); });
    // The collection supplies the variables that count in the message's size, and its id is part
    // of the key refresh() compares, so a new collection leads to a new size.
    observe(this, tab->collectionID().changed, [this] { refresh(); });
    refresh();
}

ConnectionComposer::~ConnectionComposer()
{
    // The naming alert belongs to the main window, so it would stay open after its tab closed
    // (a tab also closes when its file is deleted on disk). It goes with the composer; its
    // connections have the composer as their context, so nothing of it reaches this object again.
    if (m_alert) {
        // deleteLater() acts only when control is back in the event loop, so hide() takes the
        // alert off the screen first.
        m_alert->hide();
        m_alert->deleteLater();
    }
}

QWidget* ConnectionComposer::makeSavedList()
{
    auto* frame = new SavedFrame(this);
    frame->setObjectName(QStringLiteral("connection.savedList"));
    frame->setFixedWidth(190);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    auto* header = plainLabel(QCoreApplication::translate("ConnectionEditor", "Saved Messages"), frame);
    QFont headerFont = captionFont();
    headerFont.setWeight(QFont::DemiBold);
    header->setFont(headerFont);
    setSecondary(header);
    column->addWidget(header);

    auto* scroll = new QScrollArea(frame);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes the scroll area and its content transparent, so that the fill painted by SavedFrame
    // shows through behind the rows.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #qt_scrollarea_viewport, #qt_scrollarea_viewport > QWidget { background: transparent; }"));
    auto* content = new QWidget;
    m_savedRows = new QVBoxLayout(content);
    m_savedRows->setContentsMargins(0, 0, 0, 0);
    m_savedRows->setSpacing(2);
    // Keeps the rows at the top. It has to stay the layout's last item, because refreshSaved()
    // inserts new rows just before the last item.
    m_savedRows->addStretch(1);
    // The content gets its layout before this call, as QScrollArea needs to size and show it, and
    // belongs to the scroll area from here on.
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    auto* save = new QPushButton(QCoreApplication::translate("ConnectionEditor", "Save Current…"), frame);
    save->setObjectName(QStringLiteral("connection.saveMessage"));
    save->setFlat(true);
    save->setFont(calloutFont());
    save->setCursor(Qt::PointingHandCursor);
    QPalette palette = save->palette();
    palette.setColor(QPalette::ButtonText, shadeColor(KelvorDesign::Shade::accent, save->palette()));
    save->setPalette(palette);
    save->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 2px 0; border: none; }"));
    connect(save, &QPushButton::clicked, this, [this] { saveCurrent(); });
    column->addWidget(save, 0, Qt::AlignLeft);
    return frame;
}

// The controls here write to the connection and don't adjust each other: whether the encoding or
// Beautify is visible is settled in refresh(), after the change has come back from the tab.
QWidget* ConnectionComposer::makeWebSocketEditor()
{
    auto* editor = new QWidget(this);
    auto* column = new QVBoxLayout(editor);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* formatBar = new QHBoxLayout;
    formatBar->setSpacing(10);
    m_format = new FormatPicker(editor);
    m_format->onFormat = [this](ConnectionMessage::Format format) {
        if (auto tab = m_tab.lock())
            tab->editConnection([&](TrevixKit::Connection& connection) { connection.message.format = format; });
    };
    formatBar->addWidget(m_format);
    m_encoding = new QComboBox(editor);
    m_encoding->setObjectName(QStringLiteral("connection.encoding"));
    m_encoding->setAccessibleName(QCoreApplication::translate("ConnectionEditor", "Encoding"));
    m_encoding->addItem(QCoreApplication::translate("ConnectionEditor", "Hexadecimal"));
    m_encoding->addItem(QCoreApplication::translate("ConnectionEditor", "Base64"));
    // activated is emitted for a choice by the user only, so the setCurrentIndex() in refresh()
    // doesn't write back to the connection.
    connect(m_encoding, &QComboBox::activated, this, [this](int index) {
        if (auto tab = m_tab.lock())
            tab->editConnection([&](TrevixKit::Connection& connection) {
                // Follows the order in which the items were added: 0 is hexadecimal, 1 is Base64.
                // refresh() maps the encoding back to the same numbers.
                connection.message.encoding = index == 1 ? ConnectionMessage::Encoding::base64 : ConnectionMessage::Encoding::hex;
            });
    });
    formatBar->addWidget(m_encoding);
    formatBar->addStretch(1);
    m_beautify = new QPushButton(QCoreApplication::translate("ConnectionEditor", "Beautify"), editor);
    m_beautify->setObjectName(QStringLiteral("connection.beautify"));
    m_beautify->setToolTip(QCoreApplication::translate("ConnectionEditor", "Indent the JSON"));
    m_beautify->setEnabled(false);
    connect(m_beautify, &QPushButton::clicked, this, [this] {
        auto tab = m_tab.lock();
        if (!tab)
            return;
        // Without a result the text stays as it is. With one, only the connection is written here;
        // refresh() finds that the view's text differs and replaces it.
        if (auto result = beautified(tab->connection()->message.text))
            tab->editConnection([&](TrevixKit::Connection& connection) { connection.message.text = *result; });
    });
    formatBar->addWidget(m_beautify);
    column->addLayout(formatBar);

    m_text = new CodeTextView;
    m_text->setIdentifier(QStringLiteral("connection.message"));
    m_text->setEditable(true);
    m_text->setWraps(true);
    m_text->onEdited = [this] {
        auto tab = m_tab.lock();
        if (!tab)
            return;
        // Counted before: a write made by the change's callbacks must not pass for the key's.
        const auto keyWrite = tab->connection().writes() + 1;
        const auto& edit = m_text->lastEdit();
        // An edit describes a change to the text the view last shared with the model, so it may be
        // passed alone only if no write came since. Otherwise, or when there is no edit, the whole
        // text is set.
        const bool inStep = edit && m_textInStep == tab->connection().writes();
        const auto whole = [this] { return std::string_view(m_text->text()); };
        // On false, no typed key is recorded, and the view counts as in step with the model's
        // present write.
        if (!(inStep ? tab->editMessageText(*edit, m_text->textSize(), whole) : tab->setMessageText(whole()))) {
            m_textInStep = tab->connection().writes();
            return;
        }
        // After a key the view and the model hold the same text, so refresh() can't see the change
        // by comparing them. This flag tells it.
        m_typed = true;
        m_keyWrite = keyWrite;
        // Suppose writes() was 7, so keyWrite is 8. If nothing else wrote, the next key finds 8 on
        // both sides and goes as an edit. If a callback of this change wrote too, writes() is 9
        // and the next key passes the whole text. Reading writes() here instead would hide that
        // second write.
        m_textInStep = keyWrite;
        if (tab->connection()->message.format == ConnectionMessage::Format::json)
            m_check->check();   // with the key, so a test waits for the pause from now
    };
    // The text is fetched through a function, not captured, so a check sees the message as it is
    // when it reads it. A tab that is gone gives an empty text.
    m_check = new BeautifyCheck(
        [this] {
            auto tab = m_tab.lock();
            return tab ? tab->connection()->message.text : std::string();
        },
        [this](bool can) { m_beautify->setEnabled(can); }, this);
    // The size line reads the whole message (with its variables put in): once typing pauses.
    m_sizeTimer = new QTimer(this);
    // start() on a running timer begins the wait anew, so a quick run of keys leads to one
    // updateSize(), after the last of them.
    m_sizeTimer->setSingleShot(true);
    m_sizeTimer->setInterval(BeautifyCheck::pauseMs);
    connect(m_sizeTimer, &QTimer::timeout, this, [this] { updateSize(); });
    column->addWidget(new CardBackground(m_text, editor), 1);

    auto* sendBar = new QHBoxLayout;
    sendBar->setSpacing(10);
    m_size = plainLabel({}, editor);
    m_size->setObjectName(QStringLiteral("connection.size"));
    m_size->setFont(captionFont());
    setSecondary(m_size);
    sendBar->addWidget(m_size);
    m_problem = plainLabel({}, editor);
    m_problem->setObjectName(QStringLiteral("connection.messageProblem"));
    m_problem->setFont(captionFont());
    // The label's own width is ignored, so a long problem can't widen the composer. What gets cut
    // off can be read in the tooltip that refreshSendState() sets.
    m_problem->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPalette red = m_problem->palette();
    red.setColor(QPalette::WindowText, shadeColor(KelvorDesign::Shade::red, m_problem->palette()));
    m_problem->setPalette(red);
    m_problem->hide();
    sendBar->addWidget(m_problem, 1);
    // This spacer keeps Send at the right edge while the problem label is hidden.
    sendBar->addStretch(0);
    m_send = new QPushButton(Icons::icon("paperplane.fill"), QCoreApplication::translate("ConnectionEditor", "Send"), editor);
    m_send->setObjectName(QStringLiteral("connection.send"));
    setProtocolProminent(m_send);
    m_send->setDefault(false);
    connect(m_send, &QPushButton::clicked, this, [this] {
        if (auto tab = m_tab.lock())
            m_context.model.sendConnectionMessage(tab);
    });
    sendBar->addWidget(m_send);
    column->addLayout(sendBar);
    return editor;
}

// Gives the rows in layout order, which is the order of the messages: the row at position n shows
// message n. The layout also holds the "None yet." label and the stretch; the cast gives null for
// both, so they are skipped.
std::vector<QAbstractButton*> ConnectionComposer::savedRows() const
{
    std::vector<QAbstractButton*> rows;
    for (int index = 0; index < m_savedRows->count(); ++index)
        if (auto* row = dynamic_cast<SavedRow*>(m_savedRows->itemAt(index)->widget()))
            rows.push_back(row);
    return rows;
}

void ConnectionComposer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (auto tab = m_tab.lock())
        setNarrow(isNarrowComposer(tab->connection()->kind(), width()));
}

// Called for every resize, so it returns at once unless the form changes.
void ConnectionComposer::setNarrow(bool narrow)
{
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    // Has to be read before the list is hidden, since hiding a widget that has the focus moves the
    // focus elsewhere. The focus then goes to the menu button that takes the list's place.
    const bool listHadFocus = m_savedList->isAncestorOf(focusWidget());
    m_arrangement->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_arrangement->setSpacing(narrow ? 8 : 12);
    m_savedList->setVisible(!narrow);
    m_savedMenu->setVisible(narrow);
    if (narrow && listHadFocus)
        m_savedMenu->setFocus();
    if (m_format)
        m_format->setSegmented(!narrow);
    if (m_hosted)
        m_hosted->setProperty("narrow", narrow);
}

void ConnectionComposer::refresh()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    // Marks the point from which the change handler judges whether anything but typed text was
    // written.
    m_seenOtherWrites = tab->otherWrites();
    const auto& connection = *tab->connection();
    const auto& message = connection.message;
    if (m_text) {
        m_format->setFormat(message.format);
        const bool binary = message.format == ConnectionMessage::Format::binary;
        m_encoding->setVisible(binary);
        m_encoding->setCurrentIndex(message.encoding == ConnectionMessage::Encoding::base64 ? 1 : 0);
        const bool json = message.format == ConnectionMessage::Format::json;
        m_beautify->setVisible(json);
        // The size and the Beautify test follow a change of the message, not each refresh, and
        // both read the whole text: they run once typing pauses, the test on a worker.
        const std::string key = std::to_string(static_cast<int>(message.format)) + std::to_string(static_cast<int>(message.encoding))
                                + (tab->collectionID()->value_or(""));
        const bool replaced = m_text->text() != message.text;
        if (!m_sized || key != m_lastSizeKey || replaced || m_typed) {
            // The old value of m_sized: false on the first pass only. That pass tests and measures
            // at once, since there is no typing to wait for, and keeps a problem the tab already
            // had.
            const bool edited = m_sized;
            // For a change made by typing alone, onEdited has asked for the test already, so it
            // isn't asked for again below.
            const bool typedOnly = m_typed && !replaced && key == m_lastSizeKey && m_sized;
            const std::string previousKey = m_lastSizeKey;
            m_sized = true;
            m_lastSizeKey = key;
            m_typed = false;
            if (json) {
                if (!edited || key != previousKey)
                    m_check->checkAtOnce();   // the message shown anew
                else if (!typedOnly)
                    m_check->check();
            } else {
                m_check->cancel();
                m_beautify->setEnabled(false);   // shown again only after a test says so
            }
            if (edited) {
                m_sizeTimer->start();
            } else {
                updateSize();
            }
            // The problem was noted for the message before this change, so it goes with it.
            if (edited && tab->messageProblem->has_value())
                tab->messageProblem.set(std::nullopt);
        }
        m_text->setLanguage(codeLanguage(message.format));
        m_text->setPlaceholder(qString(messagePlaceholder(message.format, message.encoding)));
        if (replaced)
            m_text->setText(message.text);
        // A text shown otherwise than stored (bytes that aren't UTF-8) takes the whole text per key.
        const bool same = !replaced || m_text->text() == message.text;
        // An empty optional equals no write count, so onEdited then passes the whole text.
        m_textInStep = same ? std::optional(tab->connection().writes()) : std::nullopt;
    }
    refreshSaved();
    refreshSendState();
}

// The short form of refresh() after a typed key. It compares no texts and relabels no rows, and it
// leaves m_lastSizeKey alone because a key changes none of its parts.
void ConnectionComposer::followKey()
{
    auto tab = m_tab.lock();
    if (!tab || !m_text)
        return;
    // The format, the encoding, the lists and the send state are as they were: the size line
    // waits for the pause, the Beautify test was asked for with the key, and a saved message
    // may have become, or stopped being, the composed one.
    m_typed = false;
    const auto& connection = *tab->connection();
    if (connection.message.format != ConnectionMessage::Format::json) {
        m_check->cancel();
        m_beautify->setEnabled(false);
    }
    m_sizeTimer->start();
    if (tab->messageProblem->has_value())
        tab->messageProblem.set(std::nullopt);
    const auto rows = savedRows();
    // The rows are matched to the messages in refreshSaved() only, so the loop is bounded by both
    // lengths. The cast holds because savedRows() returns nothing but SavedRow.
    for (std::size_t index = 0; index < rows.size() && index < connection.messages.size(); ++index)
        static_cast<SavedRow*>(rows[index])->setCurrent(isComposedMessage(connection.messages[index], connection.message));
}

// Also runs from the timer, by which time the tab may be gone.
void ConnectionComposer::updateSize()
{
    auto tab = m_tab.lock();
    if (!tab || !m_size)
        return;
    m_size->setText(qString(messageSizeText(tab->connection()->message, m_context.model.variableContext(*tab->collectionID()))));
}

void ConnectionComposer::refreshSaved()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    const auto& connection = *tab->connection();
    const auto& messages = connection.messages;

    // The list: rows are kept by position and only relabelled.
    auto rows = savedRows();
    // Rows go from the end, whichever message was deleted. With three messages and the first
    // deleted, the third row goes and the other two take the texts of what were messages 1 and 2.
    // So the position a row has captured stays right. A deleted widget leaves its layout by
    // itself.
    while (rows.size() > messages.size()) {
        delete rows.back();
        rows.pop_back();
    }
    // Made on the first pass and found by its object name afterwards. It stays at position 0 and
    // is only shown or hidden.
    QLabel* none = m_savedList->findChild<QLabel*>(QStringLiteral("connection.savedNone"));
    if (!none) {
        none = plainLabel(QCoreApplication::translate("ConnectionEditor", "None yet."), m_savedList);
        none->setObjectName(QStringLiteral("connection.savedNone"));
        none->setFont(captionFont());
        setSecondary(none);
        m_savedRows->insertWidget(0, none);
    }
    none->setVisible(messages.empty());
    for (std::size_t index = rows.size(); index < messages.size(); ++index) {
        auto* row = new SavedRow(m_savedRows->parentWidget());
        // The captured index is a position, not a particular message: a click acts on whatever
        // message is at that position by then.
        connect(row, &QAbstractButton::clicked, this, [this, index] { putInEditor(index); });
        row->onMenu = [this, index](const QPoint& at) { rowMenu(index, at); };
        // Puts the row just before the stretch. With no rows yet the layout holds the label and
        // the stretch, so count() is 2 and the row goes in at 1.
        m_savedRows->insertWidget(m_savedRows->count() - 1, row);
        rows.push_back(row);
    }
    for (std::size_t index = 0; index < messages.size(); ++index)
        static_cast<SavedRow*>(rows[index])
            ->set(qString(savedMessageTitle(messages[index])), qString(messages[index].previewLine()),
                  isComposedMessage(messages[index], connection.message));

    // The narrow form's menu.
    auto* menu = m_savedMenu->menu();
    // Deletes the menu's own actions and their connections with them, so no entry with an outdated
    // index remains.
    menu->clear();
    if (messages.empty())
        menu->addAction(QCoreApplication::translate("ConnectionEditor", "None yet."))->setEnabled(false);
    for (std::size_t index = 0; index < messages.size(); ++index) {
        auto* action = menu->addAction(qString(savedMessageTitle(messages[index])));
        connect(action, &QAction::triggered, this, [this, index] { putInEditor(index); });
    }
    menu->addSeparator();
    connect(menu->addAction(QCoreApplication::translate("ConnectionEditor", "Save Current…")), &QAction::triggered, this, [this] { saveCurrent(); });
}

void ConnectionComposer::refreshSendState()
{
    auto tab = m_tab.lock();
    if (!tab || !m_send)
        return;
    const bool open = tab->session()->isOpen();
    // Only the session decides this. A message problem is shown beside the button but doesn't
    // disable it.
    m_send->setEnabled(open);
    m_send->setToolTip(open ? QCoreApplication::translate("ConnectionEditor", "Send the message (Ctrl+Return)") : QCoreApplication::translate("ConnectionEditor", "Connect first (Ctrl+Return)"));
    const auto& problem = *tab->messageProblem;
    m_problem->setVisible(problem.has_value());
    if (problem) {
        const QString full = qString(*problem);
        m_problem->setText(QStringLiteral("\u26A0 ") + full);
        m_problem->setToolTip(full);
    }
}

// Copies the saved message over the composed one; the saved entry stays as it is, and the composed
// text that was there is replaced without asking.
void ConnectionComposer::putInEditor(std::size_t index)
{
    auto tab = m_tab.lock();
    if (!tab || index >= tab->connection()->messages.size())
        return;
    tab->editConnection([&](TrevixKit::Connection& connection) {
        connection.message = connection.messages[index];
        // The name belongs to the saved entry, so the copy being composed goes without it.
        connection.message.name.clear();
    });
    if (*tab->argument != 0)
        tab->argument.set(0);
    // refresh() clears a problem only where there is a WebSocket editor and the message changed,
    // so it is cleared here for a hosted editor as well.
    if (tab->messageProblem->has_value())
        tab->messageProblem.set(std::nullopt);
}

void ConnectionComposer::saveCurrent()
{
    // No index stands for a new entry; rename() passes one. Nothing is written until the alert is
    // confirmed.
    if (auto tab = m_tab.lock())
        openNaming({std::nullopt, proposedMessageName(tab->connection()->message)});
}

void ConnectionComposer::rename(std::size_t index)
{
    auto tab = m_tab.lock();
    if (tab && index < tab->connection()->messages.size())
        openNaming({index, tab->connection()->messages[index].name});
}

void ConnectionComposer::deleteMessage(std::size_t index)
{
    auto tab = m_tab.lock();
    if (!tab || index >= tab->connection()->messages.size())
        return;
    tab->editConnection([&](TrevixKit::Connection& connection) {
        connection.messages.erase(connection.messages.begin() + static_cast<std::ptrdiff_t>(index));
    });
}

void ConnectionComposer::rowMenu(std::size_t index, const QPoint& at)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("connection.savedMessageMenu"));
    connect(menu.addAction(QCoreApplication::translate("ConnectionEditor", "Rename…")), &QAction::triggered, this, [this, index] { rename(index); });
    connect(menu.addAction(QCoreApplication::translate("ConnectionEditor", "Delete")), &QAction::triggered, this, [this, index] { deleteMessage(index); });
    // exec() runs its own event loop until the menu closes, and the list may change meanwhile.
    // rename() and deleteMessage() therefore test the index again.
    menu.exec(at);
}

// Shows the alert that names a new message or renames a saved one. m_naming holds the name as it
// is typed, and the connection is touched only on confirmation.
void ConnectionComposer::openNaming(Naming naming)
{
    if (m_alert)
        m_alert->deleteLater();
    m_naming = std::move(naming);
    const bool renaming = m_naming->index.has_value();
    QWidget* window = m_context.window ? m_context.window : this->window();
    auto* alert = new QDialog(window);
    m_alert = alert;
    alert->setObjectName(QStringLiteral("alert.messageName"));
    alert->setWindowTitle(renaming ? QCoreApplication::translate("ConnectionEditor", "Rename Message") : QCoreApplication::translate("ConnectionEditor", "Save Message"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setMinimumWidth(360);
    auto* column = new QVBoxLayout(alert);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(10);
    auto* title = plainLabel(alert->windowTitle(), alert);
    title->setFont(headlineFont());
    column->addWidget(title);
    if (!renaming) {
        auto* message = plainLabel(QCoreApplication::translate("ConnectionEditor", "Saved messages are in the connection’s file, so your team gets them with git."), alert);
        message->setWordWrap(true);
        column->addWidget(message);
    }
    auto* field = new QLineEdit(alert);
    field->setObjectName(QStringLiteral("alert.messageName.name"));
    field->setPlaceholderText(QCoreApplication::translate("ConnectionEditor", "Name"));
    field->setAccessibleName(QCoreApplication::translate("ConnectionEditor", "Name"));
    field->setText(qString(m_naming->name));
    // Typing replaces the proposed or present name at once.
    field->selectAll();
    column->addWidget(field);
    auto* buttons = new QDialogButtonBox(alert);
    auto* cancel = buttons->addButton(QCoreApplication::translate("ConnectionEditor", "Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("alert.messageName.cancel"));
    auto* confirm = buttons->addButton(renaming ? QCoreApplication::translate("ConnectionEditor", "Rename") : QCoreApplication::translate("ConnectionEditor", "Save"), QDialogButtonBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("alert.messageName.confirm"));
    confirm->setDefault(true);
    column->addWidget(buttons);
    connect(field, &QLineEdit::textEdited, this, [this](const QString& value) {
        if (m_naming)
            m_naming->name = value.toStdString();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this, alert] {
        auto tab = m_tab.lock();
        if (tab && m_naming) {
            // Both are copies. The connection goes back to the tab only if commitMessageName()
            // returns true; otherwise the tab isn't written. The alert closes in either case, and
            // also when the tab is gone.
            const auto naming = *m_naming;
            auto connection = *tab->connection();
            if (commitMessageName(connection, naming.index, naming.name))
                tab->setConnection(std::move(connection));
        }
        alert->accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, alert, &QDialog::reject);
    connect(alert, &QDialog::finished, this, [this, alert] {
        // An alert replaced by a newer one may still finish later. The comparison keeps it from
        // clearing the newer one's m_naming and m_alert.
        if (m_alert == alert) {
            m_naming.reset();
            m_alert = nullptr;
        }
    });
    // QDialogButtonBox orders its buttons by platform, so the tab order is set explicitly: the
    // field, Cancel, then the confirming button.
    setTabOrder(field, cancel);
    setTabOrder(cancel, confirm);
    // Returns at once, unlike exec(), so the outcome arrives through the connections made above.
    alert->open();
    field->setFocus();
}

} // namespace KelvorTrevix::ui
