#pragma once
// The frame the main window's own sheets share: a column with a 20-pixel margin on the theme's
// surface, a fixed width, a title in the large semibold font, and a closing row of flexible
// space then buttons: Cancel answers Escape, the prominent default button Return.
#include <QDialog>

#include <functional>
#include <string>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace KelvorTrevix::ui {

class ShellSheetFrame : public QDialog {
public:
    // `name` prefixes the object names of the parts ("import" gives "import.title").
    ShellSheetFrame(const std::string& name, int width, int spacing, QWidget* window);

    QLabel* addTitle(const QString& title);
    QVBoxLayout* column() const { return m_column; }
    // The closing row, made on first use: a button before the flexible space, then the
    // buttons after it in order.
    QPushButton* addLeadingButton(const std::string& name, const QString& text, std::function<void()> action);
    QPushButton* addCancelButton(const QString& text);
    // Accent-filled, Return's button.
    QPushButton* addDefaultButton(const std::string& name, const QString& text, std::function<void()> action);
    // A plain default button (Return) without the accent.
    QPushButton* addPlainDefaultButton(const std::string& name, const QString& text, std::function<void()> action);

    const std::string& name() const { return m_name; }
    QString childName(const std::string& part) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QHBoxLayout* buttonRow();

    std::string m_name;
    QVBoxLayout* m_column;
    QHBoxLayout* m_buttons = nullptr;
};

// A label whose text is shown in the palette's secondary text colour, kept on palette changes.
QLabel* shellSecondaryLabel(const QString& text, QWidget* parent);

} // namespace KelvorTrevix::ui
