#pragma once
#include <QWidget>

#include <memory>

class QLabel;
class QListView;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace KelvorTrevix {
class AppModel;
class GitModel;
struct ChangeRow;
} // namespace KelvorTrevix

namespace KelvorTrevix::ui {

class ElidedLabel;
class FoldingHeader;

class ChangeRowsModel;
class CommitRowsModel;

// The sidebar's "changes" section: the branch and how it stands, a stopped pull, written
// tokens, the changes not committed with the commit form, and the branch's commits. Git
// missing: how to install it.
class ChangesPanel : public QWidget {
public:
    ChangesPanel(AppModel& model, std::shared_ptr<GitModel> git, QWidget* parent = nullptr);

    QListView* changeList() const { return m_changes; }
    QListView* commitList() const { return m_commits; }
    ChangeRowsModel* rows() const { return m_rowsModel; }

    // The row's confirmation before its changes go (a new row is deleted).
    void confirmDiscard(const ChangeRow& row);
    void confirmToken(const ChangeRow& row);

private:
    void refresh();
    // Whether the form can commit, and why not: the items' own warnings count, so it follows
    // them as well as the panel's state.
    void refreshCommitState();
    void refreshBanners();
    void showRowMenu(const QPoint& at);
    void openRow(const ChangeRow& row);

    AppModel& m_model;
    std::shared_ptr<GitModel> m_git;
    QStackedLayout* m_pages;
    QWidget* m_missing;
    QWidget* m_list;
    ElidedLabel* m_branch;   // cut with "…" in a narrow sidebar, the whole as its tooltip
    QLabel* m_sync;          // wraps
    QVBoxLayout* m_banners;
    QLabel* m_included;
    FoldingHeader* m_includedHeader;
    QLabel* m_nothing;
    ChangeRowsModel* m_rowsModel;
    QListView* m_changes;
    QWidget* m_form;
    QLineEdit* m_summary;
    QPlainTextEdit* m_details;
    QPushButton* m_commitPush;
    QLabel* m_codeCommits;
    QLabel* m_commitProblem;
    QPushButton* m_commitOnly;
    QLabel* m_outside;
    QLabel* m_commitsHeader;
    CommitRowsModel* m_commitsModel;
    QListView* m_commits;
    QLabel* m_hidden;
};

} // namespace KelvorTrevix::ui
