#include <KelvorTrevix/ui/foundation/ReadableStyle.h>

#include <design/KelvorTheme.h>
#include <design/Readable.h>
#include <design/ScrollBars.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

#include <algorithm>
#include <functional>
#include <optional>

namespace KelvorTrevix::ui {
namespace {

// An icon read when it is first drawn or measured. The style's own image of a few icons is
// read through Qt's image reader, whose first use looks through every image format plugin and
// loads some: a cost the window's start has no need of, as those icons show only later.
class DeferredIconEngine final : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> read) : m_read(std::move(read)) {}

    // As the style's own engines draw: their pixmap for the rectangle, in device pixels.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, 1.0, mode, state);   // the size is in device pixels already
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return pixmap(size, mode, state).size();
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override { return icon().availableSizes(mode, state); }
    QString iconName() override { return icon().name(); }
    // The style's images of these icons are built in, never missing: saying so reads nothing.
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon& icon()
    {
        if (!m_icon)
            m_icon = m_read();
        return *m_icon;
    }

    std::function<QIcon()> m_read;
    std::optional<QIcon> m_icon;
};

QColor themed(const KelvorDesign::DynamicColor& colour, const QPalette& palette)
{
    const auto value = colour.resolved(KelvorDesign::appearanceForWindowLightness(palette.color(QPalette::Window).lightness()));
    return {value.red, value.green, value.blue};
}

// The chosen one of a row of exclusive choices (a segment, a filter): the style's own pressed
// look is a shade darker than the others, read as pressed or disabled, not as chosen.
bool isChosenSegment(const QStyleOption* option, const QWidget* widget)
{
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return button && (option->state & QStyle::State_On) && (option->state & QStyle::State_Enabled) && button->group()
        && button->group()->exclusive();
}

void fillChosen(const QStyleOption* option, QPainter* painter)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(themed(KelvorDesign::KelvorTheme::accent, option->palette));
    painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter->restore();
}

KelvorDesign::Color designColour(const QColor& colour)
{
    return KelvorDesign::Color::hex(colour.rgb() & 0xFFFFFF);
}

QColor qColour(KelvorDesign::Color colour)
{
    return {colour.red, colour.green, colour.blue};
}

// A scroll bar: the trough and the thumb of the design's scroll bar look (the desktop style's
// white thumb on a grey trough reads backwards, and its dark one is hardly seen); the arrow
// buttons stay the desktop style's.
void drawScrollBar(const QStyleOptionSlider& bar, QPainter* painter, const QWidget* widget, const QStyle* style,
                   const std::function<void(const QStyleOptionSlider&)>& drawButtons)
{
    const auto look = KelvorDesign::scrollBarLook(designColour(bar.palette.color(QPalette::WindowText)),
                                                  designColour(bar.palette.color(QPalette::Window)));
    painter->save();
    painter->fillRect(bar.rect, qColour(look.trough));
    painter->restore();
    QStyleOptionSlider buttons = bar;
    buttons.subControls &= QStyle::SC_ScrollBarAddLine | QStyle::SC_ScrollBarSubLine;
    if (buttons.subControls)
        drawButtons(buttons);
    if (!(bar.subControls & QStyle::SC_ScrollBarSlider) || bar.minimum == bar.maximum)
        return;
    const QRect slider = style->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSlider, widget);
    if (slider.isEmpty())
        return;
    const bool active = (bar.activeSubControls & QStyle::SC_ScrollBarSlider) && (bar.state & (QStyle::State_MouseOver | QStyle::State_Sunken));
    // A rounded bar a little in from the trough's sides, so the trough shows round it.
    const int inset = 3;
    const QRectF thumb = bar.orientation == Qt::Horizontal ? QRectF(slider).adjusted(1, inset, -1, -inset)
                                                           : QRectF(slider).adjusted(inset, 1, -inset, -1);
    const qreal radius = std::min(thumb.width(), thumb.height()) / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(qColour(active ? look.activeThumb : look.thumb));
    painter->drawRoundedRect(thumb, radius, radius);
    painter->restore();
}

template <typename Option>
Option onAccent(const Option& option)
{
    Option chosen = option;
    const QColor ink = themed(KelvorDesign::KelvorTheme::onAccent, option.palette);
    for (auto role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        chosen.palette.setColor(role, ink);
    return chosen;
}

class ReadableStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    static constexpr int buttonPadding = 12;   // each side of a push button's title
    static constexpr int iconTextGap = 6;      // between a push button's icon and its title
    static constexpr int qtIconTextGap = 4;    // what the desktop style leaves

    static bool spacesIconAndText(const QStyleOptionButton& button)
    {
        return !button.icon.isNull() && !button.text.isEmpty() && !(button.features & QStyleOptionButton::HasMenu)
            && button.direction == Qt::LeftToRight;
    }

    // The icon, a gap, then the title, centred together in the button's label rectangle.
    void drawIconThenText(const QStyleOptionButton& button, QPainter* painter, const QWidget* widget) const
    {
        const int textWidth = button.fontMetrics.horizontalAdvance(QString(button.text).remove(QLatin1Char('&'))) + 2;
        const int iconWidth = button.iconSize.width();
        const QRect area = button.rect;
        const int left = area.x() + std::max(0, (area.width() - (iconWidth + iconTextGap + textWidth)) / 2);
        QStyleOptionButton icon = button;
        icon.text.clear();
        icon.rect = QRect(left, area.y(), iconWidth, area.height());
        QStyleOptionButton text = button;
        text.icon = QIcon();
        text.rect = QRect(left + iconWidth + iconTextGap, area.y(), std::max(0, area.right() - (left + iconWidth + iconTextGap) + 1), area.height());
        QProxyStyle::drawControl(CE_PushButtonLabel, &icon, painter, widget);
        // Text alone is centred by the desktop style: give it only its own width from the left.
        text.rect.setWidth(std::min(text.rect.width(), textWidth));
        QProxyStyle::drawControl(CE_PushButtonLabel, &text, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        if (isChosenSegment(option, widget)) {
            if (element == CE_PushButtonBevel) {
                fillChosen(option, painter);
                return;
            }
            if (element == CE_PushButtonLabel) {
                if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
                    const auto chosen = onAccent(*button);
                    return QProxyStyle::drawControl(element, &chosen, painter, widget);
                }
            }
            if (element == CE_ToolButtonLabel) {
                if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
                    const auto chosen = onAccent(*button);
                    return QProxyStyle::drawControl(element, &chosen, painter, widget);
                }
            }
        }
        if (element == CE_PushButtonLabel) {
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option); button && spacesIconAndText(*button)) {
                drawIconThenText(*button, painter, widget);
                return;
            }
        }
        // A drop-down's title too long for it ends in "…" rather than mid-letter at its arrow.
        if (element == CE_ComboBoxLabel) {
            if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option); combo && !combo->editable) {
                QStyleOptionComboBox cut = *combo;
                // The desktop style draws after the icon and a pixel in from each side.
                int room = subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget).width() - 2;
                if (!combo->currentIcon.isNull())
                    room -= combo->iconSize.width() + 4;
                cut.currentText = combo->fontMetrics.elidedText(combo->currentText, Qt::ElideRight, std::max(0, room));
                return QProxyStyle::drawControl(element, &cut, painter, widget);
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    // A framed push button keeps room on both sides of its title (the desktop style's least
    // width leaves a long title 2 to 4 px from its edge), and an icon keeps a gap before it.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents, const QWidget* widget) const override
    {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        // A menu's header: the desktop style draws its title but leaves it out of the menu's
        // width, so a long one is cut at the menu's edge. Its rule follows the title after a
        // margin: without room of its own it runs back into the title's last letter and past
        // the menu's edge.
        if (type == CT_MenuItem) {
            const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            if (item && item->menuItemType == QStyleOptionMenuItem::Separator && !item->text.isEmpty())
                size.setWidth(std::max(size.width(), KelvorDesign::menuHeaderWidth(item->fontMetrics.horizontalAdvance(item->text))));
            return size;
        }
        if (type != CT_PushButton)
            return size;
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (!button || (button->features & QStyleOptionButton::Flat) || button->text.isEmpty())
            return size;
        const int frame = 2 * pixelMetric(PM_DefaultFrameWidth, option, widget);
        const int gap = spacesIconAndText(*button) ? iconTextGap - qtIconTextGap : 0;
        size.setWidth(std::max(size.width(), contents.width() + gap + 2 * buttonPadding + frame));
        return size;
    }

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        // The toolbar's overflow arrow and a text field's clear button: hidden at the start.
        if (which != SP_ToolBarHorizontalExtensionButton && which != SP_ToolBarVerticalExtensionButton
            && which != SP_LineEditClearButton)
            return QProxyStyle::standardIcon(which, option, widget);
        // The option's direction picks the image; the widget isn't read for these icons.
        std::optional<QStyleOption> kept;
        if (option)
            kept = *option;
        QPointer<const ReadableStyle> style(this);
        return QIcon(new DeferredIconEngine([style, which, kept] {
            return style ? style->QProxyStyle::standardIcon(which, kept ? &*kept : nullptr, nullptr) : QIcon();
        }));
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const override
    {
        if (control == CC_ScrollBar) {
            if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
                drawScrollBar(*bar, painter, widget, this, [&](const QStyleOptionSlider& buttons) {
                    QProxyStyle::drawComplexControl(control, &buttons, painter, widget);
                });
                return;
            }
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        if (element == PE_PanelButtonTool && isChosenSegment(option, widget)) {
            fillChosen(option, painter);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if ((element == PE_FrameMenu || element == PE_PanelMenu)
            && KelvorDesign::appearanceForWindowLightness(option->palette.color(QPalette::Window).lightness()) == KelvorDesign::Appearance::dark) {
            // A dark menu's edge: the desktop style's outline is a shade darker than the menu,
            // lost over a dark window; the text colour at part strength shows where it ends.
            QColor edge = option->palette.color(QPalette::Active, QPalette::WindowText);
            edge.setAlphaF(0.32f);
            painter->save();
            painter->setBrush(Qt::NoBrush);
            painter->setPen(QPen(edge, 1));
            painter->drawRect(QRect(option->rect).adjusted(0, 0, -1, -1));
            painter->restore();
            return;
        }
        if (element == PE_FrameLineEdit) {
            // A text field's edge in the text colour at part strength: the desktop style's
            // outline is a shade off the field, lost on the dark surface.
            QColor edge = option->palette.color(option->state & State_Enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text);
            edge.setAlphaF(0.3f);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setBrush(Qt::NoBrush);
            painter->setPen(QPen(edge, 1));
            painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
            painter->restore();
            return;
        }
        if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton)
            return;
        // The edge: the text colour at part strength, which keeps 3:1 on the window, the
        // surfaces and the text fields of both appearances.
        const QPalette::ColorGroup group = option->state & State_Enabled ? QPalette::Active : QPalette::Disabled;
        QColor edge = option->palette.color(group, QPalette::Text);
        edge.setAlphaF(group == QPalette::Active ? 0.6f : 0.35f);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(edge, 1));
        const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        if (element == PE_IndicatorRadioButton)
            painter->drawEllipse(box);
        else
            painter->drawRoundedRect(box, 2, 2);
        painter->restore();
    }
};

} // namespace

QStyle* readableStyle(const QString& base)
{
    return new ReadableStyle(base);
}

} // namespace KelvorTrevix::ui
