#pragma once
// A stage for scenes and gui tests: a private temporary HOME, the personal space on a
// temporary folder with its secrets in memory, and the application model running on a
// QtExecutor over a virtual clock (time moves only through advance()). The application
// palette is the stage's appearance while it lives. GUI thread, with a QApplication.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/ui/foundation/QtExecutor.h>
#include <KelvorTrevix/ui/foundation/ViewContext.h>
#include <TrevixKit/execution/MemorySecretStore.h>

#include <QPalette>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace KelvorPlatform {
class UserDefaults;
}
namespace TrevixKit {
class WorkspaceFiles;
}

namespace KelvorTrevix::ui {

enum class Appearance { light, dark };

// The platform palettes the screens are drawn under (a light and a dark desktop).
QPalette stagePalette(Appearance);

class Stage {
public:
    explicit Stage(Appearance = Appearance::light);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Before model(): units on disk when the model starts, and changes to its services. Their
    // names are hostile when scenes are built so (outsideName).
    void seed(const TrevixKit::Collection&);
    void seedEnvironment(const TrevixKit::VariableEnvironment&);
    std::function<void(AppModel::Services&)> tweak;

    // The application model, started on first use.
    AppModel& model();
    // The model and, once set by the scene, its window and presenter.
    ViewContext& context();

    // Lets virtual time pass: due timers run at their times, each followed by Qt's events.
    void advance(KelvorPlatform::Duration);
    // Runs posted work and Qt events until quiet, without moving the clock; a space being read
    // is waited for.
    void settle();

    Appearance appearance() const { return m_appearance; }
    const std::filesystem::path& home() const { return m_home; }
    const Space& space() const { return m_space; }
    QtExecutor& executor() { return *m_executor; }
    VirtualClock& clock() { return m_clock; }
    KelvorPlatform::UserDefaults& defaults() { return *m_defaults; }
    const std::shared_ptr<TrevixKit::MemorySecretStore>& secrets() const { return m_secrets; }
    const std::shared_ptr<TrevixKit::WorkspaceFiles>& files() const { return m_files; }

private:
    Appearance m_appearance;
    QPalette m_previousPalette;
    std::filesystem::path m_home;
    std::map<std::string, std::optional<std::string>> m_savedEnvironment;
    VirtualClock m_clock;
    std::unique_ptr<QtExecutor> m_executor;
    std::unique_ptr<KelvorPlatform::UserDefaults> m_defaults;
    Space m_space;
    std::shared_ptr<TrevixKit::MemorySecretStore> m_secrets = std::make_shared<TrevixKit::MemorySecretStore>();
    std::shared_ptr<TrevixKit::WorkspaceFiles> m_files;
    std::shared_ptr<TermsAcceptance> m_terms = std::make_shared<TermsAcceptance>();
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<ViewContext> m_context;
};

} // namespace KelvorTrevix::ui
