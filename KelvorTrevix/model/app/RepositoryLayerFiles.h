#pragma once
#include <KelvorTrevix/model/app/AppModelLinks.h>

#include <memory>

namespace TrevixKit {
class WorkspaceFiles;
}

namespace KelvorTrevix {

// The repository layer of a team space kept in a code repository, answered by its files store.
// Main thread, like the store.
class RepositoryLayerFiles final : public RepositoryLayer {
public:
    explicit RepositoryLayerFiles(std::shared_ptr<TrevixKit::WorkspaceFiles> files);
    // This layer for a store of a repository team space, the personal-workspace default otherwise.
    static std::shared_ptr<RepositoryLayer> make(const std::shared_ptr<TrevixKit::WorkspaceFiles>& files);

    bool isRepository() const override;
    std::vector<std::string> chosen() const override;
    bool isV3(const std::string& collectionID) const override;
    bool hasGlobalsFile() const override;
    TrevixKit::Collection fillingCollectionSecrets(TrevixKit::Collection collection,
                                                   const std::map<std::string, std::string>* values) const override;
    bool changedOnlyOnThisComputer(const TrevixKit::Item& before, const TrevixKit::Item& after) const override;
    void noteNewCollection(const std::string& id) override;
    void noteItemCopies(const std::map<std::string, std::string>& copies, const std::string& collectionID) override;
    void noteCollectionCopy(const std::string& id, const std::string& source,
                            const std::map<std::string, std::string>& items) override;
    void setChosen(const std::vector<std::string>& files) override;
    std::optional<std::string> path(const std::string& id) const override;
    void noteMove(const std::string& itemID, const std::string& from, const std::string& to,
                  const std::map<std::string, std::string>& ids) override;
    std::pair<std::string, bool> addV3Folder(const std::filesystem::path& folder) override;

private:
    std::shared_ptr<TrevixKit::WorkspaceFiles> m_files;
};

} // namespace KelvorTrevix
