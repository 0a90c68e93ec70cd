#pragma once
#include <KelvorTrevix/ui/shared/PlainLabel.h>
class QLabel;
class QString;
class QWidget;

namespace KelvorTrevix::ui {

// Secondary text colour of the palette, for notes and help lines.
void setSecondary(QWidget* widget);

} // namespace KelvorTrevix::ui
