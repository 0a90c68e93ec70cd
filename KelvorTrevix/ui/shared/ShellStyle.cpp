#include <KelvorTrevix/ui/shared/ShellStyle.h>

#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <design/KelvorTheme.h>

#include <QApplication>
#include <QEvent>
#include <QPushButton>

namespace KelvorTrevix::ui {
namespace {

void applyProminent(QPushButton* button)
{
    // The button's own palette takes the style sheet's fill: the surroundings decide the appearance.
    const QPalette palette = button->parentWidget() ? button->parentWidget()->palette() : QApplication::palette();
    const QColor accent = themeColor(KelvorDesign::KelvorTheme::accent, palette);
    const QColor onAccent = themeColor(KelvorDesign::KelvorTheme::onAccent, palette);
    const QColor disabled = shadeColor(KelvorDesign::Shade::secondary, palette);
    const QColor disabledFill = separatorColor(palette);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px;"
                                         " padding: 5px 14px; }"
                                         "QPushButton:disabled { background: %3; color: %4; }"
                                         "QPushButton:focus { outline: none; border: 2px solid %5; }")
                              .arg(accent.name(QColor::HexArgb), onAccent.name(QColor::HexArgb), disabledFill.name(QColor::HexArgb),
                                   disabled.name(QColor::HexArgb), palette.color(QPalette::Highlight).name()));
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
    button->installEventFilter(new ProminentFilter(button));
}

} // namespace KelvorTrevix::ui
