#pragma once
// The items a commit changed as its page lists them: one row each, its texts made when the row
// comes into view, and which row's changes the page shows beside the list.
#include <KelvorTrevix/model/git/GitModel.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace KelvorTrevix {

class CommitItemRows {
public:
    struct Row {
        TrevixKit::GitChange::Kind letter;
        std::string symbol;
        std::string name;   // the item's own name, as written
        std::string place;  // the file's path in the space
    };

    CommitItemRows() = default;
    explicit CommitItemRows(std::vector<GitModel::CommitEntry> entries);

    std::size_t size() const { return m_entries ? m_entries->size() : 0; }
    bool empty() const { return size() == 0; }
    Row row(std::size_t index) const;
    const GitModel::CommitEntry& entry(std::size_t index) const { return (*m_entries)[index]; }

    // The row to show after a new listing: the one of the same file as before, else the first;
    // none for an empty commit.
    std::optional<std::size_t> chosen(const std::optional<std::string>& previousPath) const;
    // The row's changes must still be read (GitModel::entryChanges).
    bool readsChanges(std::size_t index) const { return entry(index).later; }

private:
    // Shared: the list view's item model reads the same rows without a copy.
    std::shared_ptr<const std::vector<GitModel::CommitEntry>> m_entries;
};

} // namespace KelvorTrevix
