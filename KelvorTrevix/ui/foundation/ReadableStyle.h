#pragma once
// The application's style: the desktop's own, with check boxes and radio buttons given an edge
// in the palette's text colour, so an unticked one stands out from any surface, light or dark
// (the desktop styles fill it with the text field colour, which on the dark surface is lost).
// The toolbar's overflow arrow and a text field's clear button are read when first drawn.
class QString;
class QStyle;

namespace KelvorTrevix::ui {

// A new style over the named desktop style ("Fusion"); QApplication::setStyle takes it.
QStyle* readableStyle(const QString& base);

} // namespace KelvorTrevix::ui
