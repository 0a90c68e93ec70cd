/*
 * Recolours a widget's text by giving it a palette of its own, with the shade taken from its
 * current one.
 */
#include <KelvorTrevix/ui/shared/ConnectionLabels.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QLabel>

namespace KelvorTrevix::ui {

void setSecondary(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, shadeColor(KelvorDesign::Shade::secondary, widget->palette()));
    widget->setPalette(palette);
}

} // namespace KelvorTrevix::ui
