// The foundation's registration: its icons, and scenes of a window whose places no area has
// filled yet, so the placeholders and the stage's palettes can be reviewed.
#include <KelvorTrevix/ui/Areas.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Presenter.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/foundation/screens/Screens.h>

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

// An alert on its window, as the presenter opens it.
QWidget* alertOnWindow(Stage& stage)
{
    QWidget* window = emptyWindow(stage);
    auto* presenter = new Presenter(window);
    stage.context().presenter = presenter;
    AppModel& model = stage.model();
    presenter->add<std::string>("errorMessage", model.errorMessage, [&model](const std::string& message, QWidget* parent) {
        return makeAlert(parent, "errorMessage", QStringLiteral("Something went wrong"), QString::fromStdString(message),
                         {{"ok", QStringLiteral("OK"), AlertButton::Role::accept, [&model] { model.errorMessage.set(std::nullopt); }, true}});
    });
    model.errorMessage.set("The file \"<b>Users.json</b>\" could not be read.");
    return window;
}

} // namespace

KT_UI_AREA(foundation)
{
    Icons::add("foundation", {{"puzzlepiece", "application-x-addon-symbolic"}});
    registerScene("foundation", {"foundation-empty-light", emptyWindow, Appearance::light, QSize(720, 360)});
    registerScene("foundation", {"foundation-empty-dark", emptyWindow, Appearance::dark, QSize(720, 360)});
    registerScene("foundation", {"foundation-alert-light", alertOnWindow, Appearance::light, QSize(720, 420)});
}

} // namespace KelvorTrevix::ui
