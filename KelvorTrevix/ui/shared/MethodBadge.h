#pragma once
#include <QWidget>

#include <optional>
#include <string>

namespace KelvorTrevix::ui {

// An HTTP method as a coloured word ("GET", "DEL"): bold monospaced text, no background.
// With a width the badge is exactly that wide, its text at the leading edge.
class MethodBadge : public QWidget {
public:
    explicit MethodBadge(std::string method, std::optional<int> width = std::nullopt, QWidget* parent = nullptr);

    void setMethod(std::string method);
    const std::string& method() const { return m_method; }
    QString text() const;   // the badge text
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::string m_method;
    std::optional<int> m_width;
};

} // namespace KelvorTrevix::ui
