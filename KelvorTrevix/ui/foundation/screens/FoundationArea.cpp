// The foundation's registration: its icons, and scenes of a window whose places no area has
// filled yet, so the placeholders and the stage's palettes can be reviewed.
#include <KelvorTrevix/ui/Areas.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Presenter.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/foundation/screens/Screens.h>
#include <platform/Translate.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <string_view>

namespace KelvorTrevix::ui {

namespace {

// The models' own words, translated as the models translate them (the libraries' catalogue
// holds them), so the scenes read in the chosen language.
constexpr std::string_view somethingWentWrongText = "Something went wrong";
constexpr std::string_view okText = "OK";
constexpr std::string_view mocksUnreadableText = "The mocks of this space couldn’t be read: %1";

} // namespace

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
        // The shell's own words, in the chosen language.
        return makeAlert(parent, "errorMessage", QString::fromStdString(KelvorPlatform::tr(somethingWentWrongText)), QString::fromStdString(message),
                         {{"ok", QString::fromStdString(KelvorPlatform::tr(okText)), AlertButton::Role::accept,
                           [&model] { model.errorMessage.set(std::nullopt); }, true}});
    });
    // A reason from outside that reads like markup shows as written.
    model.errorMessage.set(KelvorPlatform::tr(mocksUnreadableText, {"<b>Users.json</b> is not JSON"}));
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
