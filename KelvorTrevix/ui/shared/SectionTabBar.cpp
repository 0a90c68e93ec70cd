/*
 * Lays out a row of checkable section tabs and folds those that do not fit into a menu. A click on
 * a tab or a menu entry goes through choose(), which marks the section, folds again and then emits
 * the signal; setSelection() called from outside does the same without a signal. Tabs and section
 * names share one index, and a tab's hidden state is the only record that it is folded. Each tab
 * measures its title, badge and mark, and the folding works from those size hints.
 */
#include <KelvorTrevix/model/shared/SharedViewTexts.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/shared/SectionTabBar.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace KelvorTrevix::ui {

using KelvorDesign::Shade;

namespace {
// Used both by the layout and in the width sums of sizeHint() and fold(). If the two differed,
// tabs would fold too early or too late.
constexpr int itemSpacing = 18;
constexpr int partSpacing = 4;
constexpr int tabVerticalPadding = 8;
constexpr int barHeight = 2;
constexpr int markSide = 5;
} // namespace

SectionTabBar::SectionTabBar(std::string identifier, std::vector<std::string> items, Labeller label, QWidget* parent)
    : QWidget(parent)
    , m_identifier(std::move(identifier))
    , m_items(std::move(items))
    , m_label(std::move(label))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(itemSpacing);
    for (const auto& item : m_items) {
        auto* button = new SectionTab(m_label(item), this);
        button->setObjectName(QString::fromStdString(m_identifier + "." + item));
        button->setCheckable(true);   // the checked state is the selected trait for assistive tools
        // The click has already toggled the checkable button, so a second click on the selected
        // tab unchecks it; choose() checks it again.
        connect(button, &QAbstractButton::clicked, this, [this, item] { choose(item); });
        layout->addWidget(button, 0, Qt::AlignVCenter);
        m_buttons.push_back(button);
    }
    m_more = new QToolButton(this);
    m_more->setObjectName(QString::fromStdString(m_identifier + ".more"));
    m_more->setAutoRaise(true);
    m_more->setIcon(Icons::icon("chevron.down"));
    m_more->setFocusPolicy(Qt::TabFocus);
    m_more->setToolTip(QString::fromStdString(moreSectionsHelp()));
    m_more->setAccessibleName(QString::fromStdString(moreSectionsHelp()));
    m_more->hide();
    connect(m_more, &QToolButton::clicked, this, [this] { showMoreMenu(); });
    layout->addWidget(m_more, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Comes last because it ends in fold(), which reads every tab and m_more.
    setSelection(std::nullopt);
}

// Marks before it emits, so a listener that reads selection() gets the new section. Clicking the
// section already selected emits too.
void SectionTabBar::choose(const std::string& section)
{
    setSelection(section);   // at once, without animation; the owner follows the signal
    Q_EMIT selected(QString::fromStdString(section));
}

// Emits nothing, so an owner may call it in answer to `selected` without starting a loop.
void SectionTabBar::setSelection(std::optional<std::string> section)
{
    m_selection = std::move(section);
    for (std::size_t index = 0; index < m_items.size(); ++index)
        m_buttons[index]->setChecked(m_selection && *m_selection == m_items[index]);
    fold();   // a section chosen from the menu comes into the row
}

// The cast holds because the constructor puts nothing but SectionTab objects into m_buttons.
void SectionTabBar::relabel()
{
    for (std::size_t index = 0; index < m_items.size(); ++index)
        static_cast<SectionTab*>(m_buttons[index])->setLabel(m_label(m_items[index]));
    fold();
}

// Counts folded tabs too, so the bar keeps asking for the room to show them all. Tabs 60, 70 and
// 50 wide give 60 + (70 + 18) + (50 + 18) = 216.
QSize SectionTabBar::sizeHint() const
{
    int width = 0, height = 0;
    for (const QAbstractButton* tab : m_buttons) {
        width += tab->sizeHint().width() + (width ? itemSpacing : 0);
        height = std::max(height, tab->sizeHint().height());
    }
    return {width, std::max(height, m_more->sizeHint().height())};
}

// With tabs 60, 70 and 50 wide and a menu button of 20, the least width is 70 + 18 + 20 = 108. A
// lone tab of 60 gives 60, not 98, as it never needs the button.
QSize SectionTabBar::minimumSizeHint() const
{
    int widest = 0;
    for (const QAbstractButton* tab : m_buttons)
        widest = std::max(widest, tab->sizeHint().width());
    const QSize whole = sizeHint();
    return {std::min(whole.width(), widest + itemSpacing + m_more->sizeHint().width()), whole.height()};
}

void SectionTabBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fold();
}

bool SectionTabBar::event(QEvent* event)
{
    // A section grows (semibold when selected, a new badge) or the font changes: fold again.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::FontChange)
        fold();
    return QWidget::event(event);
}

// Decides from size hints, not from current widths, so a hidden tab is weighed like a shown one.
// isVisibleTo(this) asks whether a tab would show once the bar does, so folding also works before
// the bar is on screen. Changing a tab's visibility leads back here through event(); a pass that
// finds nothing to change ends that chain.
void SectionTabBar::fold()
{
    std::vector<int> widths;
    std::optional<std::size_t> chosen;
    for (std::size_t index = 0; index < m_items.size(); ++index) {
        widths.push_back(m_buttons[index]->sizeHint().width());
        if (m_selection && *m_selection == m_items[index])
            chosen = index;
    }
    const auto shown = shownSections(widths, itemSpacing, width(), m_more->sizeHint().width(), chosen);
    bool folded = false;
    for (std::size_t index = 0; index < m_items.size(); ++index) {
        // setVisible only on a change: each call asks the layout again.
        if (m_buttons[index]->isVisibleTo(this) != shown[index])
            m_buttons[index]->setVisible(shown[index]);
        folded = folded || !shown[index];
    }
    if (m_more->isVisibleTo(this) != folded)
        m_more->setVisible(folded);
}

void SectionTabBar::showMoreMenu()
{
    // Not run in a loop of its own: the bar may go (its tab closed) while the menu is open.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (std::size_t index = 0; index < m_items.size(); ++index) {
        // Reads the state fold() left behind, so the menu holds just the folded sections, in bar
        // order.
        if (m_buttons[index]->isVisibleTo(this))
            continue;
        const auto* tab = static_cast<SectionTab*>(m_buttons[index]);
        QString title = tab->label().title;
        if (tab->label().badge)
            title += QStringLiteral(" (") + *tab->label().badge + QLatin1Char(')');
        // A menu reads "&" as a shortcut mark.
        QAction* action = menu->addAction(title.replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setObjectName(QString::fromStdString(m_identifier + "." + m_items[index]));
        const std::string item = m_items[index];
        connect(action, &QAction::triggered, this, [this, item] { choose(item); });
    }
    menu->popup(m_more->mapToGlobal(QPoint(0, m_more->height())));
}

// Finds folded tabs as well, which are hidden but still there. Gives null for a name that is no
// item.
QAbstractButton* SectionTabBar::button(const std::string& section) const
{
    for (std::size_t index = 0; index < m_items.size(); ++index)
        if (m_items[index] == section)
            return m_buttons[index];
    return nullptr;
}

SectionTab::SectionTab(SectionTabBar::Label label, QWidget* parent)
    : QAbstractButton(parent)
    , m_label(std::move(label))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Its whole title always: a narrow bar folds sections into its menu instead.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(m_label.title);
    // toggled comes only when the checked state really changes, so tabs that setSelection() leaves
    // as they were are not laid out again.
    connect(this, &QAbstractButton::toggled, this, [this] {
        updateGeometry();   // semibold is wider
        updateToolTip();
        update();
    });
}

void SectionTab::setLabel(SectionTabBar::Label label)
{
    // Relabelled on every edit of what the bar labels: an unchanged label costs no relayout.
    if (label.title == m_label.title && label.badge == m_label.badge && label.marked == m_label.marked)
        return;
    m_label = std::move(label);
    setText(m_label.title);
    updateGeometry();
    updateToolTip();
    update();
}

QFont SectionTab::titleFont() const
{
    QFont font = this->font();
    font.setWeight(isChecked() ? QFont::DemiBold : QFont::Normal);
    return font;
}

// Must add up the same gaps that paintEvent() steps over. A badge 9 wide with a mark takes 4 + 9 +
// 4 + 5 = 22; with neither it is 0.
int SectionTab::trailingWidth() const
{
    int width = 0;
    if (m_label.badge)
        width += partSpacing + QFontMetrics(captionFont()).horizontalAdvance(*m_label.badge);
    if (m_label.marked)
        width += partSpacing + markSide;
    return width;
}

QSize SectionTab::sizeHint() const
{
    const QFontMetrics title(titleFont());
    int height = title.height();
    if (m_label.badge)
        height = std::max(height, QFontMetrics(captionFont()).height());
    // Whole pixels up from the title's exact width: what the title is cut against.
    const int titleWidth = int(std::ceil(QFontMetricsF(titleFont()).horizontalAdvance(m_label.title)));
    return {titleWidth + trailingWidth(), height + 2 * tabVerticalPadding};
}

QSize SectionTab::minimumSizeHint() const
{
    return sizeHint();
}

// At a tab width of 60 with 22 trailing, the room is 38 and a title 48.3 wide is elided; at 71 the
// room is 49 and it stays whole. The room never goes below 0.
QString SectionTab::shownTitle() const
{
    const int room = std::max(0, width() - trailingWidth());
    if (QFontMetricsF(titleFont()).horizontalAdvance(m_label.title) <= room)
        return m_label.title;
    return QFontMetrics(titleFont()).elidedText(m_label.title, Qt::ElideRight, room);
}

void SectionTab::updateToolTip()
{
    setToolTip(shownTitle() == m_label.title ? QString() : m_label.title);
}

void SectionTab::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    updateToolTip();
}

// Reports the same font, room and cut title that paintEvent() draws with, so the two have to
// change together.
std::vector<KelvorDesign::PlacedText> SectionTab::paintedTexts() const
{
    const QFontMetricsF title(titleFont());
    return {{m_label.title.toStdString(), shownTitle().toStdString(), title.horizontalAdvance(m_label.title),
             double(std::max(0, width() - trailingWidth())), toolTip().toStdString()}};
}

void SectionTab::paintEvent(QPaintEvent*)
{
    const bool selected = isChecked();
    const QPalette& colours = palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The text sits between the paddings, which leaves the bottom strip free for the accent bar.
    const QRect row(0, tabVerticalPadding, width(), height() - 2 * tabVerticalPadding);
    int x = 0;

    const QFont title = titleFont();
    painter.setFont(title);
    painter.setPen(shadeColor(selected ? Shade::primary : Shade::secondary, colours));
    const QString shown = shownTitle();
    // Measured from the cut title, so the badge and mark follow what is really drawn.
    const int titleWidth = QFontMetrics(title).horizontalAdvance(shown);
    painter.drawText(QRect(x, row.y(), titleWidth, row.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    x += titleWidth;

    if (m_label.badge) {
        const QFont caption = captionFont();
        painter.setFont(caption);
        painter.setPen(shadeColor(selected ? Shade::accent : Shade::secondary, colours));
        const int badgeWidth = QFontMetrics(caption).horizontalAdvance(*m_label.badge);
        x += partSpacing;
        painter.drawText(QRect(x, row.y(), badgeWidth, row.height()), Qt::AlignLeft | Qt::AlignVCenter, *m_label.badge);
        x += badgeWidth;
    }
    if (m_label.marked) {
        x += partSpacing;
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadeColor(Shade::green, colours));
        // QRect::center() rounds down, and the added 0.5 makes up for it: a row from 8 with height
        // 17 has centre 16, so the dot runs from 14 to 19 around the true middle, 16.5.
        painter.drawEllipse(QRectF(x, row.center().y() - markSide / 2.0 + 0.5, markSide, markSide));
    }
    if (selected)
        painter.fillRect(QRect(0, height() - barHeight, width(), barHeight), shadeColor(Shade::accent, colours));
    if (hasFocus()) {
        QPen focus(shadeColor(Shade::accent, colours), 1, Qt::DotLine);
        painter.setPen(focus);
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset puts the one-pixel pen on whole pixels and keeps it inside the tab.
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

} // namespace KelvorTrevix::ui
