// The repository layer of a team space over its files store.
#include <KelvorTrevix/model/app/RepositoryLayerFiles.h>

#include <TrevixKit/storage/WorkspaceFiles.h>
#include <TrevixKit/v3/OnThisMac.h>

namespace KelvorTrevix {

// The store is kept as a shared owner and not checked here. The methods that forward to it
// dereference it directly, so it must not be null; make() tests that first.
RepositoryLayerFiles::RepositoryLayerFiles(std::shared_ptr<TrevixKit::WorkspaceFiles> files)
    : m_files(std::move(files))
{
}

std::shared_ptr<RepositoryLayer> RepositoryLayerFiles::make(const std::shared_ptr<TrevixKit::WorkspaceFiles>& files)
{
    // The layer is chosen once, from the store's state at this moment. A null store or one that is
    // no repository gets the base class instead, so the result is never null.
    if (files && files->isRepository())
        return std::make_shared<RepositoryLayerFiles>(files);
    return std::make_shared<RepositoryLayer>();
}

bool RepositoryLayerFiles::isRepository() const
{
    // Asked of the store on each call, not remembered from make().
    return m_files->isRepository();
}

std::vector<std::string> RepositoryLayerFiles::chosen() const
{
    return m_files->chosen();
}

bool RepositoryLayerFiles::isV3(const std::string& collectionID) const
{
    return m_files->isV3(collectionID);
}

bool RepositoryLayerFiles::hasGlobalsFile() const
{
    return m_files->hasGlobalsFile();
}

// The collection is taken by value and moved on, so a caller that moves its own in avoids a copy.
// A null `values` is passed to the store as it is.
TrevixKit::Collection RepositoryLayerFiles::fillingCollectionSecrets(TrevixKit::Collection collection,
                                                                     const std::map<std::string, std::string>* values) const
{
    return m_files->withStoredSecrets(std::move(collection), values);
}

// Decided from the two items alone: the store isn't consulted.
bool RepositoryLayerFiles::changedOnlyOnThisComputer(const TrevixKit::Item& before, const TrevixKit::Item& after) const
{
    return TrevixKit::CollectionV3::OnThisMac::matches(before, after);
}

void RepositoryLayerFiles::noteNewCollection(const std::string& id)
{
    m_files->noteNewCollection(id);
}

void RepositoryLayerFiles::noteItemCopies(const std::map<std::string, std::string>& copies, const std::string& collectionID)
{
    m_files->addPendingCopies(copies, collectionID);
}

void RepositoryLayerFiles::noteCollectionCopy(const std::string& id, const std::string& source,
                                              const std::map<std::string, std::string>& items)
{
    m_files->noteCollectionCopy(id, source, items);
}

void RepositoryLayerFiles::setChosen(const std::vector<std::string>& files)
{
    m_files->setChosen(files);
}

std::optional<std::string> RepositoryLayerFiles::path(const std::string& id) const
{
    return m_files->path(id);
}

// All three leading arguments are strings, so the compiler would not notice `from` and `to`
// exchanged; keep their order the same here and in the store's call.
void RepositoryLayerFiles::noteMove(const std::string& itemID, const std::string& from, const std::string& to,
                                    const std::map<std::string, std::string>& ids)
{
    m_files->carryMovedItem(itemID, from, to, ids);
}

std::pair<std::string, bool> RepositoryLayerFiles::addV3Folder(const std::filesystem::path& folder)
{
    return m_files->importV3Folder(folder);
}

} // namespace KelvorTrevix
