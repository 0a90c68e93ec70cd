/*
 * Builds a window-modal dialog from a column of rows: a title on top, then texts and widgets, then
 * one row of buttons. The button row is made by the first button added and stays last, whatever is
 * added later. The width is fixed and grows only when the buttons need more, while the height
 * follows the wrapped rows. Escape and closing the window are both governed by m_closesOnEscape.
 */
#include <KelvorTrevix/ui/shared/GitSheet.h>

#include <KelvorTrevix/ui/shared/SymbolView.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

namespace {

// Keeps a label's colour on its shade when the palette changes (light to dark).
class ShadeKeeper : public QObject {
public:
    // The label is the parent, so the keeper lives as long as the label it watches.
    ShadeKeeper(QLabel* label, KelvorDesign::Shade shade) : QObject(label), m_label(label), m_shade(shade)
    {
        label->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        // setPalette() in apply() sends the label a PaletteChange of its own before it returns;
        // without m_applying that would call apply() again without end.
        if (event->type() == QEvent::PaletteChange && !m_applying)
            apply();
        return false;
    }

private:
    void apply()
    {
        m_applying = true;
        QPalette palette = m_label->palette();
        // The shade is worked out from the parent's palette, because the label's own already
        // carries the colour set here earlier.
        palette.setColor(QPalette::WindowText, shadeColor(m_shade, m_label->parentWidget() ? m_label->parentWidget()->palette()
                                                                                              : m_label->palette()));
        m_label->setPalette(palette);
        m_applying = false;
    }

    QLabel* m_label;
    KelvorDesign::Shade m_shade;
    bool m_applying = false;
};

} // namespace

void setShade(QLabel* label, KelvorDesign::Shade shade)
{
    for (auto* keeper : label->findChildren<ShadeKeeper*>(Qt::FindDirectChildrenOnly))
        delete keeper;
    new ShadeKeeper(label, shade);
}

namespace {

// The sheet's width is fixed, but never narrower than its buttons: squeezed, a button shows
// the middle of its title ("hoose a File or Folder").
void widenForButtons(QDialog* sheet, QHBoxLayout* buttons, QVBoxLayout* column)
{
    const QMargins margins = column->contentsMargins();
    // With buttons 420 wide and margins of 20 on both sides, 460 is needed: a sheet of 400 grows
    // to 460, one of 500 stays.
    const int needed = buttons->sizeHint().width() + margins.left() + margins.right();
    if (needed > sheet->width())
        sheet->setFixedWidth(needed);
}

} // namespace

GitSheet::GitSheet(const std::string& name, int width, QWidget* window) : QDialog(window)
{
    setObjectName(QString::fromStdString(name));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(width);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(20, 20, 20, 20);
    m_column->setSpacing(12);
    // A minimum worked out from the wrapping texts at narrower widths than the fixed one would
    // leave gaps between the rows: the sheet takes its size hint instead.
    m_column->setSizeConstraint(QLayout::SetNoConstraint);
}

QSize GitSheet::sizeHint() const
{
    // Without a wrapping row the plain hint will do. Otherwise the height is the one the rows need
    // at the sheet's present width.
    if (!m_column->hasHeightForWidth())
        return QDialog::sizeHint();
    return {width(), m_column->totalHeightForWidth(width())};
}

void GitSheet::setTitle(const std::string& symbol, const QString& title)
{
    setWindowTitle(title);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(new SymbolView(symbol, 16));
    m_title = plainLabel(title);
    m_title->setObjectName(QStringLiteral("sheet.title"));
    m_title->setFont(headlineFont());
    m_title->setWordWrap(true);
    row->addWidget(m_title, 1);
    // Put in at index 0, so the title is on top even when rows were added before it.
    m_column->insertLayout(0, row);
}

QLabel* GitSheet::addText(const QString& text, std::optional<KelvorDesign::Shade> shade)
{
    auto* label = plainLabel(text, this);
    label->setWordWrap(true);
    if (shade)
        setShade(label, *shade);
    addWidget(label);
    return label;
}

void GitSheet::addWidget(QWidget* widget)
{
    // The button row is the last item, so a late widget goes in just before it: with a title, a
    // text and the buttons, count() is 3 and the index is 2.
    if (m_buttons)
        m_column->insertWidget(m_column->count() - 1, widget);
    else
        m_column->addWidget(widget);
}

QPushButton* GitSheet::addButton(const std::string& name, const QString& text, std::function<void()> action, bool isDefault,
                                 bool isCancel)
{
    makeButtonRow();
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::fromStdString(name));
    button->setAutoDefault(false);
    button->setDefault(isDefault);
    // Copied here before the connection below moves action away. A click runs the action and
    // nothing more, so closing the sheet is up to the action.
    if (isCancel)
        m_cancel = action;
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    m_buttons->addWidget(button);
    widenForButtons(this, m_buttons, m_column);
    return button;
}

void GitSheet::makeButtonRow()
{
    if (m_buttons)
        return;
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
    m_column->addLayout(m_buttons);
}

QPushButton* GitSheet::addLeadingButton(const std::string& name, const QString& text)
{
    makeButtonRow();
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::fromStdString(name));
    button->setAutoDefault(false);
    // m_leading steps past each button put in, so leading buttons keep the order of the calls.
    m_buttons->insertWidget(m_leading++, button);
    widenForButtons(this, m_buttons, m_column);
    return button;
}

void GitSheet::reject()
{
    // The cancel action runs even when the sheet then stays open. It must not call reject()
    // itself, which would run it again, and must leave the sheet alive, as m_closesOnEscape is
    // read afterwards.
    if (m_cancel)
        m_cancel();
    if (m_closesOnEscape)
        QDialog::reject();
}

void GitSheet::closeEvent(QCloseEvent* event)
{
    if (!m_closesOnEscape) {
        event->ignore();
        return;
    }
    // For a visible dialog the base class calls reject(), so closing the window runs the cancel
    // action too.
    QDialog::closeEvent(event);
}

} // namespace KelvorTrevix::ui
