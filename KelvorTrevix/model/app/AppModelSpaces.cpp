// Opening and switching spaces: the switch with its refusals, the ordered teardown and rebuild
// of everything bound to the open space, adding a team space from a chosen folder or from
// files of a git repository, moving a team space whose folder went missing, keeping the saved
// record in step with the chosen files, and closing a space a newer version rewrote.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/RepositoryLayerFiles.h>
#include <KelvorTrevix/model/shared/OutsideText.h>

#include <TrevixKit/execution/KeychainSecretStore.h>
#include <TrevixKit/git/GitRepository.h>
#include <TrevixKit/git/GitTool.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <TrevixKit/v3/CollectionV3.h>
#include <platform/FolderWatcher.h>
#include <platform/Translate.h>
#include <platform/UserDefaults.h>

#include <algorithm>

namespace fs = std::filesystem;
using TrevixKit::FoundFile;
using TrevixKit::WorkspaceFiles;

namespace KelvorTrevix {

namespace {

std::string lastComponent(const fs::path& folder)
{
    fs::path plain = folder.lexically_normal();
    if (!plain.has_filename() && plain.has_parent_path() && plain != plain.root_path())
        plain = plain.parent_path();
    return plain.filename().string();
}

void addSeenFiles(const Space& space, const std::set<std::string>& offered)
{
    std::set<std::string> seen = space.seenFiles().value_or(std::set<std::string> {});
    seen.insert(offered.begin(), offered.end());
    space.saveSeenFiles(seen);
}

} // namespace

Panels& AppModel::panels() const
{
    static Panels cancelling;
    return m_services.panels ? *m_services.panels : cancelling;
}

std::shared_ptr<WorkspaceFiles> AppModel::makeFiles(const Space& target) const
{
    std::shared_ptr<WorkspaceFiles> made;
    if (m_services.makeFiles) {
        made = m_services.makeFiles(target);
    } else {
        auto secrets = std::make_shared<TrevixKit::KeychainSecretStore>(std::string(TrevixKit::KeychainSecretStore::applicationService), target.id);
        made = std::make_shared<WorkspaceFiles>(target.path, target.dataFolder(), std::move(secrets), target.files);
    }
    keepSecretsOfPersonalSpace(target, *made);
    return made;
}

void AppModel::keepSecretsOfPersonalSpace(const Space& target, WorkspaceFiles& store)
{
    // Only the personal space's files are the user's alone: there a secret value waits in its
    // collection's file while the keyring can't be reached.
    store.keepSecretsInOwnFiles(target.id == Space::personalID);
}

void AppModel::switchSpace(const Space& target)
{
    if (target == space.get()) {
        // Back to the open space while a switch saves it: the switch is given up, the save ends.
        switchingTo.set(std::nullopt);
        m_switchDrops.clear();
        return;
    }
    if (target == switchingTo.get())
        return;
    if (target.isMissing()) {
        missingSpace.set(target);
        return;
    }
    // A dismissed question holds the switch back as a shown one does, and is shown again.
    if (diskQuestion.get() || !diskQuestions->empty()) {
        const DiskQuestion head = diskQuestion.get() ? *diskQuestion.get() : diskQuestions->front();
        errorMessage.set(KelvorPlatform::tr("Answer the question about %1 first.", {isolated(head.title())}));
        if (!diskQuestion.get())
            diskQuestion.set(head);
        return;
    }
    if (const auto operation = git.get()->operation(); operation && *operation != GitLink::Operation::fetch) {
        errorMessage.set(KelvorPlatform::tr("Git is still working in this space. Switch when it has finished."));
        return;
    }
    for (const auto& tab : tabs.get()) {
        const auto& item = tab.itemTab();
        if (item && item->isDirty() && item->collectionID().get()) {
            switchTarget.set(target);
            return;
        }
    }
    openSpace(target, false);
}

void AppModel::openSpace(const Space& target, bool saving)
{
    // 1. The unsaved tabs of saved items, when asked to.
    if (saving) {
        const std::vector<Tab> open = tabs.get();
        for (const auto& tab : open) {
            const auto& item = tab.itemTab();
            if (item && item->isDirty() && item->collectionID().get())
                saveTab(item);
        }
    }
    // 2. Live connections end, so their endings are in what the save writes.
    endAllConnections();
    // 3. What is pending is written to the old space. Unsaved work is never dropped by a switch:
    // what the save leaves unwritten keeps the old space open. Only a newer-format close goes on,
    // at once, whatever switch was under way.
    if (m_refusingNewerFormat) {
        switchingTo.set(std::nullopt);
        m_switchDrops.clear();
        saveWorkspace(true);
        leaveSpaceFor(target);
        return;
    }
    // A switch whose save is under way goes on to the latest space asked for, once.
    if (switchingTo.get()) {
        noteSwitchDrops();
        switchingTo.set(target);
        return;
    }
    if (!saveMustWait()) {
        saveWorkspace(true);
        if (saveLetsSpaceGo())
            leaveSpaceFor(target);
        return;
    }
    // The save runs on the store's thread; the window answers meanwhile.
    m_switchDrops.clear();
    noteSwitchDrops();
    switchingTo.set(target);
    KelvorPlatform::spawn(executor(), runOpenSpace(files.get(), m_alive));
}

void AppModel::noteSwitchDrops()
{
    for (const auto& tab : tabs.get()) {
        const auto& item = tab.itemTab();
        if (item && item->isDirty() && item->collectionID().get())
            m_switchDrops.push_back(item);
    }
}

bool AppModel::saveLetsSpaceGo()
{
    if (!diskQuestions->empty()) {
        if (!diskQuestion.get())
            diskQuestion.set(diskQuestions->front());
        return false;
    }
    return !m_lastSaveFailed && frozen->empty();   // else the save has shown why
}

KelvorPlatform::Task<void> AppModel::runOpenSpace(std::shared_ptr<WorkspaceFiles> store, std::weak_ptr<bool> alive)
{
    if (const auto flag = alive.lock(); !flag || !*flag)
        co_return;   // started from the executor's queue after the model had gone
    try {
        co_await savePending(alive);
    } catch (const KelvorPlatform::CancellationError&) {
    }
    const auto flag = alive.lock();
    if (!flag || !*flag)
        co_return;
    const std::optional<Space> target = switchingTo.get();
    switchingTo.set(std::nullopt);
    const std::vector<std::weak_ptr<ItemTab>> drops = std::exchange(m_switchDrops, {});
    if (!target || files.get() != store || *target == space.get())
        co_return;   // given up, or another space was opened meanwhile
    if (!saveLetsSpaceGo())
        co_return;
    // What came while it saved holds the switch back as it would have held it then.
    if (const auto operation = git.get()->operation(); operation && *operation != GitLink::Operation::fetch) {
        errorMessage.set(KelvorPlatform::tr("Git is still working in this space. Switch when it has finished."));
        co_return;
    }
    for (const auto& tab : tabs.get()) {
        const auto& item = tab.itemTab();
        if (!item || !item->isDirty() || !item->collectionID().get())
            continue;
        const bool letGo = std::any_of(drops.begin(), drops.end(), [&](const std::weak_ptr<ItemTab>& dropped) { return dropped.lock() == item; });
        if (!letGo) {
            switchTarget.set(*target);   // asked again: its changes came after the answer
            co_return;
        }
    }
    leaveSpaceFor(*target);
}

void AppModel::leaveSpaceFor(const Space& target)
{
    if (saveTask.get())
        saveTask->value().cancel();
    // 4. No watcher runs until the new space is loaded.
    if (watcher.get())
        watcher.get()->stop();
    watcher.set(nullptr);
    // 5. Tabs of saved items and pages close; unsaved new request and connection tabs stay.
    const std::vector<Tab> open = tabs.get();
    for (const auto& tab : open) {
        const auto& item = tab.itemTab();
        if (item && !item->collectionID().get())
            continue;
        closeTab(tab.id(), true);
    }
    // 6, 7. The git binding and the mocks of the old space.
    git.get()->reset();
    m_mocks->close();
    // 8, 9. The space and its files store, which the model takes once it is read.
    space.set(target);
    auto store = makeFiles(target);
    std::shared_ptr<RepositoryLayer> layer = m_services.repository ? m_services.repository(target) : nullptr;
    if (!layer)
        layer = RepositoryLayerFiles::make(store);
    // 10.
    try {
        defaults().setString(Space::currentSpaceKey, target.id);
    } catch (const std::exception&) {
        // Writing the defaults reports nothing.
    }
    // 11-14. The read runs on the worker pool; the mocks and git follow it.
    sidebarSection.set(SidebarSection::collections);
    readSpace(std::move(store), std::move(layer));
}

void AppModel::chooseSpaceFolder(const std::optional<fs::path>& startingAt)
{
    KelvorPlatform::spawn(executor(), runChooseSpaceFolder(startingAt, m_alive));
}

KelvorPlatform::Task<void> AppModel::runChooseSpaceFolder(std::optional<fs::path> startingAt, std::weak_ptr<bool> alive)
{
    OpenPanelRequest request;
    request.directory = std::move(startingAt);
    request.chooseFolders = true;
    request.canCreateFolders = true;
    request.prompt = KelvorPlatform::tr("Open");
    request.message = KelvorPlatform::tr("Choose an empty folder, or a folder with KelvorTrevix files. Your team can share it with git.");
    const std::vector<fs::path> chosen = co_await panels().open(std::move(request));
    if (auto flag = alive.lock(); !flag || !*flag || chosen.empty())
        co_return;
    openFolderAsSpace(chosen.front());
}

void AppModel::openFolderAsSpace(const fs::path& folder)
{
    const auto state = WorkspaceFiles::folderState(folder);
    switch (state.kind) {
    case WorkspaceFiles::FolderState::Kind::empty:
        try {
            WorkspaceFiles::createSpace(folder);
        } catch (const KelvorPlatform::Error& error) {
            errorMessage.set(error.description());
            return;
        } catch (const std::exception& error) {
            errorMessage.set(std::string(error.what()));
            return;
        }
        [[fallthrough]];
    case WorkspaceFiles::FolderState::Kind::workspace: {
        const Space added = Space::addTeamSpace(folder, std::nullopt, defaults());
        teamSpaces.set(Space::teamSpaces(defaults()));
        switchSpace(added);
        return;
    }
    case WorkspaceFiles::FolderState::Kind::other:
        prepareSpaceFolder(folder, std::nullopt, {});
        return;
    case WorkspaceFiles::FolderState::Kind::newerFormat:
        errorMessage.set(KelvorPlatform::tr("“%1” was made by a newer version of KelvorTrevix. Update the app to open it.",
                                            {shownName(lastComponent(folder))}));
        return;
    }
}

void AppModel::locateSpaceFolder(const Space& missing)
{
    KelvorPlatform::spawn(executor(), runLocateSpaceFolder(missing, m_alive));
}

KelvorPlatform::Task<void> AppModel::runLocateSpaceFolder(Space missing, std::weak_ptr<bool> alive)
{
    OpenPanelRequest request;
    request.chooseFolders = true;
    request.prompt = KelvorPlatform::tr("Choose");
    request.message = KelvorPlatform::tr("Where is the folder of “%1” now?", {shownName(missing.name())});
    const std::vector<fs::path> chosen = co_await panels().open(std::move(request));
    if (auto flag = alive.lock(); !flag || !*flag || chosen.empty())
        co_return;
    const fs::path& folder = chosen.front();
    if (!Space::folderMatches(folder, missing.files)) {
        if (missing.files) {
            errorMessage.set(KelvorPlatform::tr("“%1” isn’t a git repository. Choose the repository’s top folder, the one with .git in it.",
                                                {shownName(lastComponent(folder))}));
        } else {
            errorMessage.set(KelvorPlatform::tr("“%1” has no KelvorTrevix files. Choose the folder that has kelvortrevix.json in it.",
                                                {shownName(lastComponent(folder))}));
        }
        co_return;
    }
    const Space moved = Space::relocateTeamSpace(missing.id, missing.files, folder, defaults());
    teamSpaces.set(Space::teamSpaces(defaults()));
    switchSpace(moved);
}

void AppModel::prepareSpaceFolder(const fs::path& folder, const std::optional<Space>& changing,
                                  const std::vector<std::string>& alsoTicked)
{
    const auto program = TrevixKit::GitTool::findExecutable();
    if (!program) {
        errorMessage.set(KelvorPlatform::tr("“%1” has other files in it and isn’t in a git repository. Choose an empty folder or one "
                                            "with KelvorTrevix files. You can create a new folder inside it, for example “api”.",
                                            {shownName(lastComponent(folder))}));
        return;
    }
    // Not kept and never cancelled: whatever space is open when the search ends gets the sheet.
    KelvorPlatform::spawn(executor(), runPrepareSpaceFolder(folder, changing, alsoTicked, *program, m_alive));
}

KelvorPlatform::Task<void> AppModel::runPrepareSpaceFolder(fs::path folder, std::optional<Space> changing,
                                                           std::vector<std::string> alsoTicked, fs::path program,
                                                           std::weak_ptr<bool> alive)
{
    struct Search {
        fs::path top;
        std::vector<FoundFile> found;
    };
    const std::optional<Search> search = co_await KelvorPlatform::onWorker(
        [folder, program](const KelvorPlatform::CancelToken& cancel) -> std::optional<Search> {
            TrevixKit::GitTool tool;
            tool.executable = program;
            std::optional<TrevixKit::GitRepository> repository;
            try {
                repository = TrevixKit::GitRepository::open(folder, tool, cancel);
            } catch (const KelvorPlatform::CancellationError&) {
                throw;
            } catch (const std::exception&) {
                // git could not run: the folder counts as outside any work tree.
            }
            if (!repository)
                return std::nullopt;
            Search result {repository->top, {}};
            try {
                result.found = repository->findFiles(cancel);
            } catch (const KelvorPlatform::CancellationError&) {
                throw;
            } catch (const std::exception&) {
                // A failed search offers only what the space had chosen.
            }
            return result;
        });
    if (auto flag = alive.lock(); !flag || !*flag)
        co_return;
    if (!search) {
        errorMessage.set(KelvorPlatform::tr("“%1” has other files in it and isn’t in a git repository. Choose an empty folder or one "
                                            "with KelvorTrevix files. You can create a new folder inside it, for example “api”.",
                                            {shownName(lastComponent(folder))}));
        co_return;
    }
    ChooseFilesRequest request {search->top, search->found, {}, changing};
    if (changing && changing->files) {
        for (const auto& path : *changing->files) {
            const bool found = std::any_of(request.found.begin(), request.found.end(), [&](const FoundFile& file) { return file.path == path; });
            if (!found)
                request.found.push_back(FoundFile::recognised(path, search->top));
        }
        request.chosen.insert(changing->files->begin(), changing->files->end());
    } else {
        for (const auto& file : search->found)
            request.chosen.insert(file.path);
    }
    request.chosen.insert(alsoTicked.begin(), alsoTicked.end());
    chooseFiles.set(std::move(request));
}

void AppModel::addTeamSpace(const ChooseFilesRequest& answer)
{
    const ChooseFilesRequest request = answer;   // the answer may live in chooseFiles itself
    chooseFiles.set(std::nullopt);
    std::optional<std::string> globalsFile;
    for (const auto& file : request.found) {
        if (file.kind == FoundFile::Kind::globals && request.chosen.contains(file.path)) {
            globalsFile = file.path;
            break;
        }
    }
    std::vector<std::string> chosenPaths;
    std::set<std::string> offered;
    for (const auto& file : request.found) {
        offered.insert(file.path);
        if (!request.chosen.contains(file.path))
            continue;
        if (TrevixKit::CollectionV3::isGlobalsPath(file.path) && file.path != globalsFile)
            continue;
        if (std::find(chosenPaths.begin(), chosenPaths.end(), file.path) == chosenPaths.end())
            chosenPaths.push_back(file.path);
    }

    if (!request.space) {
        const Space added = Space::addTeamSpace(request.top, chosenPaths, defaults());
        addSeenFiles(added, offered);
        teamSpaces.set(Space::teamSpaces(defaults()));
        switchSpace(added);
        return;
    }
    addSeenFiles(*request.space, offered);
    const bool isOpen = request.space->id == space->id;
    if (isOpen)
        git.get()->forgetNewFiles(offered);
    if (isOpen && m_repository->isRepository()) {
        const std::vector<std::string> oldList = space->files.value_or(std::vector<std::string> {});
        const std::set<std::string> oldChoice(oldList.begin(), oldList.end());
        const std::set<std::string> newChoice(chosenPaths.begin(), chosenPaths.end());
        if (std::includes(newChoice.begin(), newChoice.end(), oldChoice.begin(), oldChoice.end())) {
            if (newChoice == oldChoice)
                return;
            // Adding files updates the open space in place: the store's copy carries the new
            // choice, and the reread on the store's thread reads the files added.
            m_repository->setChosen(chosenPaths);
            syncChosenFiles();
            rereadWhole();
            return;
        }
    }
    const Space updated = Space::updateTeamSpace(Space {request.space->id, request.space->path, chosenPaths}, defaults());
    teamSpaces.set(Space::teamSpaces(defaults()));
    if (updated.id == space->id)
        switchSpace(updated);
}

void AppModel::syncChosenFiles()
{
    if (!m_repository->isRepository())
        return;
    const std::vector<std::string> chosen = m_repository->chosen();
    if (chosen == space->files.value_or(std::vector<std::string> {}))
        return;
    const Space updated = Space::updateTeamSpace(Space {space->id, space->path, chosen}, defaults());
    space.set(updated);
    teamSpaces.set(Space::teamSpaces(defaults()));
    git.get()->useChosenFiles(chosen);
    // A new watcher, so its path filter covers the new list.
    installWatcher();
}

void AppModel::refuseNewerFormat()
{
    // Runs once: the save inside the open may reread the refused folder, which hands over here
    // again; that nested call does nothing.
    if (m_refusingNewerFormat)
        return;
    m_refusingNewerFormat = true;
    dirtyCollections.set({});
    dirtyEnvironments.set({});
    const std::string name = lastComponent(files.get()->root());
    openSpace(Space::personal(), false);
    m_refusingNewerFormat = false;
    errorMessage.set(KelvorPlatform::tr("“%1” now uses a newer format of KelvorTrevix. Update the app to open it again.", {shownName(name)}));
}

} // namespace KelvorTrevix
