/*
 * Builds a window-modal dialog from the top down: callers add a title and their own content to one
 * column, then buttons to a row at its end. The row joins the column when the first button is
 * added, so content appended to the column after that lands below the buttons. Every part is named
 * after the sheet through childName, which lets it be found by object name.
 */
#include <KelvorTrevix/ui/shell/ShellSheetFrame.h>

#include <KelvorTrevix/ui/shared/GitSheet.h>
#include <KelvorTrevix/ui/shared/PlainLabel.h>
#include <KelvorTrevix/ui/shared/ShellStyle.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

ShellSheetFrame::ShellSheetFrame(const std::string& name, int width, int spacing, QWidget* window)
    : QDialog(window)
    , m_name(name)
{
    setObjectName(QString::fromStdString(name));
    // Blocks only the parent window and its ancestors, not the application's other windows.
    setWindowModality(Qt::WindowModal);
    setFixedWidth(width);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(20, 20, 20, 20);
    m_column->setSpacing(spacing);
}

QString ShellSheetFrame::childName(const std::string& part) const
{
    return QString::fromStdString(m_name + "." + part);
}

QLabel* ShellSheetFrame::addTitle(const QString& title)
{
    setWindowTitle(title);
    QLabel* label = plainLabel(title, this);
    label->setObjectName(childName("title"));
    label->setFont(systemFont(17, QFont::DemiBold));
    m_column->addWidget(label);
    return label;
}

QHBoxLayout* ShellSheetFrame::buttonRow()
{
    if (!m_buttons) {
        m_buttons = new QHBoxLayout;
        m_buttons->setSpacing(8);
        // The stretch pushes later buttons to the right and marks where the leading ones end.
        m_buttons->addStretch(1);
        m_column->addLayout(m_buttons);
    }
    return m_buttons;
}

QPushButton* ShellSheetFrame::addLeadingButton(const std::string& name, const QString& text, std::function<void()> action)
{
    QHBoxLayout* row = buttonRow();
    auto* button = new QPushButton(text, this);
    button->setObjectName(childName(name));
    // Buttons in a dialog are auto-default unless told otherwise, and Return would then press this
    // one while it has the focus.
    button->setAutoDefault(false);
    // The action is called unchecked, so it must not be empty.
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    // Before the flexible space and the buttons already on its left.
    int at = 0;
    // Stops at the stretch, so leading buttons keep their order: the first goes in at 0, the
    // second at 1.
    while (at < row->count() && !row->itemAt(at)->spacerItem())
        ++at;
    row->insertWidget(at, button);
    return button;
}

QPushButton* ShellSheetFrame::addCancelButton(const QString& text)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(childName("cancel"));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, &QDialog::reject);
    buttonRow()->addWidget(button);
    return button;
}

QPushButton* ShellSheetFrame::addPlainDefaultButton(const std::string& name, const QString& text, std::function<void()> action)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(childName(name));
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    buttonRow()->addWidget(button);
    return button;
}

QPushButton* ShellSheetFrame::addDefaultButton(const std::string& name, const QString& text, std::function<void()> action)
{
    QPushButton* button = addPlainDefaultButton(name, text, std::move(action));
    makeProminent(button);
    return button;
}

void ShellSheetFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The palette is read at each paint, so a new one takes effect with the next repaint.
    painter.fillRect(rect(), themeColor(KelvorDesign::KelvorTheme::surface, palette()));
}

QLabel* shellSecondaryLabel(const QString& text, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent);
    label->setWordWrap(true);
    setShade(label, KelvorDesign::Shade::secondary);
    return label;
}

} // namespace KelvorTrevix::ui
