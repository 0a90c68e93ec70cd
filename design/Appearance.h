#pragma once

namespace KelvorDesign {

// The look a colour is drawn in: the desktop's light or dark colour scheme.
enum class Appearance { light, dark };

// Dark when the platform palette's window colour is dark: an HSL lightness (0 … 255, as
// the toolkit reports it) under 128. Anything else, including a value out of range, is light.
constexpr Appearance appearanceForWindowLightness(int lightness)
{
    return lightness >= 0 && lightness < 128 ? Appearance::dark : Appearance::light;
}

} // namespace KelvorDesign
