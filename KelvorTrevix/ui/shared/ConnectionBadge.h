#pragma once
#include <TrevixKit/model/Connection.h>

#include <QWidget>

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

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QSize tagSize() const;
    void describe();

    TrevixKit::ConnectionKind m_kind;
    std::optional<int> m_width;
};

} // namespace KelvorTrevix::ui
