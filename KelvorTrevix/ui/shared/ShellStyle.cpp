#include <KelvorTrevix/ui/shared/ShellStyle.h>

#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <design/KelvorTheme.h>
#include <design/Readable.h>

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPushButton>

namespace KelvorTrevix::ui {
namespace {

const char* const filterName = "prominentLook";

// The symbol's shape in one colour.
QPixmap tinted(const QPixmap& shape, const QColor& colour)
{
    QPixmap painted = shape;
    QPainter painter(&painted);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(painted.rect(), colour);
    return painted;
}

void applyProminent(QPushButton* button)
{
    // The button's own palette takes the style sheet's fill: the surroundings decide the appearance.
    const QPalette palette = button->parentWidget() ? button->parentWidget()->palette() : QApplication::palette();
    const QColor accent = themeColor(KelvorDesign::KelvorTheme::accent, palette);
    const QColor onAccent = themeColor(KelvorDesign::KelvorTheme::onAccent, palette);
    // Disabled, it looks as the other disabled buttons do: the palette's faded title on a faint
    // face of the text colour, not a brighter grey that reads as one to press.
    const auto design = [](const QColor& colour) {
        return KelvorDesign::Color {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
                                    static_cast<std::uint8_t>(colour.blue())};
    };
    const QColor disabled = palette.color(QPalette::Disabled, QPalette::ButtonText);
    const QColor disabledFill = qColor(KelvorDesign::disabledFace(design(palette.color(QPalette::WindowText)),
                                                                  design(palette.color(QPalette::Window)), appearanceOf(palette)));
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px;"
                                         " padding: 5px 14px; }"
                                         "QPushButton:disabled { background: %3; color: %4; }"
                                         "QPushButton:focus { outline: none; border: 2px solid %5; }")
                              .arg(accent.name(QColor::HexArgb), onAccent.name(QColor::HexArgb), disabledFill.name(QColor::HexArgb),
                                   disabled.name(QColor::HexArgb), palette.color(QPalette::Highlight).name()));
    // The symbol in the title's colour, enabled and disabled: the icon table draws in the
    // window's text colour, which the accent swallows.
    if (!button->icon().isNull()) {
        const QPixmap shape = button->icon().pixmap(button->iconSize(), button->devicePixelRatioF(), QIcon::Normal);
        QIcon symbol;
        symbol.addPixmap(tinted(shape, onAccent), QIcon::Normal);
        symbol.addPixmap(tinted(shape, disabled), QIcon::Disabled);
        button->setIcon(symbol);
    }
}

// Re-applies the colours when the palette changes (light to dark).
class ProminentFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
            auto* button = static_cast<QPushButton*>(watched);
            if (!m_applying) {
                m_applying = true;
                applyProminent(button);
                m_applying = false;
            }
        }
        return false;
    }

private:
    bool m_applying = false;
};

} // namespace

void makeProminent(QPushButton* button)
{
    applyProminent(button);
    button->setProperty("prominent", true);
    if (!button->findChild<ProminentFilter*>(QLatin1String(filterName), Qt::FindDirectChildrenOnly)) {
        auto* filter = new ProminentFilter(button);
        filter->setObjectName(QLatin1String(filterName));
        button->installEventFilter(filter);
    }
}

void makePlain(QPushButton* button)
{
    delete button->findChild<ProminentFilter*>(QLatin1String(filterName), Qt::FindDirectChildrenOnly);
    button->setProperty("prominent", false);
    button->setStyleSheet({});
}

} // namespace KelvorTrevix::ui
