#pragma once
// The one-line status of a connection tab in its address bar: idle, connecting, open with its
// running time, reconnecting with the countdown, closed with the short reason (the whole
// sentence in the tooltip), or the same for a gRPC call. A timer ticks once a second while
// the line is visible.
#include <KelvorTrevix/model/connection/ConnectionEditorTexts.h>

#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QTimer;

namespace KelvorTrevix {
class ConnectionTab;
}

namespace KelvorTrevix::ui {

class LiveDot;

class StatusSpinner;

class ConnectionStatusView : public QWidget {
public:
    explicit ConnectionStatusView(std::shared_ptr<ConnectionTab> tab, QWidget* parent = nullptr);

    QLabel* textLabel() const { return m_text; }
    const ConnectionStatusLine& line() const { return m_line; }
    // Rebuilds the line for `now` (the timer and the state changes call it with the wall clock).
    void refresh();
    // The wall clock the line reads; tests and scenes may fix it.
    std::function<TrevixKit::ConnectionSession::Date()> now;

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void changeEvent(QEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void elide();

    std::weak_ptr<ConnectionTab> m_tab;
    ConnectionStatusLine m_line;
    // What the widgets show now: the line was set at least once, for a closed session, in
    // the palette with this key.
    bool m_shown = false;
    bool m_shownClosed = false;
    qint64 m_shownPalette = 0;
    // The tab's writes beyond the message text when the line was last built.
    std::uint64_t m_seenOtherWrites = 0;
    StatusSpinner* m_spinner;
    LiveDot* m_dot;
    QLabel* m_text;
    QTimer* m_timer;
};

// A small indeterminate progress indicator: a turning arc in the secondary text colour.
class StatusSpinner : public QWidget {
public:
    explicit StatusSpinner(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {12, 12}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QTimer* m_timer;
    int m_angle = 0;
};

} // namespace KelvorTrevix::ui
