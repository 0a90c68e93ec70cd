#include <KelvorTrevix/ui/foundation/ThemePalette.h>

#include <design/KelvorTheme.h>

#include <QApplication>
#include <QEvent>

namespace KelvorTrevix::ui {
namespace {

QColor surfaceFor(const QPalette& desktop)
{
    // Light text is the dark appearance. The text, not the window, tells: the window colour
    // is the one this palette replaces, so after the first change it no longer follows.
    const auto appearance = desktop.color(QPalette::WindowText).lightness() >= 128 ? KelvorDesign::Appearance::dark
                                                                                    : KelvorDesign::Appearance::light;
    const auto surface = KelvorDesign::KelvorTheme::surface.resolved(appearance);
    return {surface.red, surface.green, surface.blue};
}

class ThemedPaletteKeeper final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
            const QPalette now = QApplication::palette();
            if (now.color(QPalette::Window) != surfaceFor(now))
                QApplication::setPalette(themedPalette(now));
        }
        return false;
    }
};

} // namespace

QPalette themedPalette(const QPalette& desktop)
{
    QPalette themed = desktop;
    const QColor surface = surfaceFor(desktop);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        themed.setColor(group, QPalette::Window, surface);
    return themed;
}

void followThemedPalette(QApplication& application)
{
    QApplication::setPalette(themedPalette(QApplication::palette()));
    application.installEventFilter(new ThemedPaletteKeeper(&application));
}

} // namespace KelvorTrevix::ui
