#pragma once
// The settings window: the General pane and, when the AI area fills the settings tab "ai", the
// AI pane, with the chosen tab kept in the user defaults. Every control writes its setting the
// moment it changes. GUI thread.
#include <KelvorTrevix/model/shell/GeneralSettings.h>
#include <KelvorTrevix/ui/shared/SurfaceWidget.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace KelvorTrevix {
class AppModel;
class TipPrompt;
class UpdateController;
} // namespace KelvorTrevix

namespace KelvorTrevix::ui {

struct ViewContext;

// What the window takes from the shell; the defaults stand for a window without one.
struct SettingsServices {
    UpdateController* updates = nullptr;   // none: no Updates section
    TipPrompt* tips = nullptr;             // none: the version shows "?" and the tip button does nothing
    std::string runningLocalization = "en";
    std::vector<std::string> systemLanguages;   // the desktop's, read when empty
    std::function<void()> relaunch;             // "Relaunch Now": the quit coordinator's relaunch
    std::function<void(const std::filesystem::path&)> reveal;   // FileRevealer when none
};

class GeneralSettingsView : public QWidget {
public:
    static constexpr int paneWidth = 560;
    static constexpr int paneHeight = 520;

    GeneralSettingsView(AppModel&, SettingsServices, QWidget* parent = nullptr);
    ~GeneralSettingsView() override;

    GeneralSettings& settings() { return *m_settings; }
    // The language picker takes the keyboard first.
    void focusFirstControl();
    QSize sizeHint() const override { return {paneWidth, paneHeight}; }

private:
    void updateRelaunch();
    void updateData();

    AppModel& m_model;
    SettingsServices m_services;
    std::unique_ptr<GeneralSettings> m_settings;
    QComboBox* m_language = nullptr;
    QWidget* m_relaunchRow = nullptr;
    QLabel* m_relaunchText = nullptr;
    QPushButton* m_clearHistory = nullptr;
    QLabel* m_dataTitle = nullptr;
    QLabel* m_dataPath = nullptr;
    QLabel* m_dataFooter = nullptr;
    QCheckBox* m_automatic = nullptr;
};

class SettingsWindow : public SurfaceWidget {
public:
    SettingsWindow(ViewContext&, SettingsServices, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    GeneralSettingsView* general() const { return m_general; }
    // The AI pane, when the window has one, and the tab that scrolls it.
    QWidget* aiPane() const { return m_ai; }
    QWidget* aiTab() const { return m_aiScroll; }
    // None when General stands alone.
    QTabWidget* tabs() const { return m_tabs; }

private:
    AppModel& m_model;
    GeneralSettingsView* m_general = nullptr;
    QWidget* m_ai = nullptr;
    QWidget* m_aiScroll = nullptr;
    QTabWidget* m_tabs = nullptr;
};

} // namespace KelvorTrevix::ui
