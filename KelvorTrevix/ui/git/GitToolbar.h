#pragma once
#include <QWidget>

#include <memory>

class QLabel;
class QMenu;
class QToolButton;

namespace KelvorTrevix {
class AppModel;
class GitModel;
} // namespace KelvorTrevix

namespace KelvorTrevix::ui {

class Spinner;

// The git group of the main window's toolbar: nothing outside a repository, "No Git" when git
// is missing, else the branch control (a menu, or a locked label in a repository that also
// holds code) and the sync button, whose title says what a press does.
class GitToolbar : public QWidget {
public:
    GitToolbar(AppModel& model, std::shared_ptr<GitModel> git, QWidget* parent = nullptr);

    QToolButton* syncButton() const { return m_sync; }
    QToolButton* branchButton() const { return m_branch; }
    QMenu* branchMenu() const { return m_menu; }
    // The branch name shown instead of the menu where branches aren't switched here.
    QToolButton* lockedBranch() const { return m_locked; }

private:
    void refresh();
    void fillMenu();

    AppModel& m_model;
    std::shared_ptr<GitModel> m_git;
    QToolButton* m_noGit;
    QToolButton* m_branch;
    QToolButton* m_locked;   // a label: it takes no press
    QMenu* m_menu;
    QToolButton* m_sync;
    QToolButton* m_cancel;   // shown while a check, pull or push the user asked for runs
    Spinner* m_spinner;
};

// A small turning arc, shown while an operation runs.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void timerEvent(QTimerEvent*) override;

private:
    int m_angle = 0;
    int m_timer = 0;
};

} // namespace KelvorTrevix::ui
