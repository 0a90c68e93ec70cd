#pragma once
// The "AI" tab of the settings window: AI access, what an AI app may do, connecting the AI
// apps, and the requests allowed until quit.
#include <KelvorTrevix/model/ai/AIPaneModel.h>

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace KelvorTrevix {
class AppModel;
}

namespace KelvorTrevix::ui {

// Over the application model (which outlives it); rereads the AI apps' settings files when it
// comes on screen and whenever the application becomes active. GUI thread.
class AISettingsView : public QWidget {
public:
    static constexpr int paneWidth = 620;

    explicit AISettingsView(AppModel&, QWidget* parent = nullptr);
    ~AISettingsView() override;

    AISettingsPane& pane() { return *m_pane; }
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent*) override;

private:
    struct AppControls {
        QLabel* detail = nullptr;
        QWidget* control = nullptr;   // the add button or the Added control
        QPushButton* add = nullptr;
        QWidget* added = nullptr;
    };
    void update();
    void updateGrants();
    void updateRow(AppControls&, const AIPaneModel::AppRow&);
    QWidget* appRow(const char* symbol, const QString& title, const QString& detail, AppControls* controls,
                    const QString& addName, std::function<void(bool)> set);
    QWidget* snippetRow(const std::string& key);

    AppModel& m_model;
    std::unique_ptr<AISettingsPane> m_pane;
    QCheckBox* m_access = nullptr;
    QWidget* m_aiProblem = nullptr;
    QLabel* m_aiProblemText = nullptr;
    QLabel* m_footer = nullptr;
    QWidget* m_capabilities = nullptr;
    QLabel* m_sentence = nullptr;
    QWidget* m_notInstalled = nullptr;
    QWidget* m_connectHeader = nullptr;
    QWidget* m_connect = nullptr;
    AppControls m_desktop;
    AppControls m_codex;
    QWidget* m_setupProblem = nullptr;
    QLabel* m_setupProblemText = nullptr;
    QWidget* m_allowed = nullptr;
    QVBoxLayout* m_grants = nullptr;
    bool m_shownOnce = false;
};

} // namespace KelvorTrevix::ui
