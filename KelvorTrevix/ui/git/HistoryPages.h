#pragma once
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/ui/git/KeyedLoad.h>

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QListView;
class QListWidget;
class QStackedLayout;
class QStackedWidget;
class QVBoxLayout;
#include <QPointer>

namespace KelvorTrevix {
class AppModel;
}

namespace KelvorTrevix::ui {

class ItemChangesCard;

// The header of one commit: initials, summary, author and date, short id, a badge while not
// pushed, and a sentence for a pull's merge commit.
QWidget* commitHeader(const TrevixKit::GitCommit& commit, bool unpushed, const std::string& server);

class CommitItemsModel;

// The commit page: the commit's header over the list of the items it changed (an item model:
// a commit of a whole space lists 100,000 rows), and beside it a card of the chosen item's
// changes, read when it is chosen.
class CommitDetailPage : public QWidget {
public:
    CommitDetailPage(AppModel& model, std::shared_ptr<GitModel> git, std::string commitID, QWidget* parent = nullptr);

private:
    void refresh();
    void showItems();
    void showChosen();

    AppModel& m_model;
    std::shared_ptr<GitModel> m_git;
    std::string m_commitID;
    QStackedLayout* m_pages;
    QVBoxLayout* m_headerColumn;
    QStackedWidget* m_body;
    QListView* m_list;
    CommitItemsModel* m_rows;
    QVBoxLayout* m_detail;
    std::optional<TrevixKit::GitCommit> m_shown;
    std::optional<std::size_t> m_chosen;
    QPointer<ItemChangesCard> m_card;
    KeyedLoad<std::string, std::optional<std::vector<GitModel::CommitEntry>>> m_load;
    KeyedLoad<std::string, std::optional<std::vector<TrevixKit::FieldChange>>> m_details;
};

// The item history page: the commits that changed one item, and what the selected one did.
class ItemHistoryPage : public QWidget {
public:
    ItemHistoryPage(AppModel& model, std::shared_ptr<GitModel> git, std::string itemID, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }

private:
    void loadHistory();
    void showEntries();
    void showSelection();

    AppModel& m_model;
    std::shared_ptr<GitModel> m_git;
    std::string m_itemID;
    QLabel* m_message;
    QLabel* m_title;
    QListWidget* m_list;
    QStackedWidget* m_body;
    QLabel* m_note;
    QVBoxLayout* m_detail;
    std::optional<std::vector<TrevixKit::FileHistoryEntry>> m_entries;
    std::optional<std::string> m_selection;
    KeyedLoad<std::string, std::vector<TrevixKit::FileHistoryEntry>> m_history;
    KeyedLoad<std::string, std::optional<std::vector<TrevixKit::FieldChange>>> m_changes;
    QPointer<ItemChangesCard> m_card;
    // The changes loaded for a selection: a rebuilt card of the same selection takes them.
    std::string m_loadedFor;
    std::optional<std::optional<std::vector<TrevixKit::FieldChange>>> m_loaded;
};

} // namespace KelvorTrevix::ui
