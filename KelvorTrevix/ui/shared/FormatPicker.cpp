/*
 * Offers one choice in two forms, a row of exclusive buttons and a combo box, stacked so that one
 * shows at a time. Both forms and m_index are kept on the same index by setCurrentIndex(),
 * whichever form is visible. User input from either goes through choose(), which reports real
 * changes; the format picker turns the reported index into a message format.
 */
#include <KelvorTrevix/ui/shared/FormatPicker.h>

#include <KelvorTrevix/ui/shared/SegmentButton.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QToolButton>

namespace KelvorTrevix::ui {

using TrevixKit::ConnectionMessage;

SegmentedOrMenu::SegmentedOrMenu(QStringList titles, QString accessibleName, QWidget* parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_segments(new QWidget(this))
    , m_group(new QButtonGroup(this))
    , m_menu(new QComboBox(this))
{
    setAccessibleName(accessibleName);
    auto* row = new QHBoxLayout(m_segments);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_group->setExclusive(true);
    for (int index = 0; index < titles.size(); ++index) {
        auto* button = new SegmentButton(m_segments);
        button->setText(titles[index]);
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setAccessibleName(titles[index]);
        button->setFocusPolicy(Qt::StrongFocus);
        // The button's id is its index in titles, which is also its row in the menu, so one number
        // serves both forms.
        m_group->addButton(button, index);
        row->addWidget(button);
        m_menu->addItem(titles[index]);
    }
    m_menu->setAccessibleName(accessibleName);
    // Needs at least one title: the first is the choice until another is set.
    m_group->button(0)->setChecked(true);
    // idClicked and activated come from user actions alone, so the setters in setCurrentIndex() do
    // not lead back here.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int index) { choose(index); });
    connect(m_menu, &QComboBox::activated, this, [this](int index) { choose(index); });
    m_stack->addWidget(m_segments);
    m_stack->addWidget(m_menu);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QToolButton* SegmentedOrMenu::segment(int index) const
{
    return qobject_cast<QToolButton*>(m_group->button(index));
}

void SegmentedOrMenu::setSegmented(bool segmented)
{
    if (segmented == m_segmented)
        return;
    // Read before the page is switched, since hiding the focused page takes the focus from it.
    const bool hadFocus = m_segments->isAncestorOf(focusWidget()) || m_menu->hasFocus();
    m_segmented = segmented;
    m_stack->setCurrentWidget(segmented ? m_segments : static_cast<QWidget*>(m_menu));
    if (hadFocus)
        (segmented ? static_cast<QWidget*>(m_group->button(m_index)) : m_menu)->setFocus();
    updateGeometry();
}

void SegmentedOrMenu::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_menu->count())
        return;
    m_index = index;
    m_group->button(index)->setChecked(true);
    m_menu->setCurrentIndex(index);
}

void SegmentedOrMenu::choose(int index)
{
    // Compared before setCurrentIndex() overwrites m_index. Clicking segment 2 while 2 is current
    // reports nothing; clicking it while 1 is current reports 2.
    const bool changed = index != m_index;
    setCurrentIndex(index);
    if (changed && onChosen)
        onChosen(index);
}

FormatPicker::FormatPicker(QWidget* parent)
    : SegmentedOrMenu(
          [] {
              QStringList titles;
              for (auto format : ConnectionMessage::allFormats)
                  titles << QString::fromStdString(ConnectionMessage::title(format));
              return titles;
          }(),
          QCoreApplication::translate("ConnectionEditor", "Format"), parent)
{
    setObjectName(QStringLiteral("connection.format"));
    // The picker uses onChosen for itself: a caller that replaces it stops onFormat from being
    // called.
    onChosen = [this](int index) {
        if (onFormat)
            onFormat(ConnectionMessage::allFormats.at(static_cast<std::size_t>(index)));
    };
}

void FormatPicker::setFormat(ConnectionMessage::Format format)
{
    // A format that is not in allFormats leaves the current choice as it is.
    for (std::size_t index = 0; index < ConnectionMessage::allFormats.size(); ++index)
        if (ConnectionMessage::allFormats[index] == format)
            setCurrentIndex(static_cast<int>(index));
}

ConnectionMessage::Format FormatPicker::format() const
{
    return ConnectionMessage::allFormats.at(static_cast<std::size_t>(currentIndex()));
}

} // namespace KelvorTrevix::ui
