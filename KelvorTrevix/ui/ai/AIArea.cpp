// The AI area: the confirm panel's and the settings pane's symbols, the settings tab "ai",
// and the scenes of both.
#include <KelvorTrevix/model/ai/AIPaneModel.h>
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/ui/Areas.h>
#include <KelvorTrevix/ui/ai/AIConfirmPanel.h>
#include <KelvorTrevix/ui/ai/AISettingsView.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/foundation/screens/Screens.h>
#include <TrevixKit/model/VariableEnvironment.h>
#include <platform/Translate.h>

#include <QtGlobal>

#include <filesystem>

#include <string_view>

namespace KelvorTrevix::ui {

namespace {

// The models' own words, translated as the models translate them (the libraries' catalogue
// holds them), so the scenes read in the chosen language.
constexpr std::string_view bodyReplacedText = "body replaced";
constexpr std::string_view allowedElsewhereText = "You allowed this request in %1, not in %2.";

} // namespace

namespace {

// The model's texts of this area, for the Italian catalogue (they reach the window through
// the model's translator, in the context "KelvorTrevix").
[[maybe_unused]] const char* const modelTexts[] = {
    QT_TRANSLATE_NOOP("KelvorTrevix", "Not sent if you don’t answer in %1 s."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "No Environment"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "%1 wants to send a request"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "It changes data, so KelvorTrevix asks you first."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "You allowed this request in %1, not in %2."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Uses the space and environment open in the window: now %1 · %2."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Its settings file starts another copy of KelvorTrevix. Update it to use this one."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Claude Desktop isn’t installed on this computer."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Adds KelvorTrevix to Claude Desktop’s settings file and keeps your other servers and settings."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Add to Claude Desktop"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Added to its settings file. Quit and reopen Claude Desktop to use it."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Update Claude Desktop"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "For the Codex app, CLI and editor extension. The longer wait leaves time for your OK."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Add to Codex"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Added to %1. The Codex app, CLI and editor extension all read it."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Update Codex"),
};

std::shared_ptr<AIQuestion> sampleQuestion(Stage& stage, bool production)
{
    const auto now = stage.executor().now();
    auto question = std::make_shared<AIQuestion>(
        // The AI app's name and what it asks for, the names of the space's files.
        outsideName("Test Client"), outsideName("Create user"), outsideName("Users API / Admin"), "POST",
        // The production scene's URL carries user info that reads like a host.
        production ? "http://bank.example.com:443@127.0.0.1:8080/v1/users?tenant=acme&key={{api_key}}"
                   : "http://127.0.0.1:8080/v1/users?tenant=acme&key={{api_key}}",
        production ? std::optional<std::string>(outsideName("Production")) : std::optional<std::string>(outsideName("Dev")),
        // The changes as the model words them: a value's old and new form, and its own words.
        std::vector<std::string> {"tenant: beta → acme", KelvorPlatform::tr(bodyReplacedText)},
        std::string("{\n  \"name\": \"Ada Lovelace\",\n  \"email\": \"ada@example.com\",\n  \"api_key\": \"{{api_key}}\"\n}"),
        production ? std::optional<std::string>(KelvorPlatform::tr(allowedElsewhereText, {"Dev", "Production"}))
                   : std::nullopt,
        now);
    question->deadline.set(now + std::chrono::seconds(50));
    stage.advance(std::chrono::milliseconds(3200));
    return question;
}

QWidget* confirm(Stage& stage, bool production)
{
    auto* view = new AIConfirmView(sampleQuestion(stage, production), stage.executor());
    stage.context().window = view;
    return view;
}

enum class Setup { off, notInstalled, on };

QWidget* settings(Stage& stage, Setup setup)
{
    AppModel& model = stage.model();
    if (setup == Setup::on) {
        std::filesystem::create_directories(AppModel::claudeDesktopFolder());
        model.aiAllowed.set({{"space", "env-prod", "item-2", outsideName("Create user"), outsideName("Production")},
                             {"space", "env-dev", "item-1", outsideName("Create user"), outsideName("Dev")},
                             {"space", "env-dev", "item-3", outsideName("Archive order"), outsideName("Dev")}});
    }
    if (setup != Setup::off)
        model.setAIAccess(true);
    auto* view = new AISettingsView(model);
    AISettingsPane& pane = view->pane();
    if (setup == Setup::on) {
        pane.installed = [] { return true; };
        pane.setClaudeDesktop(true);
        pane.copy("json");
    }
    // The states read at once, so the picture does not wait on the worker.
    const auto states = AIPaneModel::readSetupStates(pane.entry(), AppModel::claudeDesktopFolder(), AppModel::codexConfigURL());
    pane.desktop.set(states.desktop);
    pane.codex.set(states.codex);
    stage.context().window = view;
    return view;
}

} // namespace

KT_UI_AREA(ai)
{
    Icons::add("ai", {
                         {"hand.raised", ":/symbols/hand-raised.svg"},
                         {"macwindow", "focus-windows-symbolic"},
                     });
    Slots::addSettingsTab("ai", [](ViewContext& context, QWidget* parent) -> QWidget* {
        return new AISettingsView(context.model, parent);
    });
    registerScene("ai", {"ai-confirm", [](Stage& stage) { return confirm(stage, false); }, Appearance::light, QSize()});
    registerScene("ai", {"ai-confirm-dark", [](Stage& stage) { return confirm(stage, false); }, Appearance::dark, QSize()});
    registerScene("ai", {"ai-confirm-prod", [](Stage& stage) { return confirm(stage, true); }, Appearance::light, QSize()});
    registerScene("ai", {"ai-settings-off", [](Stage& stage) { return settings(stage, Setup::off); }, Appearance::light, QSize()});
    registerScene("ai", {"ai-settings-not-installed", [](Stage& stage) { return settings(stage, Setup::notInstalled); },
                         Appearance::light, QSize()});
    registerScene("ai", {"ai-settings-on", [](Stage& stage) { return settings(stage, Setup::on); }, Appearance::light, QSize()});
    registerScene("ai", {"ai-settings-on-dark", [](Stage& stage) { return settings(stage, Setup::on); }, Appearance::dark, QSize()});
}

} // namespace KelvorTrevix::ui
