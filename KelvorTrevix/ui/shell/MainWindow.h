#pragma once
// The main window: the sidebar and the detail area side by side under the toolbar, the menu
// bar, and every question of the window through its presenter. Closing it asks to quit.
#include <QMainWindow>

#include <functional>
#include <memory>

class QComboBox;
class QToolButton;

namespace KelvorTrevix {
class AppModel;
class WindowTitle;
}

namespace KelvorTrevix::ui {

struct ViewContext;
class DetailArea;
class Presenter;

class MainWindow : public QMainWindow {
public:
    struct Actions {
        std::function<void()> closeAsked;     // the window's close button: the quit coordinator
        std::function<void()> openConsole;
        std::function<void()> becameActive;   // for the front-window tracker
    };

    MainWindow(AppModel&, Actions, QWidget* parent = nullptr);
    ~MainWindow() override;

    static constexpr QSize defaultSize {1320, 840};
    static constexpr QSize minimumContentSize {980, 620};

    ViewContext& context() { return *m_context; }
    Presenter& presenter() { return *m_presenter; }
    DetailArea* detail() const { return m_detail; }
    QComboBox* environmentPicker() const { return m_environment; }
    QToolButton* codeButton() const { return m_code; }

protected:
    void closeEvent(QCloseEvent*) override;
    void changeEvent(QEvent*) override;
    void showEvent(QShowEvent*) override;
    bool event(QEvent*) override;

private:
    static constexpr int firstFrameWait = 500;   // ms

    // Work that needn't be in the first frame: the window's icon and the problems met while
    // opening (their alerts are windows of their own).
    void afterFirstFrame();
    void buildToolbar();
    void refreshTitle();
    void refreshEnvironments();

    AppModel& m_model;
    Actions m_actions;
    std::unique_ptr<ViewContext> m_context;
    std::unique_ptr<WindowTitle> m_title;
    Presenter* m_presenter;
    DetailArea* m_detail;
    QWidget* m_sidebarHolder = nullptr;
    QWidget* m_sidebar = nullptr;
    QComboBox* m_environment = nullptr;
    QToolButton* m_code = nullptr;
    bool m_shownOnce = false;
    bool m_afterFirstFrame = false;
};

} // namespace KelvorTrevix::ui
