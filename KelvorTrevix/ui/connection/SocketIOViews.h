/*
 * Declares a table model and three widgets that let the user edit a Socket.IO connection held by a
 * tab. The model pairs a list of listened events with a tally of received ones, fed by the log
 * entries passed to countLog, and the event's name is the link between the two. The events pane
 * and the handshake editor hold their tab weakly, so neither keeps a closed tab alive. The message
 * editor builds on a base class that supplies its text view, caption and send button, and adds the
 * event, acknowledgement and argument controls.
 */
#pragma once
// The Socket.IO panes of a connection editor: the events pane (which received events the log
// shows, with their counts), the handshake payload editor under Authorization, and the
// message editor with its arguments. Each edits the tab's connection in place, one
// whole-value write per change, and keeps only presentation state.
#include <KelvorTrevix/model/connection/SocketIOTexts.h>
#include <KelvorTrevix/ui/connection/ProtocolMessageEditor.h>
#include <KelvorTrevix/ui/connection/ProtocolPanes.h>
#include <KelvorTrevix/ui/foundation/ViewContext.h>

#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace KelvorTrevix::ui {

class FormatPicker;
class OnThisMacMark;

// The listened events as a table: switch, name, received count, remove.
class SocketIOEventsModel : public ProtocolListModel {
    Q_OBJECT

public:
    // columnCount_ must stay last: with toggle at 0 and removal at 3 it comes to 4, the number of
    // real columns, and a new column goes before it.
    enum Column { toggle, name, received, removal, columnCount_ };

    SocketIOEventsModel(std::shared_ptr<ConnectionTab>, QObject* parent);

    int rowCount(const QModelIndex& = {}) const override;

    void refresh() override;
    int count(const std::string& event) const { return m_counts.count(event); }

protected:
    // Indexes m_events without a bounds check, as receivedCount does, so the row must be from 0 to
    // one below the list's size.
    bool rowEnabled(int row) const override { return m_events[row].isEnabled; }
    // Looks the count up by name rather than position, so reordering rows can't mix up counts, and
    // two rows with the same name would show the same number.
    int receivedCount(int row) const override { return m_counts.count(m_events[row].name); }
    void countLog(const std::deque<TrevixKit::LogEntry>& entries) override { m_counts.follow(entries); }
    QVariant rowData(const QModelIndex&, int role) const override;

private:
    std::vector<TrevixKit::ListenedEvent> m_events;
    SocketIOEventCounts m_counts;
};

class SocketIOEventsView : public ProtocolListPane {
    Q_OBJECT

public:
    SocketIOEventsView(std::shared_ptr<ConnectionTab>, QWidget* parent = nullptr);

    SocketIOEventsModel* eventsModel() const { return m_model; }
    QCheckBox* allEventsBox() const { return m_allEvents; }
    OnThisMacMark* mark() const { return m_mark; }
    void addEvent();

private:
    void refresh();

    // Weak, so each use has to lock it and cope with null once the tab is gone.
    std::weak_ptr<ConnectionTab> m_tab;
    SocketIOEventsModel* m_model;
    QCheckBox* m_allEvents;
    OnThisMacMark* m_mark;
};

class HandshakePayloadEditor : public QWidget {
    Q_OBJECT

public:
    HandshakePayloadEditor(std::shared_ptr<ConnectionTab>, QWidget* parent = nullptr);
    CodeTextView* textView() const { return m_text; }
    QWidget* warning() const { return m_warning; }
    OnThisMacMark* mark() const { return m_mark; }

private:
    void refresh();

    std::weak_ptr<ConnectionTab> m_tab;
    CodeTextView* m_text;
    QWidget* m_warning;
    OnThisMacMark* m_mark;
};

class SocketIOMessageEditor : public ProtocolMessageEditor {
    Q_OBJECT

public:
    SocketIOMessageEditor(ViewContext&, std::shared_ptr<ConnectionTab>, QWidget* parent = nullptr);

    QLineEdit* eventField() const { return m_event; }
    QCheckBox* ackBox() const { return m_ack; }
    QLineEdit* ackTimeoutField() const { return m_timeout; }
    // The chips, in argument order.
    std::vector<QPushButton*> chips() const;
    QToolButton* addButton() const { return m_addArgument; }
    QToolButton* removeButton() const { return m_removeArgument; }
    FormatPicker* formatPicker() const { return m_format; }
    QComboBox* encodingPicker() const { return m_encoding; }
    // m_text, like m_caption and m_send below, is inherited rather than declared here.
    CodeTextView* argumentView() const { return m_text; }
    QLabel* emptyNote() const { return m_empty; }
    QLabel* countLabel() const { return m_caption; }
    QPushButton* emitButton() const { return m_send; }

    void selectArgument(int);
    void removeArgument(int at);

protected:
    // A change of width only lays the controls out again; it doesn't call refresh.
    void narrowChanged() override { arrange(); }

private:
    void refresh();
    void arrange();
    // The callback changes the argument through its reference and returns nothing.
    void editArgument(const std::function<void(TrevixKit::MessageArgument&)>&);

    QHBoxLayout* m_eventRow;
    QHBoxLayout* m_ackRow;
    QWidget* m_ackControls;
    QLineEdit* m_event;
    QCheckBox* m_ack;
    QLineEdit* m_timeout;
    QWidget* m_timeoutGroup;
    QWidget* m_chipStrip;
    QHBoxLayout* m_chipRow;
    QHBoxLayout* m_argumentBar;
    QToolButton* m_addArgument;
    QToolButton* m_removeArgument;
    QWidget* m_formatRow;
    QHBoxLayout* m_formatLine;
    FormatPicker* m_format;
    QComboBox* m_encoding;
    QWidget* m_textCard;
    QLabel* m_empty;
};

} // namespace KelvorTrevix::ui
