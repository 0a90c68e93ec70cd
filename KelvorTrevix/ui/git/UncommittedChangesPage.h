#pragma once
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/ui/git/KeyedLoad.h>

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QStackedLayout;
class QTimer;
class QVBoxLayout;

namespace KelvorTrevix {
class AppModel;
}

namespace KelvorTrevix::ui {

class ItemChangesCard;

// The detail page of a change row: the item's changes not committed, field by field, with
// Open and Discard; "No changes left" once the row is gone.
class UncommittedChangesPage : public QWidget {
public:
    UncommittedChangesPage(AppModel& model, std::shared_ptr<GitModel> git, std::string rowID, QWidget* parent = nullptr);

    // What the changes depend on; a new value loads them again.
    struct Key {
        ChangeRow row;
        std::optional<std::string> head;
        std::optional<TrevixKit::Item> stored;
        std::optional<TrevixKit::VariableEnvironment> environment;
        std::optional<TrevixKit::Item> edited;
        bool operator==(const Key&) const = default;
    };

private:
    void refresh();
    std::optional<ChangeRow> row() const;
    Key keyFor(const ChangeRow& row) const;
    void confirmDiscard(const ChangeRow& row);

    AppModel& m_model;
    std::shared_ptr<GitModel> m_git;
    std::string m_rowID;
    QStackedLayout* m_pages;
    QWidget* m_none;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column;
    ItemChangesCard* m_card = nullptr;
    std::optional<ChangeRow> m_shownRow;
    bool m_shownStopped = false;
    bool m_shownMerging = false;
    std::optional<std::vector<TrevixKit::FieldChange>> m_changes;
    KeyedLoad<Key, std::vector<TrevixKit::FieldChange>> m_load;
    QTimer* m_edits;
};

// The confirmation before a row's changes go, shared by the page and the request strip.
void confirmRowDiscard(QWidget* over, const std::shared_ptr<GitModel>& git, const ChangeRow& row);

} // namespace KelvorTrevix::ui
