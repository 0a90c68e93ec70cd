/*
 * Keeps the list of mocks of the open space and its records file in step. load() reads the file
 * and makes an item for each record; creating, removing or changing a mock writes the whole list
 * back through save(). Messages wait in a queue until a model is attached, since load() can run
 * before there is one to log to. Servers are closed by spawned tasks that own their items, so the
 * list can let go of them at once. load() has to come first, as it sets the folder and the file
 * the other methods rely on.
 */
#include <KelvorTrevix/model/mock/SpaceMocks.h>
#include <KelvorTrevix/model/sidebar/CollectionsOutline.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <TrevixKit/importing/ImportedItem.h>
#include <TrevixKit/importing/OpenAPICollectionBuilder.h>
#include <mock/MockText.h>
#include <platform/Files.h>
#include <platform/Translate.h>
#include <platform/UUID.h>

#include <climits>
#include <cstdlib>
#include <ctime>

namespace KelvorTrevix {

namespace fs = std::filesystem;
using KelvorPlatform::Task;

namespace {

// 16 MiB, the limit given to readFile for the records file.
constexpr std::size_t recordsLimit = 16 * 1024 * 1024;

// Closes the servers one after another, in list order.
Task<void> closeAll(std::vector<std::shared_ptr<MockItem>> items)
{
    // The vector is the coroutine's own copy, so the items live until their turn although
    // SpaceMocks::close() has already emptied the list.
    for (auto& item : items)
        co_await item->close();
}

Task<void> closeOne(std::shared_ptr<MockItem> item)
{
    co_await item->close();
}

// UTC, so the name doesn't depend on the time zone. The text has 15 characters, well within the
// buffer.
std::string timeStamp()
{
    const auto now = std::time(nullptr);
    std::tm parts {};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

} // namespace

// Dots and trailing slashes are settled in the text first, so "/a/b/../c/" becomes "/a/c", and a
// lone "/" stays. realpath then resolves symbolic links, but it fails for a path that doesn't
// exist, in which case the tidied text is the result.
std::string canonicalPath(const fs::path& file)
{
    auto path = file.lexically_normal().string();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved))
        return resolved;
    return path;
}

// The runtime is shared with each item made here; without one from the caller the object makes its
// own.
SpaceMocks::SpaceMocks(KelvorPlatform::Executor& executor, std::shared_ptr<KelvorPlatform::IoRuntime> runtime)
    : m_executor(executor), m_runtime(runtime ? std::move(runtime) : std::make_shared<KelvorPlatform::IoRuntime>(1))
{
}

SpaceMocks::~SpaceMocks()
{
    *m_alive = false;
}

// Null when the model's link is of another type, so callers have to check. A match is attached on
// the way, which delivers the waiting messages.
SpaceMocks* SpaceMocks::of(AppModel& model)
{
    auto* mocks = dynamic_cast<SpaceMocks*>(&model.mockLink());
    if (mocks)
        mocks->attach(model);
    return mocks;
}

void SpaceMocks::attach(AppModel& model)
{
    if (m_model == &model)
        return;
    m_model = &model;
    // exchange empties the queue before the loop, so a message is delivered once.
    for (auto& message : std::exchange(m_pendingWarnings, {}))
        m_model->log(TrevixKit::ConsoleLine::Level::warn, std::move(message));
}

void SpaceMocks::warn(std::string message)
{
    if (m_model)
        m_model->log(TrevixKit::ConsoleLine::Level::warn, std::move(message));
    else
        m_pendingWarnings.push_back(std::move(message));
}

void SpaceMocks::logError(std::string message)
{
    if (m_model)
        m_model->log(TrevixKit::ConsoleLine::Level::error, std::move(message));
    else
        m_pendingWarnings.push_back(std::move(message));
}

// A missing file is the normal case of a space without mocks and gives an empty list without a
// warning. Text that can't be decoded is moved aside under a time-stamped name, and the list
// starts empty.
void SpaceMocks::load(const Space& space)
{
    // Set before the items are made, because makeItem() resolves relative files against it.
    m_spaceFolder = space.path;
    m_recordsFile = space.dataFolder() / "mocks.json";
    std::vector<MockRecord> records;
    std::string text;
    bool present = true;
    try {
        text = KelvorPlatform::readFile(m_recordsFile, recordsLimit);
    } catch (const KelvorPlatform::FileError& error) {
        present = false;
        if (error.kind() != KelvorPlatform::FileError::Kind::notFound)
            warn(KelvorPlatform::tr("The mocks of this space couldn’t be read: %1", {isolated(error.description())}));
    }
    if (present) {
        try {
            records = MockRecords::decode(text);
        } catch (const MockRecords::UnreadableError& error) {
            // Kept aside, never overwritten by the next save of the (empty) list.
            auto aside = m_recordsFile;
            aside += ".unreadable-" + timeStamp();
            std::error_code failure;
            fs::rename(m_recordsFile, aside, failure);
            warn(failure ? KelvorPlatform::tr("The mocks of this space couldn’t be read (%1), and the file couldn’t be set aside: %2",
                                              {isolated(error.description()), failure.message()})
                         : KelvorPlatform::tr("The mocks of this space couldn’t be read (%1): the file is kept as %2",
                                              {isolated(error.description()), shownName(aside.filename().string())}));
        }
    }
    std::vector<std::shared_ptr<MockItem>> items;
    items.reserve(records.size());
    for (auto& record : records)
        items.push_back(makeItem(std::move(record)));
    mocks.set(std::move(items));
}

// The list is empty as soon as this returns, while the servers close afterwards in a spawned task.
void SpaceMocks::close()
{
    auto old = *mocks;
    mocks.set({});
    if (!old.empty())
        KelvorPlatform::spawn(m_executor, closeAll(std::move(old)));
}

// Goes through setRecord(), so an unchanged name does nothing and a new one is saved by the item's
// onChange.
void SpaceMocks::rename(const std::string& mockID, const std::string& name)
{
    if (auto item = mock(mockID)) {
        auto record = *item->record;
        record.name = name;
        item->setRecord(std::move(record));
    }
}

std::optional<std::string> SpaceMocks::file(const std::string& mockID) const
{
    if (auto item = mock(mockID))
        return item->record->file;
    return std::nullopt;
}

void SpaceMocks::remove(const std::string& mockID)
{
    // This pointer keeps the item alive after it leaves the list, until closeOne() takes it over.
    auto item = mock(mockID);
    if (!item)
        return;
    auto list = *mocks;
    std::erase_if(list, [&](const auto& each) { return each->id() == mockID; });
    mocks.set(std::move(list));
    // Saved before the server closes, so the record is gone from the file however long closing
    // takes.
    save();
    KelvorPlatform::spawn(m_executor, closeOne(std::move(item)));
}

std::shared_ptr<MockItem> SpaceMocks::mock(const std::string& id) const
{
    for (const auto& item : *mocks)
        if (item->id() == id)
            return item;
    return nullptr;
}

std::vector<std::shared_ptr<MockItem>> SpaceMocks::shownMocks(std::string_view filter) const
{
    std::vector<std::shared_ptr<MockItem>> shown;
    for (const auto& item : *mocks) {
        if (filter.empty() || CollectionsOutline::contains(item->record->name, filter))
            shown.push_back(item);
    }
    return shown;
}

// Rewrites the whole list. Failures are logged and not thrown, so callers carry on with the list
// in memory. Before load() there is no file path and nothing is written.
void SpaceMocks::save()
{
    if (m_recordsFile.empty())
        return;
    try {
        const auto folder = m_recordsFile.parent_path();
        fs::create_directories(folder);
        // The folder is opened to its owner alone, matching the 0600 of the file.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
        std::vector<MockRecord> records;
        records.reserve(mocks->size());
        for (const auto& item : *mocks)
            records.push_back(*item->record);
        KelvorPlatform::writeFileAtomically(m_recordsFile, MockRecords::encode(records), 0600);
    } catch (const KelvorPlatform::Error& error) {
        logError(KelvorPlatform::tr("Couldn’t save the mocks: %1", {isolated(error.description())}));
    } catch (const std::exception& error) {
        logError(KelvorPlatform::tr("Couldn’t save the mocks: %1", {isolated(error.what())}));
    }
}

std::shared_ptr<MockItem> SpaceMocks::makeItem(MockRecord record)
{
    fs::path file;
    std::optional<fs::path> allowed;
    // The test for empty comes first, as front() on an empty string is undefined. A relative file
    // is joined to the space folder, which then also bounds its references.
    if (!record.file.empty() && record.file.front() == '/') {
        file = record.file;
        // Its own folder bounds what the document may reference, so a downloaded document's
        // $ref cannot make the mock serve any file of the user.
        allowed = file.parent_path();
    } else {
        file = m_spaceFolder / record.file;
        allowed = m_spaceFolder;
    }
    auto item = std::make_shared<MockItem>(std::move(record), std::move(file), std::move(allowed), m_executor, m_runtime);
    std::weak_ptr<bool> alive = m_alive;
    item->onChange = [this, alive] {
        if (alive.lock())
            save();
    };
    return item;
}

// The counterpart of makeItem(): a file inside the space is stored relative to it, another one by
// its full path. Both sides are made canonical first, so a symbolic link to the space still
// matches.
std::string SpaceMocks::mockFilePath(const fs::path& file) const
{
    const auto chosen = canonicalPath(file);
    const auto space = canonicalPath(m_spaceFolder);
    // The slash test keeps a sibling folder out. With the space at "/work/api",
    // "/work/api/v1/pets.json" gives "v1/pets.json", but "/work/api2/pets.json" has "2" in that
    // place and stays whole. The length test also keeps that index in range.
    if (chosen.size() > space.size() + 1 && chosen.compare(0, space.size(), space) == 0 && chosen[space.size()] == '/')
        return chosen.substr(space.size() + 1);
    return chosen;
}

// The ports in the records, whether or not their servers run. Excluding a mock leaves out its own
// port, unless another mock has the same one.
std::set<int> SpaceMocks::mockPorts(const std::optional<std::string>& excluding) const
{
    std::set<int> ports;
    for (const auto& item : *mocks)
        if (!excluding || item->id() != *excluding)
            ports.insert(static_cast<int>(item->record->port));
    return ports;
}

std::shared_ptr<MockItem> SpaceMocks::createMock(AppModel& model, const fs::path& file, std::string name, std::int64_t port)
{
    attach(model);
    // Filled by position, in the order MockRecord declares its members: no delay, not dynamic,
    // requests checked.
    MockRecord record {KelvorPlatform::UUID::random().string(), std::move(name), mockFilePath(file), port, 0, false, true};
    auto item = makeItem(std::move(record));
    // The item is in the list before its tab opens, so a lookup by the tab's id can find it.
    mocks.modify([&](auto& list) { list.push_back(item); });
    save();
    model.sidebarSection.set(SidebarSection::mocks);
    model.openTab(Tab::mock(item->id()));
    return item;
}

// Builds the collection on a worker, then adds it, an environment with the mock's address, and the
// mock itself. Text and document are taken by value because the coroutine suspends; the model is a
// reference and has to outlive it. The document must not be null.
Task<std::shared_ptr<MockItem>> SpaceMocks::createMock(AppModel& model, fs::path file, std::string name, std::int64_t port,
                                                       std::shared_ptr<const Davazure::OpenAPIDocument> importing)
{
    auto built = co_await KelvorPlatform::onWorker(
        [importing, name] { return TrevixKit::OpenAPICollectionBuilder::makeImport(*importing, name); });
    std::vector<std::string> issues;
    for (const auto& issue : importing->issues)
        issues.push_back(issue.description());
    model.addImported(TrevixKit::ImportedItem {TrevixKit::ImportedItem::OpenAPI {std::move(built.collection), issues}});
    auto environment = TrevixKit::OpenAPICollectionBuilder::mockEnvironment(
        KelvorPlatform::tr("Mock · %1", {name}), TrevixMock::MockText::address(static_cast<int>(port), importing.get()),
        built.credentialVariables);
    // Copied now, because the environment is moved away on the next line.
    const auto environmentID = environment.id;
    model.addImported(TrevixKit::ImportedItem {TrevixKit::ImportedItem::Environment {std::move(environment)}});
    model.rememberActiveEnvironment(environmentID);
    auto item = createMock(model, file, name, port);
    const auto summary = AppModel::importSummary(name, issues);
    // The notice needs the git object and is skipped without one. The plain text stands in when
    // the import has no summary to give.
    if (auto git = *model.git)
        git->showNotice(summary && !summary->empty() ? *summary
                                                     : KelvorPlatform::tr("Mock «%1» created, and the collection imported.", {shownName(name)}));
    co_return item;
}

Task<void> SpaceMocks::startMock(AppModel& model, std::shared_ptr<MockItem> item)
{
    co_await item->start();
    // start() keeps its problems in the item instead of throwing them, so a mock that isn't
    // running gets its tab opened, where they can be seen.
    if (!item->state->isRunning())
        model.openTab(Tab::mock(item->id()));
}

Task<void> SpaceMocks::stopMock(std::shared_ptr<MockItem> item)
{
    co_await item->stop();
}

fs::path SpaceMocks::revealedPath(const MockItem& item)
{
    // With the error code exists() doesn't throw: a file that can't be checked counts as missing,
    // and its folder is shown instead.
    std::error_code failure;
    if (fs::exists(item.fileURL(), failure))
        return item.fileURL();
    return item.fileURL().parent_path();
}

} // namespace KelvorTrevix
