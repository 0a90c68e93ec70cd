/*
 * Turns the design's colours and shades into Qt colours for a given palette, and builds the fonts.
 * Most colour functions first ask appearanceOf() whether the palette counts as light or dark.
 * Nothing is cached, so callers get colours for a new palette by asking again.
 */
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <design/Readable.h>

#include <QApplication>
#include <QFontDatabase>

namespace KelvorTrevix::ui {

using KelvorDesign::Shade;

KelvorDesign::Appearance appearanceOf(const QPalette& palette)
{
    // A fully transparent black has lightness 0 and would be judged as a black window. With an
    // opaque white application window, 255 is used instead. If the application's colour is
    // see-through as well, the palette's own is kept.
    QColor window = palette.color(QPalette::Window);
    // A see-through or tinted background (a style sheet's `background: transparent`, a chip's
    // wash) shows the window behind it, not its own colour: the application's palette tells.
    if (window.alpha() < 255 && QApplication::palette().color(QPalette::Window).alpha() == 255)
        window = QApplication::palette().color(QPalette::Window);
    return KelvorDesign::appearanceForWindowLightness(window.lightness());
}

QColor qColor(KelvorDesign::Color colour)
{
    // The colour channels are whole bytes, while alpha is a fraction from 0 to 1 and is set
    // separately.
    QColor result(colour.red, colour.green, colour.blue);
    result.setAlphaF(static_cast<float>(colour.alpha));
    return result;
}

QColor themeColor(const KelvorDesign::DynamicColor& colour, const QPalette& palette)
{
    return qColor(colour.resolved(appearanceOf(palette)));
}

// A shade with a fixed colour uses that. The others are the text colour made fainter: a text alpha
// of 0.8 and an opacity of 0.5 give 0.4.
QColor shadeColor(Shade shade, const QPalette& palette)
{
    if (const auto fixed = KelvorDesign::fixedColor(shade, appearanceOf(palette)))
        return qColor(*fixed);
    QColor text = palette.color(QPalette::WindowText);
    text.setAlphaF(static_cast<float>(text.alphaF() * KelvorDesign::hierarchyOpacity(shade)));
    return text;
}

QColor textBackgroundColor(const QPalette& palette)
{
    return palette.color(QPalette::Base);
}

QColor separatorColor(const QPalette& palette)
{
    QColor line = palette.color(QPalette::WindowText);
    // Replaces the text colour's alpha instead of scaling it, unlike shadeColor().
    line.setAlphaF(appearanceOf(palette) == KelvorDesign::Appearance::dark ? 0.2f : 0.16f);
    return line;
}

// Adjusts the ink against the wash as it looks on both the window and the base colour, since it
// may lie on either. The result is opaque; the ink's own alpha is not used.
QColor inkOnWash(const QColor& ink, const QColor& wash, const QPalette& palette)
{
    const auto design = [](const QColor& colour) {
        return KelvorDesign::Color {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
                                    static_cast<std::uint8_t>(colour.blue())};
    };
    // Ordinary alpha blending: pure red at 0.25 over white keeps red at 1 and gives green 0 * 0.25
    // + 1 * 0.75 = 0.75.
    const auto over = [&wash](const QColor& under) {
        const qreal cover = wash.alphaF();
        return QColor::fromRgbF(wash.redF() * cover + under.redF() * (1 - cover), wash.greenF() * cover + under.greenF() * (1 - cover),
                                wash.blueF() * cover + under.blueF() * (1 - cover));
    };
    const auto readable = KelvorDesign::readableInk(
        design(ink), design(palette.color(QPalette::WindowText)),
        {design(over(palette.color(QPalette::Window))), design(over(palette.color(QPalette::Base)))}, KelvorDesign::textInkContrast);
    return {readable.red, readable.green, readable.blue};
}

QColor readableOnSurfaces(const QColor& ink, const QPalette& palette)
{
    // The ink's alpha is dropped here, and the palette only decides between light and dark.
    const KelvorDesign::Color design {static_cast<std::uint8_t>(ink.red()), static_cast<std::uint8_t>(ink.green()),
                                      static_cast<std::uint8_t>(ink.blue())};
    return qColor(KelvorDesign::inkOnSurfaces(design, appearanceOf(palette)));
}

QColor switchedOffInk(const QColor& ink, const QPalette& palette)
{
    const auto design = [](const QColor& colour) {
        return KelvorDesign::Color {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
                                    static_cast<std::uint8_t>(colour.blue()), colour.alphaF()};
    };
    // What the row is seen on: a see-through role (a table drawn straight on the surface) shows
    // the window behind it.
    const QColor behind = QApplication::palette().color(QPalette::Window);
    // An opaque role is taken as it is, a fully transparent one becomes the application's window
    // colour, and values between are blended.
    const auto seen = [&](QPalette::ColorRole role) {
        const QColor colour = palette.color(role);
        const qreal cover = colour.alphaF();
        return design(cover >= 1 ? colour
                                 : QColor::fromRgbF(colour.redF() * cover + behind.redF() * (1 - cover),
                                                    colour.greenF() * cover + behind.greenF() * (1 - cover),
                                                    colour.blueF() * cover + behind.blueF() * (1 - cover)));
    };
    const auto faded = KelvorDesign::switchedOffInk(design(ink), design(palette.color(QPalette::Text)), {seen(QPalette::Base), seen(QPalette::Window)});
    return {faded.red, faded.green, faded.blue};
}

QFont systemFont(qreal size, QFont::Weight weight, bool monospaced)
{
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QApplication::font();
    // The size is in pixels, not points, and is rounded to a whole number: 12.5 becomes 13.
    font.setPixelSize(qRound(size));
    font.setWeight(weight);
    // The hint guides Qt to another fixed-width font if the family is not available.
    if (monospaced)
        font.setStyleHint(QFont::Monospace);
    return font;
}

QFont captionFont()
{
    return systemFont(10);
}

QFont calloutFont()
{
    return systemFont(12);
}

QFont headlineFont()
{
    return systemFont(13, QFont::Bold);
}

} // namespace KelvorTrevix::ui
