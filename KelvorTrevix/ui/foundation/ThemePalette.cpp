#include <KelvorTrevix/ui/foundation/ThemePalette.h>

#include <design/KelvorTheme.h>
#include <design/Readable.h>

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
    // Hints, places and captions in the placeholder colour are read, not only glanced at: the
    // desktop's grey made just strong enough to read on the surface, the text fields and the
    // alternate rows (it reads 3.5:1 on the light surface), small letters included.
    const auto design = [](const QColor& colour) { return KelvorDesign::Color {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()), static_cast<std::uint8_t>(colour.blue())}; };
    const QColor text = desktop.color(QPalette::Active, QPalette::Text);
    QColor placeholder = desktop.color(QPalette::Active, QPalette::PlaceholderText);
    const qreal cover = placeholder.alphaF();   // a see-through hint: as it shows on the surface
    placeholder = QColor::fromRgbF(placeholder.redF() * cover + surface.redF() * (1 - cover), placeholder.greenF() * cover + surface.greenF() * (1 - cover),
                                   placeholder.blueF() * cover + surface.blueF() * (1 - cover));
    const auto readable = KelvorDesign::readableInk(
        design(placeholder), design(text),
        {design(surface), design(desktop.color(QPalette::Active, QPalette::Base)), design(desktop.color(QPalette::Active, QPalette::AlternateBase))},
        KelvorDesign::textInkContrast);
    for (auto group : {QPalette::Active, QPalette::Inactive})
        themed.setColor(group, QPalette::PlaceholderText, QColor(readable.red, readable.green, readable.blue));
    // A chosen row in the theme's accent, as every other choice, not in the desktop's blue.
    const auto appearance = appearanceOf(desktop);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        themed.setColor(group, QPalette::Highlight, qColor(KelvorDesign::KelvorTheme::accent, appearance));
        themed.setColor(group, QPalette::HighlightedText, qColor(KelvorDesign::KelvorTheme::onAccent, appearance));
        // Links in the accent too, not the desktop's pure blue (which hardly reads in dark).
        themed.setColor(group, QPalette::Link, qColor(KelvorDesign::KelvorTheme::accent, appearance));
        themed.setColor(group, QPalette::LinkVisited, qColor(KelvorDesign::KelvorTheme::accent, appearance));
    }
    return themed;
}

void followThemedPalette(QApplication& application)
{
    QApplication::setPalette(themedPalette(QApplication::palette()));
    application.installEventFilter(new ThemedPaletteKeeper(&application));
}

} // namespace KelvorTrevix::ui
