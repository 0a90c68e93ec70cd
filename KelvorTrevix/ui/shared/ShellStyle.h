#pragma once
// The window's one prominent (accent-filled) button look.
class QPushButton;

namespace KelvorTrevix::ui {

// Fills the button with the accent and draws its title and symbol in the on-accent colour
// while enabled; disabled, the face turns to the separator's grey and the title and symbol to
// the secondary text colour, so it reads as off. Follows palette changes; calling it again
// (after a new title or symbol) applies the look afresh.
void makeProminent(QPushButton*);
// Takes the prominent look off again: the button is drawn as an ordinary one.
void makePlain(QPushButton*);

} // namespace KelvorTrevix::ui
