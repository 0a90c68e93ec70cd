// The console and settings windows: their places in the window registry, the symbols they
// draw and their review scenes.
#include <KelvorTrevix/model/app/AppDelegate.h>
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/shell/TipPrompt.h>
#include <KelvorTrevix/ui/Areas.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/foundation/screens/Screens.h>
#include <KelvorTrevix/ui/shell/ConsoleWindow.h>
#include <KelvorTrevix/ui/shell/SettingsWindow.h>
#include <KelvorTrevix/ui/shell/Shell.h>
#include <platform/Translate.h>
#include <platform/UserDefaults.h>

#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTabWidget>

#include <string_view>

namespace KelvorTrevix::ui {

namespace {

// The models' own words, translated as the models translate them (the libraries' catalogue
// holds them), so the scenes read in the chosen language.
constexpr std::string_view connectionRefusedText = "Could not connect to the server: the connection was refused.";

} // namespace

namespace {

QWidget* makeSettingsWindow(ViewContext& context, QWidget* parent)
{
    SettingsServices services;
    if (Shell* shell = Shell::of(context.model)) {
        services.updates = &shell->updates();
        services.tips = &shell->tips();
        services.runningLocalization = shell->runningLocalization();
        // The language shows only in a new process: quit as the quit command does, then start again.
        QPointer<Shell> guarded(shell);
        services.relaunch = [guarded] {
            if (guarded)
                guarded->delegate().requestQuit(QuitSource::relaunch);
        };
    }
    return new SettingsWindow(context, std::move(services), parent);
}

using TrevixKit::ConsoleLine;
using Level = ConsoleLine::Level;

QWidget* consoleScene(Stage& stage)
{
    AppModel& model = stage.model();
    model.log(Level::network, "GET http://127.0.0.1:8080/echo 200 · 12 ms");
    model.log(Level::log, "token refreshed for ada@example.com");
    model.log(Level::info, "Using environment Dev");
    model.log(Level::warn, "Response took longer than 2 s");
    // The send's own words for a refused connection, in the chosen language; the rest is what
    // scripts logged.
    model.log(Level::error, "POST http://127.0.0.1:8080/users – " + KelvorPlatform::tr(connectionRefusedText));
    model.log(Level::log, "{\"id\":42,\"name\":\"Ada Lovelace\",\"roles\":[\"admin\",\"editor\"],\"address\":{\"street\":\"12 "
                          "St James's Square\",\"city\":\"London\"},\"note\":\"a long line wraps over as many lines as it needs\"}");
    model.log(Level::network, "GET http://127.0.0.1:8080/echo 200 · 3 ms");
    auto* window = new ConsoleWindow(model);
    stage.context().window = window;
    return window;
}

// Nothing logged yet.
QWidget* emptyConsoleScene(Stage& stage)
{
    auto* window = new ConsoleWindow(stage.model());
    stage.context().window = window;
    return window;
}

QWidget* settingsScene(Stage& stage, bool aiTab)
{
    stage.defaults().setString(settingsTabKey, aiTab ? "ai" : "general");
    // Italian chosen in an English interface: the relaunch row shows.
    saveLanguage(AppLanguage::italian, stage.defaults());
    auto tips = std::make_shared<TipPrompt>(stage.defaults(), TipPrompt::versionText("1.0", "100"), TipPrompt::Hooks {});
    SettingsServices services;
    services.tips = tips.get();
    services.systemLanguages = {"en-US"};
    auto* window = new SettingsWindow(stage.context(), std::move(services));
    QObject::connect(window, &QObject::destroyed, [tips] {});
    stage.context().window = window;
    return window;
}

} // namespace

KT_UI_AREA(shell)
{
    Icons::add("shell.windows", {
                                    {"chevron.right", "go-next-symbolic"},
                                    {"xmark.octagon.fill", "dialog-error-symbolic"},
                                    {"arrow.up.arrow.down", "network-transmit-receive-symbolic"},
                                    {"gearshape", "emblem-system-symbolic"},
                                });
    Slots::addWindow("console", [](ViewContext& context, QWidget* parent) -> QWidget* { return new ConsoleWindow(context.model, parent); });
    Slots::addWindow("settings", makeSettingsWindow);
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        const std::string suffix = appearance == Appearance::light ? "" : "-dark";
        registerScene("shell-windows", {"console" + suffix, consoleScene, appearance, QSize(820, 380)});
        registerScene("shell-windows", {"console-empty" + suffix, emptyConsoleScene, appearance, QSize(820, 380)});
        registerScene("shell-windows", {"settings-general" + suffix, [](Stage& stage) { return settingsScene(stage, false); },
                                        appearance, QSize()});
    }
    registerScene("shell-windows", {"settings-ai", [](Stage& stage) { return settingsScene(stage, true); }, Appearance::light, QSize()});
}

} // namespace KelvorTrevix::ui
