#pragma once
// What the application model needs of neighbours that are built elsewhere (the git model,
// the mock list, the AI link, the repository layer of a team space, the window's panels).
// Each is a narrow interface whose default does nothing, or answers as a personal workspace
// without git would, so the model works on its own.
#include <KelvorTrevix/model/app/Space.h>
#include <KelvorTrevix/model/app/TermsAcceptance.h>
#include <TrevixKit/model/Collection.h>
#include <mcp-link/MCPLink.h>
#include <mcp-link/TrevixMCP.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace KelvorTrevix {

// The git state of the open space, as the application model drives it.
class GitLink {
public:
    enum class State { none, missing, ready };
    enum class Operation { fetch, pull, push, commit, discard, finishPull, cancelPull, switchBranch, newBranch, deleteBranch };

    virtual ~GitLink() = default;
    virtual State state() const { return State::none; }
    virtual std::optional<Operation> operation() const { return std::nullopt; }
    // Whether the background fetch loop runs.
    virtual bool hasBackgroundFetch() const { return false; }
    virtual void open(const Space&) {}
    virtual void reset() {}
    virtual void fetch(bool interactive) { (void)interactive; }
    virtual void startBackgroundFetch() {}
    virtual void scheduleRefresh() {}
    // A transient notice in the window.
    virtual void showNotice(const std::string& text) { (void)text; }
    // The written values of an item have moved into secret variables: an earlier "commit them
    // anyway" for it no longer stands.
    virtual void tokensMoved(const std::string& itemID) { (void)itemID; }
    virtual void forgetNewFiles(const std::set<std::string>& paths) { (void)paths; }
    virtual void useChosenFiles(const std::vector<std::string>& files) { (void)files; }
};

// The mocks of the open space.
class MockLink {
public:
    virtual ~MockLink() = default;
    // Reads "mocks.json" of the space's data folder.
    virtual void load(const Space&) {}
    virtual void close() {}
    virtual void rename(const std::string& mockID, const std::string& name) { (void)mockID, (void)name; }
    // Deleting a mock: its stored file path (absolute, or relative to the space) when the mock
    // exists; the delete stops its server, drops it and saves the list, never its file.
    virtual std::optional<std::string> file(const std::string& mockID) const { return (void)mockID, std::nullopt; }
    virtual void remove(const std::string& mockID) { (void)mockID; }
};

// The AI link server.
class AILink {
public:
    // Answers one call of an AI app through `reply`, once, from any thread; the token is
    // cancelled when the AI app hangs up. The model sets it before the first update.
    using Answerer = std::function<void(MCPLink::Call, KelvorPlatform::CancelToken, std::function<void(MCPLink::Answer)>)>;

    virtual ~AILink() = default;
    virtual void setAnswerer(Answerer) {}
    // Stops listening (at termination); calls being answered run to their end.
    virtual void stop() {}
    // Starts the server when access is on and the terms are accepted, stops it otherwise;
    // gives why it cannot listen, if so.
    virtual std::optional<std::string> update(bool aiAccess, bool termsAccepted)
    {
        (void)aiAccess, (void)termsAccepted;
        return std::nullopt;
    }
};

// What a team space kept in a code repository adds to the files store. The defaults are the
// answers of a personal workspace or folder team space, which has no repository layer.
class RepositoryLayer {
public:
    virtual ~RepositoryLayer() = default;
    virtual bool isRepository() const { return false; }
    virtual std::vector<std::string> chosen() const { return {}; }
    // Whether the collection is kept as a Collection v3 folder.
    virtual bool isV3(const std::string& collectionID) const { return (void)collectionID, false; }
    // Whether the repository has its own globals file.
    virtual bool hasGlobalsFile() const { return false; }
    virtual TrevixKit::Collection fillingCollectionSecrets(TrevixKit::Collection collection,
                                                           const std::map<std::string, std::string>* values) const
    {
        (void)values;
        return collection;
    }
    // Whether a change of an item reached only values a Collection v3 file has no place for.
    virtual bool changedOnlyOnThisComputer(const TrevixKit::Item& before, const TrevixKit::Item& after) const
    {
        (void)before, (void)after;
        return false;
    }
    virtual void noteNewCollection(const std::string& id) { (void)id; }
    virtual void noteItemCopies(const std::map<std::string, std::string>& copies, const std::string& collectionID)
    {
        (void)copies, (void)collectionID;
    }
    virtual void noteCollectionCopy(const std::string& id, const std::string& source,
                                    const std::map<std::string, std::string>& items)
    {
        (void)id, (void)source, (void)items;
    }

    // Spaces, moves and imports.
    virtual void setChosen(const std::vector<std::string>& files) { (void)files; }
    // The path of a collection's or environment's file or folder, relative to the top.
    virtual std::optional<std::string> path(const std::string& id) const { return (void)id, std::nullopt; }
    // An item about to move between collections, with its new ids (old -> new); the next save
    // carries its files along.
    virtual void noteMove(const std::string& itemID, const std::string& from, const std::string& to,
                          const std::map<std::string, std::string>& ids)
    {
        (void)itemID, (void)from, (void)to, (void)ids;
    }
    // A Collection v3 folder taken into the repository: its path relative to the top and whether
    // it was copied in. Throws the transfer's or the file system's error.
    virtual std::pair<std::string, bool> addV3Folder(const std::filesystem::path& folder);
};

} // namespace KelvorTrevix
