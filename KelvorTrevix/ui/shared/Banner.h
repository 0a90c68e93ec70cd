#pragma once
#include <QWidget>

#include <string>

class QLabel;
class QVBoxLayout;

namespace KelvorTrevix::ui {

class SymbolView;

// A framed message: a symbol in the style's colour beside the caller's content, on a rounded
// fill of that colour at 13 %. Colours: warn orange, bad red, ok green.
class Banner : public QWidget {
public:
    enum class Style { warn, bad, ok };

    // The content is any widget (it takes the callout size); it is placed in a column.
    Banner(Style style, std::string symbol, QWidget* content, QWidget* parent = nullptr);
    // A message shown as plain text: a server's or git's words appear as written.
    Banner(Style style, std::string symbol, const QString& message, QWidget* parent = nullptr);

    Style style() const { return m_style; }
    void setStyle(Style style);
    // Adds a further part under the content (a button row, a second line).
    void addContent(QWidget* content);
    QLabel* messageLabel() const { return m_message; }   // none when the caller gave a widget

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Style m_style;
    SymbolView* m_symbol;
    QVBoxLayout* m_column;
    QLabel* m_message = nullptr;
};

} // namespace KelvorTrevix::ui
