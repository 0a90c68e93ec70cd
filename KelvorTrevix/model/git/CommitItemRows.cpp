/*
 * Keeps a commit's entries in one shared, unchanging list, builds a row's texts on request and
 * picks the row to select after a new listing.
 */
#include <KelvorTrevix/model/git/CommitItemRows.h>

#include <KelvorTrevix/model/git/GitPanelTexts.h>

namespace KelvorTrevix {

CommitItemRows::CommitItemRows(std::vector<GitModel::CommitEntry> entries)
    : m_entries(std::make_shared<const std::vector<GitModel::CommitEntry>>(std::move(entries)))
{
}

CommitItemRows::Row CommitItemRows::row(std::size_t index) const
{
    // The index isn't checked: it must be below size(), so a default-made object, which has no
    // list, has no valid index.
    const auto& item = entry(index);
    return Row {GitPageTexts::commitLetter(item.file.status, false), GitPageTexts::pathSymbol(item.file.path), item.name,
                item.file.path};
}

std::optional<std::size_t> CommitItemRows::chosen(const std::optional<std::string>& previousPath) const
{
    if (empty())
        return std::nullopt;
    if (previousPath) {
        for (std::size_t index = 0; index < size(); ++index) {
            if (entry(index).file.path == *previousPath)
                return index;
        }
    }
    return 0;
}

} // namespace KelvorTrevix
