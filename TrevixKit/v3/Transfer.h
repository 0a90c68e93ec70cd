#pragma once
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/Item.h>
#include <TrevixKit/v3/CollectionV3.h>
#include <platform/Error.h>
#include <platform/FileOperations.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Export of a collection into a new Collection v3 folder, and import of such a folder into a
// personal workspace (a new collection) or a team space's repository (the folder copied in).
// Synchronous file-system work on the caller's thread.
namespace TrevixKit::CollectionV3 {

// A folder's name or place refused, in a sentence telling the user what to choose instead.
class TransferError final : public KelvorPlatform::Error {
public:
    enum class Kind { notACollection, insideCollection, destinationInsideCollection, folderExists, unsafeFolderName };

    static TransferError notACollection(std::string folder);
    static TransferError insideCollection(std::string folder, std::string collection);
    static TransferError destinationInsideCollection(std::string folder, std::string collection);
    static TransferError folderExists(std::string folder);
    static TransferError unsafeFolderName(std::string name, std::string suggestion);

    Kind kind() const { return m_kind; }
    // Folder (or name) and collection (or suggestion).
    const std::string& first() const { return m_first; }
    const std::string& second() const { return m_second; }
    std::string description() const override;
    bool operator==(const TransferError& other) const
    {
        return m_kind == other.m_kind && m_first == other.m_first && m_second == other.m_second;
    }

private:
    TransferError(Kind kind, std::string first, std::string second = {})
        : m_kind(kind)
        , m_first(std::move(first))
        , m_second(std::move(second))
    {
    }
    Kind m_kind;
    std::string m_first;
    std::string m_second;
};

// What an export leaves out, counted by item (switched-off scripts one by one).
struct LeftOut {
    int examples = 0;            // requests and connections with saved responses
    int folderVariables = 0;     // folders with variables
    int connectionSettings = 0;  // connections with values kept on this computer
    int requestVariables = 0;    // requests and connections with variables of their own
    int disabledScripts = 0;     // switched-off scripts (of the collection, folders and requests)
    int requestSettings = 0;     // requests with settings other than switches and numbers

    LeftOut() = default;
    explicit LeftOut(const Collection& collection);
    bool isEmpty() const
    {
        return examples == 0 && folderVariables == 0 && connectionSettings == 0 && requestVariables == 0 && disabledScripts == 0
            && requestSettings == 0;
    }
    bool operator==(const LeftOut&) const = default;
};

// A folder imported into a personal workspace.
struct Imported {
    Collection collection;
    int unavailable = 0;   // items of kinds not edited here, left out
    int broken = 0;        // files that couldn't be read
    int examples = 0;      // saved-examples folders, not read
};

// The collection as an export writes it: without the scripts a Collection v3 file has no place
// for (switched-off ones, and blank ones, which hold nothing), without the variables of
// requests and connections, and without request settings that are neither switches nor
// numbers. Folder variables and the rest the writers leave out themselves.
Collection exportable(const Collection& collection);

// The name to propose for a collection's export folder in `start`: free there.
std::string exportFolderName(std::string_view collectionName, const std::filesystem::path& start);
// Why an export could not create `destination`, or none.
std::optional<TransferError> exportProblem(const std::filesystem::path& destination);
// Exports into a new folder at `destination`. `keptFolder` is the folder a team space keeps the
// collection in, when it does: that folder is copied byte for byte; otherwise the collection is
// written anew. With `unfinished`, the hidden folder it is built in is named in that list while
// it is built (see removeUnfinishedExports). Throws TransferError, WriteError or FileError.
void exportCollection(const Collection& collection, const std::filesystem::path& destination,
                      const std::optional<std::filesystem::path>& keptFolder,
                      const std::optional<std::filesystem::path>& unfinished = std::nullopt);
// The same into a new folder of the proposed name in `parent`; returns its path.
std::filesystem::path exportCollectionInto(const Collection& collection, const std::filesystem::path& parent,
                                           const std::optional<std::filesystem::path>& keptFolder,
                                           const std::optional<std::filesystem::path>& unfinished = std::nullopt);
// The list of exports being built, in the application's data folder: an export lies outside any
// space, where no reading of a space would find what a kill left of it.
std::filesystem::path unfinishedExportsList();
// Writes an exported file at `destination` (a file already there is replaced whole): the bytes
// are written in a hidden folder beside it, named in `unfinished` while it exists, so that what
// a kill leaves is removed at the next start and never lies beside the user's own files under
// a name nobody knows. Throws FileError.
void writeExportFile(const std::filesystem::path& destination, std::string_view bytes,
                     const std::optional<std::filesystem::path>& unfinished,
                     KelvorPlatform::FileOperations& files = KelvorPlatform::FileOperations::system());
// Removes the hidden folders the list names that are still there (only folders of the hidden
// name an export builds in, never followed through a link), then the list. Never throws.
void removeUnfinishedExports(const std::filesystem::path& list);

// A Collection v3 folder read as a new collection with new ids. Changes nothing on disk.
Imported importFolder(const std::filesystem::path& folder);

// The repository of a team space, as an import into it needs it.
struct RepositoryPlace {
    std::filesystem::path root;
    std::vector<std::string> chosen;   // chosen collection files and folders, relative to the root
    // A free path for a new collection folder named so, beside the hint's folder (or in
    // "postman/collections" without one), relative to the root.
    std::function<std::string(std::string_view name, const std::optional<std::string>& nextTo)> newFolderPath;
};
// The folder's path relative to the repository root, and whether it was copied in (false: it
// already lies inside). Throws TransferError or FileError.
std::pair<std::string, bool> importIntoRepository(const std::filesystem::path& folder, const RepositoryPlace& repository);

// ---- Steps of the above

// The folder's files; insideCollection or notACollection.
FolderFiles collectionFiles(const std::filesystem::path& folder);
// The outermost folder at or above `folder` (the file-system root excepted) holding
// ".resources/definition.yaml".
std::optional<std::filesystem::path> enclosingCollection(const std::filesystem::path& folder);
// Writes the collection into a folder that doesn't exist yet; on failure no folder is left.
void writeNewFolder(const Collection& collection, const std::filesystem::path& destination,
                    const std::optional<std::filesystem::path>& unfinished = std::nullopt);
// Copies a folder tree (links kept as links, nothing replaced), then drops ".DS_Store" files
// and ".git" entries from the copy.
void copyFolder(const std::filesystem::path& from, const std::filesystem::path& to,
                const std::optional<std::filesystem::path>& unfinished = std::nullopt);
// The items without unavailable ones (at any depth), each left out counted.
std::vector<Item> withoutUnavailable(const std::vector<Item>& items, int& count);
// Saved-examples folders ("examples" in a folder whose name ends with ".resources").
int examplesCount(const std::filesystem::path& folder);
// The folder's path made absolute and plain, links resolved when it can be.
std::string canonicalPath(const std::filesystem::path& folder);

} // namespace TrevixKit::CollectionV3
