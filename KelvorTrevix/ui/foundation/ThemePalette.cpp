#include <KelvorTrevix/ui/foundation/ThemePalette.h>

#include <design/KelvorTheme.h>

#include <QApplication>
#include <QEvent>

namespace KelvorTrevix::ui {
namespace {

KelvorDesign::Appearance appearanceOf(const QPalette& desktop)
{
    return desktop.color(QPalette::WindowText).lightness() >= 128 ? KelvorDesign::Appearance::dark : KelvorDesign::Appearance::light;
}

QColor qColor(const KelvorDesign::DynamicColor& colour, KelvorDesign::Appearance appearance)
{
    const auto value = colour.resolved(appearance);
    return {value.red, value.green, value.blue};
}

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
    // A disabled title is still read ("Commit Only" until there is a message): the text colour
    // at part strength over the surface keeps 3:1 where the desktop's grey does not.
    QColor disabled = desktop.color(QPalette::Active, QPalette::WindowText);
    const bool dark = surface.lightness() < 128;
    const qreal strength = dark ? 0.58 : 0.55;
    disabled = QColor::fromRgbF(disabled.redF() * strength + surface.redF() * (1 - strength),
                                disabled.greenF() * strength + surface.greenF() * (1 - strength),
                                disabled.blueF() * strength + surface.blueF() * (1 - strength));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        themed.setColor(QPalette::Disabled, role, disabled);
    // A chosen row in the theme's accent, as every other choice, not in the desktop's blue.
    const auto appearance = appearanceOf(desktop);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        themed.setColor(group, QPalette::Highlight, qColor(KelvorDesign::KelvorTheme::accent, appearance));
        themed.setColor(group, QPalette::HighlightedText, qColor(KelvorDesign::KelvorTheme::onAccent, appearance));
    }
    return themed;
}

void followThemedPalette(QApplication& application)
{
    QApplication::setPalette(themedPalette(QApplication::palette()));
    application.installEventFilter(new ThemedPaletteKeeper(&application));
}

} // namespace KelvorTrevix::ui
