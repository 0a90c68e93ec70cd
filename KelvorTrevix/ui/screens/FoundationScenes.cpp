// The foundation's own scenes: a window whose places no area has filled yet, so the
// placeholders and the stage's palettes can be reviewed.
#include <KelvorTrevix/ui/Areas.h>
#include <KelvorTrevix/ui/Screens.h>
#include <KelvorTrevix/ui/Slots.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace KelvorTrevix::ui {
namespace {

QWidget* emptyWindow(Stage& stage)
{
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("foundation.window"));
    ViewContext& context = stage.context();
    context.window = window;
    auto* layout = new QHBoxLayout(window);
    auto* side = new QVBoxLayout;
    side->addWidget(Slots::sidebarSection(context, SidebarSection::collections, window));
    side->addWidget(Slots::gitToolbarGroup(context, window));
    layout->addLayout(side, 1);
    layout->addWidget(Slots::detailPage(context, Tab::conflicts(), window), 2);
    return window;
}

} // namespace

KT_UI_AREA(foundation)
{
    registerScene("foundation", {"foundation-empty-light", emptyWindow, Appearance::light, QSize(720, 360)});
    registerScene("foundation", {"foundation-empty-dark", emptyWindow, Appearance::dark, QSize(720, 360)});
}

} // namespace KelvorTrevix::ui
