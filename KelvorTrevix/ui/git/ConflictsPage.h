#pragma once
#include <KelvorTrevix/model/git/GitModel.h>

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace KelvorTrevix {
class AppModel;
}

namespace KelvorTrevix::ui {

// The conflicts page: what stopped, a card per conflicting file (whole file, or field by
// field), the files outside the space, and the finish row. Choices live in the git model.
class ConflictsPage : public QWidget {
public:
    ConflictsPage(AppModel& model, std::shared_ptr<GitModel> git, QWidget* parent = nullptr);

private:
    void rebuild();
    void refreshFinish();

    std::shared_ptr<GitModel> m_git;
    QStackedLayout* m_pages;
    QVBoxLayout* m_column;
    QPushButton* m_finish = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_help = nullptr;
    std::optional<TrevixKit::PullState> m_shownPull;
};

// The transient notice band over the bottom of a window; a click hides it.
class GitNotice : public QWidget {
public:
    GitNotice(std::shared_ptr<GitModel> git, QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    void place();

    std::shared_ptr<GitModel> m_git;
    QLabel* m_text;
};

} // namespace KelvorTrevix::ui
