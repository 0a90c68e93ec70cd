#pragma once
// Small shared pieces of the shell's look: the prominent (accent-filled) button.
class QPushButton;

namespace KelvorTrevix::ui {

// Fills the button with the accent and draws its label in the on-accent colour while enabled,
// in the secondary colour while disabled; follows palette changes.
void makeProminent(QPushButton*);

} // namespace KelvorTrevix::ui
