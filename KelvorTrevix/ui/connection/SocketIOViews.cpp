/*
 * Builds the Socket.IO panes of the connection editor: the list of events to listen to, the
 * handshake payload, and the editor for an event with its arguments. The connection in the tab is
 * the single source of truth. A widget writes a user's change into it through an edit, the change
 * signal calls refresh, and refresh copies the stored state back into the widgets. The panes hold
 * the tab weakly and do nothing once it is gone. To keep this circle from running on, handlers
 * listen to user actions or compare before they write.
 */
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/connection/ConnectionEditorTexts.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/ui/connection/ProtocolPaneRows.h>
#include <KelvorTrevix/ui/connection/ProtocolPanes.h>
#include <KelvorTrevix/ui/connection/SocketIOViews.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/MarkedField.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/ConnectionLabels.h>
#include <KelvorTrevix/ui/shared/FieldBox.h>
#include <KelvorTrevix/ui/shared/FormatPicker.h>
#include <KelvorTrevix/ui/shared/OnThisMacMark.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <TrevixKit/model/ConnectionSettings.h>

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace KelvorTrevix::ui {

using TrevixKit::ConnectionMessage;
using TrevixKit::MessageArgument;

namespace {

// One argument's chip: its title in a rounded outline, accented while selected.
class ArgumentChip : public QPushButton {
public:
    ArgumentChip(QWidget* parent)
        : QPushButton(parent)
    {
        setObjectName(QStringLiteral("connection.argument"));
        setFont(calloutFont());
        setCursor(Qt::PointingHandCursor);
        // Inside a dialog a push button would otherwise become the one that Return presses.
        setAutoDefault(false);
        // A fixed size keeps the chip at its size hint, so spare width goes to the stretch at the
        // end of the strip.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The editor calls this for every chip on each refresh, so an unchanged state returns before
    // any repaint. The state is also published as a dynamic property, which can be read from
    // outside without knowing this class.
    void setSelected(bool selected)
    {
        if (selected == m_selected)
            return;
        m_selected = selected;
        setProperty("selected", selected);
        update();
    }
    bool isSelected() const { return m_selected; }
    // Called when the menu entry is chosen. It may be empty, so it is tested before the call; the
    // editor sets it right after creating the chip.
    std::function<void()> onRemove;

    // Leaves 8 pixels on either side of the title and 3 above and below. A title 70 wide in a font
    // 17 high gives 86 by 23.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 16, metrics.height() + 6};
    }

protected:
    // Draws the whole chip without calling the base class, so the style's own button frame does
    // not appear, and focus has to be drawn here too.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal width = m_selected ? 1.5 : 1;
        QPainterPath shape;
        // A pen is centred on its path, so the outline is moved inwards by half its width. With
        // the selected width of 1.5 that is 0.75 on each side; without it the outer half of the
        // line would be cut off at the widget's edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 6, 6);
        painter.setPen(QPen(m_selected ? shadeColor(KelvorDesign::Shade::accent, palette()) : separatorColor(palette()), width));
        painter.drawPath(shape);
        // The focus tint is laid down before the title is drawn, so it does not dull the text.
        if (hasFocus()) {
            QColor focus = shadeColor(KelvorDesign::Shade::accent, palette());
            focus.setAlphaF(0.12);
            painter.fillPath(shape, focus);
        }
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("connection.argumentMenu"));
        auto* remove = menu.addAction(QCoreApplication::translate("SocketIOViews", "Remove Argument"));
        connect(remove, &QAction::triggered, this, [this] {
            if (onRemove)
                onRemove();
        });
        menu.exec(event->globalPos());
    }

private:
    bool m_selected = false;
};

} // namespace

// ---- Events ----

SocketIOEventsModel::SocketIOEventsModel(std::shared_ptr<ConnectionTab> tab, QObject* parent)
    : ProtocolListModel(tab, &TrevixKit::Connection::events,
                        {"SocketIOViews", QT_TRANSLATE_NOOP("SocketIOViews", "Listen"),
                         QT_TRANSLATE_NOOP("SocketIOViews", "Remove this event from the list"),
                         {nullptr, QT_TRANSLATE_NOOP("SocketIOViews", "Listen to"), QT_TRANSLATE_NOOP("SocketIOViews", "Received"), nullptr}},
                        received, {}, parent)
{
    // Loads the rows at once, so a view attached to the model finds them without waiting for a
    // change signal.
    refresh();
}

// Compares the connection's events with the copy held here and replaces the rows only on a
// difference. Edits to other parts of the connection therefore leave the list undisturbed.
void SocketIOEventsModel::refresh()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    const auto& events = tab->connection()->events;
    if (events == m_events)
        return;
    // The flag tells whether the number of rows stays the same: switching one of four events off
    // passes true, adding a fifth passes false. The new list is assigned inside the callback, so
    // replaceRows controls the moment at which the rows change.
    replaceRows(events.size() == m_events.size(), [&] { m_events = events; });
}

// The list is flat, so a valid parent has no children, as Qt expects of a table model.
int SocketIOEventsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_events.size());
}

// Supplies only the contents of the name column. The row is used without a range check, so the
// index must be a valid one of this model.
QVariant SocketIOEventsModel::rowData(const QModelIndex& index, int role) const
{
    const auto& event = m_events[index.row()];
    if (index.column() != name)
        return {};
    // The name as written, plain text, never translated; invisible and bidi characters as marks.
    if (role == Qt::DisplayRole)
        return qString(visibleText(event.name));
    if (role == Qt::FontRole)
        return protocolMonospaced(calloutFont());
    // An event that is not listened to is greyed. The model has no widget whose palette it could
    // ask, so it uses a default one.
    if (role == Qt::ForegroundRole && !event.isEnabled)
        return shadeColor(KelvorDesign::Shade::secondary, QPalette());
    return {};
}

SocketIOEventsView::SocketIOEventsView(std::shared_ptr<ConnectionTab> tab, QWidget* parent)
    : ProtocolListPane(QStringLiteral("connection.events"), parent)
    , m_tab(tab)
{
    // The view is the model's Qt parent, so both go away together.
    m_model = new SocketIOEventsModel(tab, this);
    setUpList(tab, m_model, QStringLiteral("connection.eventList"), {36, 0, 80, 32}, QStringLiteral("connection.event.add"));
    // Repeats the column widths given to setUpList, with 200 for the name column that has 0 there:
    // 348 in all. The two places must change together.
    m_table->setMinimumWidth(36 + 200 + 80 + 32);

    m_add->setPlaceholderText(QCoreApplication::translate("SocketIOViews", "Add an event and press Return"));
    m_add->setAccessibleName(QCoreApplication::translate("SocketIOViews", "Add an event and press Return"));
    m_add->setMinimumWidth(200);
    connect(m_add, &QLineEdit::returnPressed, this, [this] { addEvent(); });

    auto* allRow = new QHBoxLayout;
    allRow->setSpacing(8);
    m_allEvents = new QCheckBox(QCoreApplication::translate("SocketIOViews", "Also show events not in this list"), m_content);
    m_allEvents->setObjectName(QStringLiteral("connection.allEvents"));
    // The clicked signal comes from the user and not from setChecked, so refresh can set the box
    // without causing another edit.
    connect(m_allEvents, &QCheckBox::clicked, this, [this](bool on) {
        auto tab = m_tab.lock();
        // A value that is already stored is not written again, which avoids an edit that changes
        // nothing.
        if (!tab || tab->connection()->socketIOSettings().allEvents == on)
            return;
        tab->editConnection([&](TrevixKit::Connection& connection) {
            connection.setSetting(TrevixKit::JSONValue(on), TrevixKit::SocketIOSettings::allEventsKey);
        });
    });
    allRow->addWidget(m_allEvents);
    m_mark = new OnThisMacMark(m_content);
    allRow->addWidget(m_mark);
    allRow->addStretch(1);
    m_column->addLayout(allRow);
    m_column->addWidget(protocolHelpLine(QCoreApplication::translate("SocketIOViews", "The list only decides what the log shows: the server sends every event anyway. "
                                            "Changes count at once, also while connected."),
                                         m_content));
    m_column->addStretch(1);

    observe(this, tab->connectionChanged(), [this] { refresh(); });
    // The mark beside the check box depends on the tab's collection as well as on its connection,
    // so a change of collection must refresh the pane too.
    observe(this, tab->collectionID().changed, [this] { refresh(); });
    refresh();
    // The row heights are fitted last, when the rows are loaded.
    m_table->fitRows();
}

// Brings the list, the check box and the mark in line with the connection. It runs on every change
// signal, including those that follow this pane's own edits.
void SocketIOEventsView::refresh()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    m_model->refresh();
    m_allEvents->setChecked(tab->connection()->socketIOSettings().allEvents);
    m_mark->setVisible(socketIOAllEventsMarked(tab->isV3(), tab->connection()->kind()));
}

// The shared helper does the work; this pane names the field to read, the list to extend and the
// function that adds a name to it.
void SocketIOEventsView::addEvent()
{
    addRowFromField(m_tab, m_add, &TrevixKit::Connection::events, socketIOAddEvent);
}

// ---- Handshake payload ----

HandshakePayloadEditor::HandshakePayloadEditor(std::shared_ptr<ConnectionTab> tab, QWidget* parent)
    : QWidget(parent)
    , m_tab(tab)
{
    setObjectName(QStringLiteral("connection.handshakePayloadEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    auto* title = plainLabel(QCoreApplication::translate("SocketIOViews", "Handshake payload"), this);
    title->setFont(headlineFont());
    header->addWidget(title);
    m_mark = new OnThisMacMark(this);
    header->addWidget(m_mark);
    header->addStretch(1);
    column->addLayout(header);

    m_text = new CodeTextView;
    m_text->setLanguage(CodeLanguage::json);
    m_text->setEditable(true);
    m_text->setWraps(true);
    m_text->setPlaceholder(QStringLiteral("{ \"token\": \"{{access_token}}\" }"));
    m_text->setIdentifier(QStringLiteral("connection.handshakePayload"));
    // Writes only text that differs from the stored payload. Together with the same comparison in
    // refresh this ends the circle: typing edits the connection, the signal calls refresh, and
    // refresh finds the text already equal.
    m_text->onTextChanged = [this](const std::string& text) {
        auto tab = m_tab.lock();
        if (tab && tab->connection()->handshakePayload != text)
            tab->editConnection([&](TrevixKit::Connection& connection) { connection.handshakePayload = text; });
    };
    auto* card = new CardBackground(m_text, this);
    // The card may grow with the space there is, but only between 70 and 140 pixels, so a long
    // payload does not push the rest of the pane away.
    card->setMinimumHeight(70);
    card->setMaximumHeight(140);
    column->addWidget(card);

    // Built once here; refresh decides from the payload whether it is visible.
    m_warning = protocolSecretWarning(QStringLiteral("connection.handshakePayload.written"), qString(socketIOPayloadWarning()), this);
    column->addWidget(m_warning);
    column->addWidget(protocolHelpLine(QCoreApplication::translate("SocketIOViews", "Sent as auth in the Socket.IO connect packet, as a JSON object. Some servers read the token here instead of the header."), this));

    observe(this, tab->connectionChanged(), [this] { refresh(); });
    observe(this, tab->collectionID().changed, [this] { refresh(); });
    refresh();
}

void HandshakePayloadEditor::refresh()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    const auto& payload = tab->connection()->handshakePayload;
    // Setting equal text again could move the cursor while the user types, so the text is replaced
    // only when it really differs.
    if (m_text->text() != payload)
        m_text->setText(payload);
    m_warning->setVisible(socketIOPayloadWarns(payload));
    m_mark->setVisible(tab->isV3());
}

// ---- Message editor ----

SocketIOMessageEditor::SocketIOMessageEditor(ViewContext& context, std::shared_ptr<ConnectionTab> tab, QWidget* parent)
    : ProtocolMessageEditor(context, tab, parent)
{
    setObjectName(QStringLiteral("connection.socketIOMessage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // The event name and the acknowledgement have a row each, and arrange decides which of the two
    // rows holds the acknowledgement controls.
    m_eventRow = new QHBoxLayout;
    m_eventRow->setSpacing(10);
    auto* eventTitle = plainLabel(QCoreApplication::translate("SocketIOViews", "Event"), this);
    setSecondary(eventTitle);
    m_eventRow->addWidget(eventTitle);
    m_event = new QLineEdit(this);
    m_event->setObjectName(QStringLiteral("connection.event"));
    m_event->setPlaceholderText(QStringLiteral("message"));
    m_event->setAccessibleName(QCoreApplication::translate("SocketIOViews", "Event"));
    m_event->setFont(protocolMonospaced(m_event->font()));
    m_event->setMaximumWidth(260);
    // An event name from a file shows its invisible and bidi characters as marks; those the
    // user leaves alone are kept, and Copy and Cut take the exact characters.
    const auto exactEvent = [this] {
        // Gives the stored name, not the displayed one with its marks. A missing name or a closed
        // tab yields an empty string.
        const auto tab = m_tab.lock();
        return tab ? tab->connection()->message.event.value_or("") : std::string();
    };
    // The textEdited signal is not sent for text set by code, so showing a name in refresh does
    // not write it back.
    connect(m_event, &QLineEdit::textEdited, this, [this, exactEvent] {
        // The exact name is read before the edit, because markedEdit needs the earlier name to
        // tell which marks the user left alone.
        const std::string event = markedEdit(m_event, exactEvent());
        editMessage([&](ConnectionMessage& message) { message.event = event; });
    });
    copyExactText(m_event, exactEvent);
    m_eventRow->addWidget(m_event, 1);
    // The check box and the time-out sit in one widget, so arrange can move them between rows as a
    // unit.
    m_ackControls = new QWidget(this);
    m_ackControls->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* ack = new QHBoxLayout(m_ackControls);
    ack->setContentsMargins(0, 0, 0, 0);
    ack->setSpacing(10);
    m_ack = new QCheckBox(QCoreApplication::translate("SocketIOViews", "Wait for Ack"), m_ackControls);
    m_ack->setObjectName(QStringLiteral("connection.ack"));
    m_ack->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_ack, &QCheckBox::clicked, this, [this](bool on) { editMessage([&](ConnectionMessage& message) { message.ack = on; }); });
    ack->addWidget(m_ack);
    m_timeoutGroup = new QWidget(m_ackControls);
    m_timeoutGroup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* timeout = new QHBoxLayout(m_timeoutGroup);
    timeout->setContentsMargins(0, 0, 0, 0);
    timeout->setSpacing(6);
    m_timeout = new QLineEdit(m_timeoutGroup);
    m_timeout->setObjectName(QStringLiteral("connection.ackTimeout"));
    m_timeout->setAccessibleName(QCoreApplication::translate("SocketIOViews", "Time-out"));
    m_timeout->setFixedWidth(52);
    m_timeout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Runs when the user presses Return or leaves the field, not at every key, so a half-typed
    // number is not stored.
    connect(m_timeout, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        // The number is read by the user's locale: with a decimal comma, 2,5 is taken as 2.5.
        const double typed = QLocale().toDouble(m_timeout->text().trimmed(), &ok);
        // Text that is not a number leaves the time-out as it was.
        if (ok)
            editMessage([&](ConnectionMessage& message) { message.ackTimeout = socketIOAckTimeoutToStore(typed); });
        // The field is rewritten from the stored value in every case. After unreadable text it
        // returns to the old time-out, and after a number it shows what socketIOAckTimeoutToStore
        // made of it. The format allows 12 significant digits without trailing zeros, so 10 stays
        // 10.
        if (auto tab = m_tab.lock())
            m_timeout->setText(QLocale().toString(tab->connection()->message.ackTimeout, 'g', 12));
    });
    timeout->addWidget(m_timeout);
    auto* seconds = plainLabel(QCoreApplication::translate("SocketIOViews", "s"), m_timeoutGroup);
    setSecondary(seconds);
    timeout->addWidget(seconds);
    ack->addWidget(m_timeoutGroup);
    m_ackRow = new QHBoxLayout;
    m_ackRow->setSpacing(10);
    column->addLayout(m_eventRow);
    column->addLayout(m_ackRow);

    m_argumentBar = new QHBoxLayout;
    m_argumentBar->setSpacing(6);
    // The chips lie in a scroll area without visible scroll bars, so many arguments do not force
    // the editor to become wider.
    auto* strip = new QScrollArea(this);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    strip->setStyleSheet(QStringLiteral("QScrollArea, #qt_scrollarea_viewport, #qt_scrollarea_viewport > QWidget { background: transparent; }"));
    m_chipStrip = new QWidget;
    m_chipRow = new QHBoxLayout(m_chipStrip);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipRow->setSpacing(6);
    // This stretch must remain the last item: refresh inserts new chips just before it, and it
    // holds them to the leading side.
    m_chipRow->addStretch(1);
    strip->setWidget(m_chipStrip);
    // A chip is its font height plus 6, so this leaves 4 pixels to spare.
    strip->setFixedHeight(QFontMetrics(calloutFont()).height() + 10);
    m_argumentBar->addWidget(strip, 1);
    m_addArgument = new QToolButton(this);
    m_addArgument->setObjectName(QStringLiteral("connection.addArgument"));
    m_addArgument->setIcon(Icons::icon("plus"));
    m_addArgument->setAutoRaise(true);
    m_addArgument->setToolTip(QCoreApplication::translate("SocketIOViews", "Add an argument"));
    m_addArgument->setAccessibleName(QCoreApplication::translate("SocketIOViews", "Add an argument"));
    connect(m_addArgument, &QToolButton::clicked, this, [this] {
        auto tab = m_tab.lock();
        if (!tab)
            return;
        int added = 0;
        // The argument is added first and selected afterwards, so the selection never points past
        // the end of the list. The helper returns the position to select.
        editMessage([&](ConnectionMessage& message) { added = socketIOAddArgument(message.args); });
        if (*tab->argument != added)
            tab->argument.set(added);
    });
    m_argumentBar->addWidget(m_addArgument);
    m_removeArgument = new QToolButton(this);
    m_removeArgument->setIcon(Icons::icon("minus"));
    m_removeArgument->setAutoRaise(true);
    m_removeArgument->setToolTip(QCoreApplication::translate("SocketIOViews", "Remove this argument"));
    m_removeArgument->setAccessibleName(QCoreApplication::translate("SocketIOViews", "Remove this argument"));
    connect(m_removeArgument, &QToolButton::clicked, this, [this] {
        // The stored selection is first turned into an index that fits the current number of
        // arguments.
        if (auto tab = m_tab.lock())
            removeArgument(socketIOSelectedIndex(*tab->argument, tab->connection()->message.args.size()));
    });
    m_argumentBar->addWidget(m_removeArgument);
    m_formatRow = new QWidget(this);
    auto* formatRow = new QHBoxLayout(m_formatRow);
    formatRow->setContentsMargins(0, 0, 0, 0);
    formatRow->setSpacing(8);
    m_format = new FormatPicker(m_formatRow);
    m_format->onFormat = [this](ConnectionMessage::Format format) { editArgument([&](MessageArgument& argument) { argument.format = format; }); };
    formatRow->addWidget(m_format);
    m_encoding = new QComboBox(m_formatRow);
    m_encoding->setObjectName(QStringLiteral("connection.encoding"));
    m_encoding->setAccessibleName(QCoreApplication::translate("SocketIOViews", "Encoding"));
    m_encoding->addItem(QCoreApplication::translate("SocketIOViews", "Hexadecimal"));
    m_encoding->addItem(QStringLiteral("Base64"));
    // The activated signal reports a choice by the user only. The order of the two entries has to
    // match allEncodings, since the index is used directly, and refresh relies on the same order
    // when it picks entry 1 for Base64.
    connect(m_encoding, &QComboBox::activated, this, [this](int index) {
        editArgument([&](MessageArgument& argument) { argument.encoding = ConnectionMessage::allEncodings[static_cast<std::size_t>(index)]; });
    });
    formatRow->addWidget(m_encoding);
    m_argumentBar->addWidget(m_formatRow);
    column->addLayout(m_argumentBar);
    m_formatLine = new QHBoxLayout;
    column->addLayout(m_formatLine);

    // The text view always edits the selected argument; editArgument finds out which one that is
    // at the moment of the change.
    m_textCard = new CardBackground(makeTextView([this](const std::string& text) { editArgument([&](MessageArgument& argument) { argument.text = text; }); }), this);
    column->addWidget(m_textCard, 1);
    m_empty = plainLabel(qString(socketIONoArguments()), this);
    m_empty->setObjectName(QStringLiteral("connection.noArguments"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    setSecondary(m_empty);
    // The message for an empty list takes the place of the text card, with the same stretch, and
    // refresh shows one or the other. The card is not stored: refresh finds it as the label's
    // parent, so the label must stay a direct child of it.
    auto* emptyCard = new CardBackground(m_empty, this);
    emptyCard->setObjectName(QStringLiteral("connection.noArgumentsCard"));
    column->addWidget(emptyCard, 1);

    const FooterTexts footerTexts {QCoreApplication::translate("SocketIOViews", "Beautify"), QCoreApplication::translate("SocketIOViews", "Indent the JSON"),
                             QCoreApplication::translate("SocketIOViews", "Emit"), socketIOEmitHelp};
    column->addLayout(makeFooter(QStringLiteral("connection.argumentCount"), footerTexts, [this] {
        auto tab = m_tab.lock();
        if (!tab)
            return;
        const auto& args = tab->connection()->message.args;
        if (args.empty())
            return;
        // The text is replaced only if beautified gives a result; otherwise the argument stays as
        // the user wrote it.
        if (auto result = beautified(args[socketIOSelectedIndex(*tab->argument, args.size())].text))
            editArgument([&](MessageArgument& argument) { argument.text = *result; });
    }));

    // Until this call the acknowledgement controls are in no row, so the layout has to be arranged
    // before the first refresh fills it.
    arrange();
    followMessage();
    observe(this, tab->connectionChanged(), [this] { refresh(); });
    // The selected argument is state of the tab and not of the connection, so choosing a chip
    // needs a signal of its own to refresh the editor.
    observe(this, tab->argument.changed, [this] { refresh(); });
    refresh();
}

// Reads the chips from the layout in display order, so no second list has to be kept in step. The
// closing stretch has no widget and drops out in the cast: with two chips the layout counts three
// items and two are returned.
std::vector<QPushButton*> SocketIOMessageEditor::chips() const
{
    std::vector<QPushButton*> chips;
    for (int index = 0; index < m_chipRow->count(); ++index)
        if (auto* chip = dynamic_cast<ArgumentChip*>(m_chipRow->itemAt(index)->widget()))
            chips.push_back(chip);
    return chips;
}

void SocketIOMessageEditor::editArgument(const std::function<void(MessageArgument&)>& change)
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    // The selection is read before the edit starts and fitted to the list inside it, where the
    // arguments are the ones being changed.
    const int argument = *tab->argument;
    // With no argument selected nothing is written.
    editMessage([&](ConnectionMessage& message) {
        if (!message.args.empty())
            change(message.args[static_cast<std::size_t>(socketIOSelectedIndex(argument, message.args.size()))]);
    });
}

// Choosing the chip that is already selected sets nothing and so causes no refresh.
void SocketIOMessageEditor::selectArgument(int position)
{
    auto tab = m_tab.lock();
    if (tab && *tab->argument != position)
        tab->argument.set(position);
}

void SocketIOMessageEditor::removeArgument(int at)
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    // Stays empty if the edit callback does not run, and then the selection is left alone.
    // Otherwise it is set after the edit, when it refers to the shortened list.
    std::optional<int> selection;
    editMessage([&](ConnectionMessage& message) { selection = socketIORemoveArgument(message.args, at, *tab->argument); });
    if (selection)
        tab->argument.set(*selection);
}

// Can run repeatedly, so it first takes everything movable out of both layouts and then places it
// anew for the current width.
void SocketIOMessageEditor::arrange()
{
    // Wide: the acknowledgement beside the event name and the format row at the end of the
    // argument bar; narrow: each on a line of its own.
    m_eventRow->removeWidget(m_ackControls);
    m_ackRow->removeWidget(m_ackControls);
    // An item taken from a layout belongs to the caller, so it is deleted here. The controls were
    // removed beforehand; what is left is the stretch of an earlier narrow layout, and keeping it
    // would add one more on every call.
    while (m_ackRow->count())
        delete m_ackRow->takeAt(0);
    // Removes the closing stretch of the last arrangement. In the wide layout the row is title,
    // field, controls, stretch; without the controls the stretch is last and goes, leaving title
    // and field. The spacer test protects the field on the first call, when there is no stretch
    // yet.
    if (auto* last = m_eventRow->itemAt(m_eventRow->count() - 1); last && last->spacerItem())
        delete m_eventRow->takeAt(m_eventRow->count() - 1);
    if (m_narrow) {
        m_ackRow->addWidget(m_ackControls);
        m_ackRow->addStretch(1);
        m_eventRow->addStretch(0);
    } else {
        m_eventRow->addWidget(m_ackControls);
        m_eventRow->addStretch(1);
    }
    // The format row may be in either layout. Removing it from one that does not hold it has no
    // effect, so both are asked.
    m_argumentBar->removeWidget(m_formatRow);
    m_formatLine->removeWidget(m_formatRow);
    (m_narrow ? m_formatLine : m_argumentBar)->addWidget(m_formatRow);
    // The segmented form of the picker is used only where the wide layout has room for it.
    m_format->setSegmented(!m_narrow);
}

void SocketIOMessageEditor::refresh()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    const auto& message = tab->connection()->message;

    showMarked(m_event, message.event.value_or(""));
    m_ack->setChecked(message.ack);
    m_timeoutGroup->setVisible(message.ack);
    // While the user is typing in the time-out field it is left alone; otherwise a refresh caused
    // by another change would overwrite the unfinished number.
    if (!m_timeout->hasFocus())
        m_timeout->setText(QLocale().toString(message.ackTimeout, 'g', 12));

    const auto& args = message.args;
    const bool selected = socketIOHasSelection(args.size());
    const int index = socketIOSelectedIndex(*tab->argument, args.size());
    auto chips = this->chips();
    // Chips are reused by position, so surplus ones go from the end whichever argument was
    // removed. Removing the second of three deletes the third chip, and the loop below gives the
    // second chip the title of the former third argument.
    while (chips.size() > args.size()) {
        delete chips.back();
        chips.pop_back();
    }
    for (std::size_t position = chips.size(); position < args.size(); ++position) {
        auto* chip = new ArgumentChip(m_chipStrip);
        // The position is captured for good. That holds because chips are added and removed only
        // at the end, so a chip keeps its position for life.
        const int at = static_cast<int>(position);
        connect(chip, &QPushButton::clicked, this, [this, at] { selectArgument(at); });
        chip->onRemove = [this, at] { removeArgument(at); };
        // Inserted before the closing stretch, which is the last item.
        m_chipRow->insertWidget(m_chipRow->count() - 1, chip);
        chips.push_back(chip);
    }
    for (std::size_t position = 0; position < args.size(); ++position) {
        // The cast needs no check, because chips() returns only this class and the loop above
        // appends nothing else.
        auto* chip = static_cast<ArgumentChip*>(chips[position]);
        chip->setText(qString(socketIOChipTitle(position, args[position].format)));
        chip->setSelected(static_cast<int>(position) == index);
        chip->updateGeometry();
    }
    // The button appears from two arguments on. A single argument can still be removed through its
    // chip's menu, which leads to the card for an empty list.
    m_removeArgument->setVisible(args.size() >= 2);
    m_formatRow->setVisible(selected);
    // Without a selection an empty JSON argument stands in, so the lines below need no case of
    // their own. It is a copy, so it does not depend on the connection's list staying unchanged.
    const MessageArgument shown = selected ? args[static_cast<std::size_t>(index)] : MessageArgument {ConnectionMessage::Format::json, {}, ConnectionMessage::Encoding::hex};
    m_format->setFormat(shown.format);
    // An encoding applies to binary arguments only; for the other formats the box is hidden.
    m_encoding->setVisible(shown.format == ConnectionMessage::Format::binary);
    m_encoding->setCurrentIndex(shown.encoding == ConnectionMessage::Encoding::base64 ? 1 : 0);
    m_textCard->setVisible(selected);
    m_empty->parentWidget()->setVisible(!selected);
    showMessageText(shown.text, shown.format, socketIOArgumentPlaceholder(shown.format, shown.encoding),
                    selected && shown.format == ConnectionMessage::Format::json);
    m_caption->setText(qString(socketIOArgumentCount(args.size())));
    refreshSendState();
}

} // namespace KelvorTrevix::ui
