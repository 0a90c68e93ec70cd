#pragma once
#include <QWidget>

#include <optional>
#include <string>

class QLabel;

namespace KelvorTrevix::ui {

class SymbolView;

// The note of an empty pane: a large faint symbol, a title and an optional message, centred
// in all the space the pane offers. Texts are shown as plain text: a message from a server
// or a file ("<a href=…>") shows as written.
class EmptyNote : public QWidget {
public:
    EmptyNote(std::string symbol, QString title, std::optional<QString> message = std::nullopt, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }   // none without a message
    SymbolView* symbolView() const { return m_symbol; }

    // As narrow as its pane: the message rewraps to the width it is given.
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void applyColours();
    void fitMessage(int width);

    SymbolView* m_symbol;
    QLabel* m_title;
    QLabel* m_message = nullptr;
};

} // namespace KelvorTrevix::ui
