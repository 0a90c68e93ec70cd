#pragma once
// The window's one prominent (accent-filled) button look.
class QPushButton;

namespace KelvorTrevix::ui {

// Fills the button with the accent and draws its title and symbol in the on-accent colour
// while enabled; disabled, the title and symbol take the palette's disabled text colour on a
// faint face (disabledFace), as faded as the other disabled buttons, so it reads as off. Follows palette changes; calling it again
// (after a new title or symbol) applies the look afresh.
void makeProminent(QPushButton*);
// Takes the prominent look off again: the button is drawn as an ordinary one.
void makePlain(QPushButton*);

} // namespace KelvorTrevix::ui
