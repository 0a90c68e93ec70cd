/*
 * Wraps a connection tab's detail page in a window of its own, without a parent, and returns it
 * unshown.
 */
#include <KelvorTrevix/ui/shared/ConnectionScenes.h>

#include <KelvorTrevix/model/app/Tab.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/foundation/screens/Stage.h>
#include <KelvorTrevix/ui/shared/SurfaceWidget.h>

#include <QString>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

QWidget* connectionEditorScene(Stage& stage, const std::shared_ptr<ConnectionTab>& tab, const char* name)
{
    auto* window = new SurfaceWidget;
    window->setObjectName(QString::fromLatin1(name));
    // Set before the page is built, because detailPage() is handed this same context and would
    // otherwise get it without the new window.
    stage.context().window = window;
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The connection editor, as the detail area shows the tab.
    layout->addWidget(Slots::detailPage(stage.context(), Tab::connection(tab), window));
    return window;
}

} // namespace KelvorTrevix::ui
