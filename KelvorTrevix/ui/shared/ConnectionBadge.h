#pragma once
#include <TrevixKit/model/Connection.h>

#include <QWidget>

class QPainter;

#include <optional>

namespace KelvorTrevix::ui {

// A connection kind as a small outlined tag ("WS", "MQTT") in the kind's colour, with the
// kind's full name as its tooltip. It keeps its own size; with a width it stands at the
// leading edge of a frame that wide.
class ConnectionBadge : public QWidget {
public:
    explicit ConnectionBadge(TrevixKit::ConnectionKind kind, std::optional<int> width = std::nullopt, QWidget* parent = nullptr);

    TrevixKit::ConnectionKind kind() const { return m_kind; }
    void setKind(TrevixKit::ConnectionKind kind);
    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Paints the tag at the leading edge of `room`, centred in its height: the one drawing of
    // the tag, for this widget and for lists that paint their rows (a selected row passes its
    // text colour). Returns the tag's width.
    static int paint(QPainter&, const QRect& room, TrevixKit::ConnectionKind, const QColor& colour,
                     Qt::LayoutDirection = Qt::LeftToRight);
    // The tag's font: small bold capitals.
    static QFont tagFont();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    static QSize tagSize(const QString& text);
    void describe();

    TrevixKit::ConnectionKind m_kind;
    std::optional<int> m_width;
};

} // namespace KelvorTrevix::ui
