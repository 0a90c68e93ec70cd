#include <KelvorTrevix/ui/foundation/FirstLayout.h>

#include <QLayout>
#include <QWidget>

namespace KelvorTrevix::ui {

void showLaidOutWithWindow(QWidget* page, const std::function<void()>& show)
{
    // A layout made before the window's show still has its layout request waiting: enabled
    // again, it answers that request once the window is shown.
    QLayout* held = page->window()->isVisible() ? nullptr : page->layout();
    if (held)
        held->setEnabled(false);
    show();
    if (held)
        held->setEnabled(true);
}

} // namespace KelvorTrevix::ui
