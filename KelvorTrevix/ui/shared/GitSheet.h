#pragma once
#include <KelvorTrevix/ui/shared/PlainLabel.h>
#include <design/Shade.h>

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace KelvorTrevix::ui {

// The frame every git sheet shares: a column with a 20-pixel margin and 12 pixels between its
// parts, a fixed width, a headline title with its symbol, and a closing row of buttons. Every
// text from outside (git, servers, names) is shown as plain text.
class GitSheet : public QDialog {
public:
    GitSheet(const std::string& name, int width, QWidget* window);

    void setTitle(const std::string& symbol, const QString& title);
    // A wrapping plain-text line; secondary style unless a shade is given.
    QLabel* addText(const QString& text, std::optional<KelvorDesign::Shade> shade = KelvorDesign::Shade::secondary);
    void addWidget(QWidget* widget);
    QVBoxLayout* column() const { return m_column; }

    // The closing row: flexible space, then the buttons in order. The cancel button answers
    // Escape, the default one Return.
    QPushButton* addButton(const std::string& name, const QString& text, std::function<void()> action, bool isDefault = false,
                           bool isCancel = false);
    // A button before the flexible space of the closing row, in order.
    QPushButton* addLeadingButton(const std::string& name, const QString& text);
    // Escape: the cancel button's action; a sheet that closes only through its model leaves
    // itself open and lets the model close it.
    void setClosesOnEscape(bool closes) { m_closesOnEscape = closes; }

    void reject() override;
    // The height its rows take at the sheet's fixed width, wrapped texts included.
    QSize sizeHint() const override;

protected:
    // A sheet that only its model closes ignores the window's close button.
    void closeEvent(QCloseEvent* event) override;

private:
    QVBoxLayout* m_column;
    QHBoxLayout* m_buttons = nullptr;
    int m_leading = 0;
    void makeButtonRow();
    QLabel* m_title = nullptr;
    std::function<void()> m_cancel;
    bool m_closesOnEscape = true;
};

// Colours a label with a shade of the palette, resolved again on a palette change.
void setShade(QLabel* label, KelvorDesign::Shade shade);

} // namespace KelvorTrevix::ui
