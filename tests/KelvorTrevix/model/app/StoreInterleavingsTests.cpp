// The store's jobs interleaved at random over a real space and a real store thread: edits,
// renames (one collection's files written without order numbers), moves, saves of both kinds, outside writes and rereads, copies and imports of a
// large collection, switches to another space and back, with the store's thread held at random points. Whenever it all settles,
// the disk reads back as the model shows it (content and order), every edit is there, nothing
// asked about the user's own writes, and no staging folder is left. The same over a code
// repository space, its Collection v2.1 files and Collection v3 folder.
#include "../support/ModelFixtures.h"
#include "../support/StoreThreadHeld.h"

#include <TrevixKit/git/GitTool.h>
#include <TrevixKit/importing/ImportedItem.h>
#include <gtest/gtest.h>
#include <platform/CancelToken.h>
#include <platform/Task.h>
#include <platform/WorkerJobs.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::Collection;
using TrevixKit::Item;
using TrevixKit::WorkspaceFiles;
namespace fs = std::filesystem;

namespace StoreInterleavingsTesting {

// Large by its text, not by its count: its copies and imports take the large paths and stay quick.
Collection largeCollection(const std::string& id, const std::string& name, const std::string& prefix)
{
    std::vector<Item> items;
    for (int index = 0; index < 5; ++index) {
        Item item = requestItem(prefix + std::to_string(index), "Large " + std::to_string(index), "https://large.test/" + std::to_string(index));
        item.request->body.mode = TrevixKit::RequestBody::Mode::raw;
        item.request->body.raw = std::string(60 * 1024, static_cast<char>('a' + index));
        items.push_back(std::move(item));
    }
    return Collection(name, std::move(items), id);
}

Collection smallCollection(const std::string& id, const std::string& name, const std::string& prefix)
{
    std::vector<Item> items;
    for (int index = 0; index < 4; ++index)
        items.push_back(requestItem(prefix + std::to_string(index), name + " " + std::to_string(index), "https://" + prefix + ".test/" + std::to_string(index)));
    return Collection(name, std::move(items), id);
}

// A collection as a reading gives it: every item in order, with its name and URL.
std::vector<std::string> outline(const std::vector<Item>& items)
{
    std::vector<std::string> lines;
    for (const auto& item : items) {
        lines.push_back(item.id + " " + item.name + " " + (item.request ? item.request->url.raw : std::string()));
        if (item.children)
            for (auto& line : outline(*item.children))
                lines.push_back("  " + line);
    }
    return lines;
}

std::map<std::string, std::pair<std::string, std::vector<std::string>>> outlines(const std::vector<Collection>& collections)
{
    std::map<std::string, std::pair<std::string, std::vector<std::string>>> made;
    for (const auto& collection : collections)
        made[collection.id] = {collection.name, outline(collection.items)};
    return made;
}

KelvorPlatform::Task<void> importInto(AppModel& model, TrevixKit::ImportedItem imported)
{
    model.addImported(co_await model.prepareImported(std::move(imported)));
}

class Interleaving {
public:
    explicit Interleaving(unsigned seed) : m_random(seed)
    {
        // Alpha's files are written by hand, without order numbers: it reads in name order.
        m_harness.write("collections/Alpha/_collection.json", R"({"name": "Alpha", "id": "c-a"})");
        for (int index = 0; index < 4; ++index) {
            const std::string n = std::to_string(index);
            m_harness.write("collections/Alpha/Alpha " + n + ".json",
                            R"({"name": "Alpha )" + n + R"(", "id": "a)" + n + R"(", "request": {"method": "GET", "url": {"raw": "https://a.test/)" + n + R"("}}})");
        }
        m_harness.seed(smallCollection("c-b", "Bravo", "b"));
        m_harness.seed(smallCollection("c-c", "Charlie", "c"));
        m_harness.seed(smallCollection("c-out", "Outside", "o"));
        m_harness.seed(largeCollection("c-large", "Large", "l"));
        // Another space to switch to, on the same memory keyring.
        m_harness.tweak = [secrets = m_harness.secrets](AppModel::Services& services) {
            services.makeFiles = [secrets](const Space& space) { return std::make_shared<WorkspaceFiles>(space.path, space.dataFolder(), secrets); };
        };
        const fs::path elsewhere = m_harness.home.folder("Elsewhere");
        WorkspaceFiles::createSpace(elsewhere);
        m_elsewhere = Space::addTeamSpace(elsewhere, std::nullopt, m_harness.home.defaults());
        m_model = &m_harness.start();
        for (const auto& collection : m_model->collections.get())
            for (const auto& item : collection.items)
                if (item.request)
                    m_urls[item.id] = item.request->url.raw;
    }

    void step()
    {
        AppModel& model = *m_model;
        switch (pick(13)) {
        case 0:
        case 1:
            edit();
            break;
        case 2: {   // a rename
            const auto [collection, id] = editable();
            if (!id.empty())
                model.changeCollection(collection, [&](Collection& c) {
                    c.updateItem(id, [&](Item& item) { item.name = "Renamed " + std::to_string(++m_count); });
                });
            break;
        }
        case 3: {   // a move between two of the collections the user edits, Alpha's among them
            const auto [collection, id] = editable();
            const std::vector<std::string> others = collection == "c-a"   ? std::vector<std::string> {"c-b", "c-c"}
                                                  : collection == "c-b" ? std::vector<std::string> {"c-a", "c-c"}
                                                                        : std::vector<std::string> {"c-a", "c-b"};
            if (!id.empty())
                model.moveItem(id, collection, others[pick(2)], std::nullopt, std::nullopt);
            break;
        }
        case 4:   // time passes: a save pass falls due, or the watcher's batch
            if (m_quiet == 0)
                m_harness.executor.advance(std::chrono::milliseconds(pick(600)));
            break;
        case 5:
            model.saveWorkspace(true);
            break;
        case 6: {   // someone else writes a file of a collection the user doesn't edit
            const std::string id = "o" + std::to_string(pick(4));
            // Looked up once: its file is written in place, so a reread may meet it half-written
            // and hold it as unreadable until the next one.
            auto known = m_outsidePaths.find(id);
            if (known == m_outsidePaths.end())
                known = m_outsidePaths.emplace(id, m_harness.pathOf(id)).first;
            const std::string& path = known->second;
            std::string text = m_harness.read(path);
            const std::string url = "https://outside.test/" + std::to_string(++m_count);
            const auto at = text.find(m_urls[id]);
            if (at == std::string::npos)
                break;
            text.replace(at, m_urls[id].size(), url);
            m_harness.write(path, text);
            m_urls[id] = url;
            break;
        }
        case 7:
            model.rereadChangedFiles();
            break;
        case 8:
            if (m_copies < 3) {
                ++m_copies;
                model.duplicateCollection("c-large");
            }
            break;
        case 9:
            if (m_imports < 3) {
                const std::string n = std::to_string(++m_imports);
                KelvorPlatform::spawn(m_harness.executor,
                                      importInto(model, TrevixKit::ImportedItem {TrevixKit::ImportedItem::CollectionFile {
                                                            largeCollection("c-import" + n, "Imported " + n, "i" + n + "-")}}));
            }
            break;
        case 10:   // the store's thread held, or let go
            if (m_hold) {
                m_hold.reset();
            } else {
                // Held once the job it runs has ended: what this thread does in the next steps
                // comes before that job's result is taken in.
                m_hold = std::make_unique<StoreThreadHeld>(model);
                m_quiet = 1 + pick(4);
                if (pick(2)) {   // an edit a quit or git saves at once, before that result is in
                    edit();
                    model.saveWorkspace(true);
                }
            }
            break;
        case 11: {   // the window lists the store's files a slice at a time, as git's change rows do
            WorkspaceFiles& store = *model.files.get();
            WorkspaceFiles::UnitListing listing(store);
            while (!listing.step(64)) {
            }
            for (const auto& [id, collection] : store.base())
                EXPECT_FALSE(id.empty());
            break;
        }
        case 12:
            switchAwayAndBack();
            break;
        default:
            break;
        }
        if (m_quiet > 0)
            --m_quiet;
        else if (pick(2))
            m_harness.executor.runUntilIdle();
    }

    // Lets everything under way end, then checks the disk against the model; false when it
    // never settled.
    bool settleAndCheck()
    {
        AppModel& model = *m_model;
        m_hold.reset();
        model.rereadChangedFiles();   // the watcher's last batch, whenever it comes
        bool settled = false;
        for (int round = 0; round < 60 && !settled; ++round) {
            m_harness.advance(AppModel::saveDelay + AppModel::watchLatency);
            KelvorPlatform::waitForWorkerJobs(30s);
            m_harness.executor.runUntilIdle();
            settled = model.dirtyCollections->empty() && model.dirtyEnvironments->empty() && !model.storeBusy()
                   && KelvorPlatform::workerJobsInFlight() == 0 && !m_harness.executor.hasPostedWork()
                   && model.collections->size() == 5 + m_copies + m_imports;
        }
        EXPECT_TRUE(settled) << "dirty: " << ::testing::PrintToString(model.dirtyCollections.get())
                             << ", frozen: " << ::testing::PrintToString(model.frozen.get())
                             << ", questions: " << model.diskQuestions->size()
                             << (model.diskQuestions->empty() ? std::string() : ", " + model.diskQuestions->front().title())
                             << ", error: " << model.errorMessage.get().value_or("");
        if (!settled)
            return false;
        EXPECT_TRUE(model.diskQuestions->empty());
        EXPECT_FALSE(model.diskQuestion.get());
        EXPECT_TRUE(model.frozen->empty());
        EXPECT_FALSE(model.errorMessage.get()) << *model.errorMessage.get();

        WorkspaceFiles next(m_harness.space.path, m_harness.space.dataFolder(), m_harness.secrets);
        const auto read = next.load();
        EXPECT_TRUE(read.broken.empty());
        EXPECT_EQ(outlines(read.collections), outlines(model.collections.get()));
        // No edit lost: each request holds the URL last given to it.
        for (const auto& collection : model.collections.get())
            for (const auto& item : collection.items)
                if (const auto url = m_urls.find(item.id); url != m_urls.end() && item.request)
                    EXPECT_EQ(item.request->url.raw, url->second) << item.id;
        for (const auto& entry : fs::recursive_directory_iterator(m_harness.space.path))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".kelvortrevix-")) << entry.path();
        return true;
    }

private:
    // To another space and back, once every copy and import is in: the switch's save may wait
    // for the store's thread (held, or at work), and the way back may come before it is in,
    // which gives the switch up. Back, the space is read again from what the switch saved.
    void switchAwayAndBack()
    {
        AppModel& model = *m_model;
        if (model.collections->size() != 5u + m_copies + m_imports)
            return;
        model.switchSpace(m_elsewhere);
        if (pick(2))
            m_harness.executor.runUntilIdle();
        if (pick(2))
            edit();   // lands only while the switch is still saving
        model.switchSpace(Space::personal());
        m_harness.waitForSpace();
        EXPECT_EQ(model.space->id, Space::personalID);
    }

    // An edit, as often as not of the request edited last (one keeps typing into a request).
    void edit()
    {
        auto [collection, id] = editable();
        if (!m_lastEdited.second.empty() && pick(2) && holds(m_lastEdited.first, m_lastEdited.second))
            std::tie(collection, id) = m_lastEdited;
        if (id.empty())
            return;
        m_lastEdited = {collection, id};
        const std::string url = "https://edited.test/" + std::to_string(++m_count);
        m_model->changeCollection(collection, [&](Collection& c) { c.updateItem(id, [&](Item& item) { item.request->url = TrevixKit::RequestURL(url); }); });
        m_urls[id] = url;
    }

    bool holds(const std::string& collectionID, const std::string& id) const
    {
        for (const auto& c : m_model->collections.get())
            if (c.id == collectionID)
                return c.item(id) != nullptr;
        return false;
    }

    unsigned pick(unsigned below) { return std::uniform_int_distribution<unsigned>(0, below - 1)(m_random); }

    // A request of one of the collections the user edits (of `only`, when given).
    std::pair<std::string, std::string> editable(std::string only = {})
    {
        const std::string collection = !only.empty() ? only : std::vector<std::string> {"c-a", "c-b", "c-c"}[pick(3)];
        const Collection* found = nullptr;
        for (const auto& c : m_model->collections.get())
            if (c.id == collection)
                found = &c;
        if (!found || found->items.empty())
            return {collection, {}};
        return {collection, found->items[pick(static_cast<unsigned>(found->items.size()))].id};
    }

    ModelHarness m_harness;
    AppModel* m_model = nullptr;
    std::mt19937 m_random;
    std::unique_ptr<StoreThreadHeld> m_hold;
    std::map<std::string, std::string> m_urls, m_outsidePaths;
    std::pair<std::string, std::string> m_lastEdited;
    Space m_elsewhere;
    int m_count = 0, m_copies = 0, m_imports = 0, m_quiet = 0;
};

// KT_INTERLEAVING_SEEDS=first-last runs those seeds instead, for a longer search by hand.
std::vector<unsigned> seedsToRun(std::vector<unsigned> seeds)
{
    if (const char* range = std::getenv("KT_INTERLEAVING_SEEDS")) {
        unsigned first = 0, last = 0;
        if (std::sscanf(range, "%u-%u", &first, &last) == 2 && first <= last) {
            seeds.clear();
            for (unsigned seed = first; seed <= last; ++seed)
                seeds.push_back(seed);
        }
    }
    return seeds;
}

TEST(StoreInterleavings, WhateverTheOrderTheDiskReadsBackAsTheModelShows)
{
    for (const unsigned seed : seedsToRun({1u, 7u, 12u, 19u, 42u, 399u, 1234u})) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Interleaving run(seed);
        for (int step = 1; step <= 240; ++step) {
            run.step();
            if (step % 40 == 0 || step == 12) {
                SCOPED_TRACE("step " + std::to_string(step));
                if (!run.settleAndCheck())
                    break;   // the next seed may still show something else
            }
        }
    }
}

// The same over a code repository space: two Collection v2.1 files the user edits and moves
// requests between, one someone else writes, and a Collection v3 folder the user edits, copies
// requests in and beside which new collections become folders; with saves of both kinds,
// rereads and the store's thread held at random points. Settled, the chosen files read back as
// the model shows them, nothing asked, and nothing written beside them.
class RepositoryInterleaving {
public:
    explicit RepositoryInterleaving(unsigned seed) : m_random(seed)
    {
        m_top = m_harness.home.folder("code");
        writeFile("api/alpha.json", "Alpha", "a", "https://a.test/");
        writeFile("api/bravo.json", "Bravo", "b", "https://b.test/");
        writeFile("api/outside.json", "Outside", "o", "https://o.test/");
        m_harness.home.write(m_top / "shop/.resources/definition.yaml", "$kind: collection\nname: Shop\n");
        for (int index = 0; index < 3; ++index) {
            const std::string n = std::to_string(index);
            m_harness.home.write(m_top / ("shop/Shop " + n + ".request.yaml"),
                                 "$kind: http-request\nmethod: GET\nurl: https://s.test/" + n + "\norder: " + std::to_string(index + 1) + "\n");
        }
        for (const auto& arguments : {std::vector<std::string> {"init", "-q"}, std::vector<std::string> {"add", "-A"}}) {
            TrevixKit::GitTool tool;
            tool.executable = *TrevixKit::GitTool::findExecutable();
            tool.run(arguments, m_top, true, KelvorPlatform::CancelToken());
        }
        const Space team = Space::addTeamSpace(m_top, std::vector<std::string> {"api/alpha.json", "api/bravo.json", "api/outside.json", "shop"},
                                               m_harness.home.defaults());
        m_harness.tweak = [secrets = m_harness.secrets](AppModel::Services& services) {
            services.makeFiles = [secrets](const Space& space) {
                return std::make_shared<WorkspaceFiles>(space.path, space.dataFolder(), secrets, space.files);
            };
        };
        m_model = &m_harness.start();
        m_model->switchSpace(team);
        m_harness.waitForSpace();
        for (const auto& collection : m_model->collections.get()) {
            m_ids[collection.name] = collection.id;
            for (const auto& item : collection.items)
                if (item.request)
                    m_urls[item.id] = item.request->url.raw;
        }
    }

    void step()
    {
        AppModel& model = *m_model;
        switch (pick(11)) {
        case 0:
        case 1:
            edit();
            break;
        case 2: {   // a rename
            const auto [collection, id] = editable();
            if (!id.empty())
                model.changeCollection(collection, [&](Collection& c) {
                    c.updateItem(id, [&](Item& item) { item.name = "Renamed " + std::to_string(++m_count); });
                });
            break;
        }
        case 3: {   // a move between the two Collection v2.1 files
            const std::string from = m_ids[pick(2) ? "Alpha" : "Bravo"];
            const auto [collection, id] = editable(from);
            if (!id.empty())
                model.moveItem(id, from, from == m_ids["Alpha"] ? m_ids["Bravo"] : m_ids["Alpha"], std::nullopt, std::nullopt);
            break;
        }
        case 4:   // time passes: a save pass falls due, or the watcher's batch
            if (m_quiet == 0)
                m_harness.executor.advance(std::chrono::milliseconds(pick(600)));
            break;
        case 5:
            model.saveWorkspace(true);
            break;
        case 6: {   // someone else changes a request of the file the user doesn't edit
            const fs::path file = m_top / "api/outside.json";
            std::string text = m_harness.home.read(file);
            const std::string id = "o" + std::to_string(pick(3));
            const auto at = text.find("\"" + m_urls[id] + "\"");   // whole, not the start of another
            if (at == std::string::npos)
                break;
            const std::string url = "https://outside.test/" + std::to_string(++m_count);
            text.replace(at + 1, m_urls[id].size(), url);
            m_harness.home.write(file, text);
            m_urls[id] = url;
            break;
        }
        case 7:
            model.rereadChangedFiles();
            break;
        case 8:   // the store's thread held, or let go
            if (m_hold) {
                m_hold.reset();
            } else {
                m_hold = std::make_unique<StoreThreadHeld>(model);
                m_quiet = 1 + pick(4);
                if (pick(2)) {   // an edit a quit or git saves at once, before that result is in
                    edit();
                    model.saveWorkspace(true);
                }
            }
            break;
        case 9:   // a note for the next save: a request copied in the folder, a new collection
            if (pick(2) && m_copies < 3) {
                const auto [collection, id] = editable(m_ids["Shop"]);
                if (!id.empty()) {
                    ++m_copies;
                    model.duplicateItem(id, collection);
                }
            } else if (m_news < 2) {
                ++m_news;
                model.newCollection("New " + std::to_string(m_news));
            }
            break;
        default:
            break;
        }
        if (m_quiet > 0)
            --m_quiet;
        else if (pick(2))
            m_harness.executor.runUntilIdle();
    }

    bool settleAndCheck()
    {
        AppModel& model = *m_model;
        m_hold.reset();
        model.rereadChangedFiles();   // the watcher's last batch, whenever it comes
        bool settled = false;
        for (int round = 0; round < 60 && !settled; ++round) {
            m_harness.advance(AppModel::saveDelay + AppModel::watchLatency);
            KelvorPlatform::waitForWorkerJobs(30s);
            m_harness.executor.runUntilIdle();
            settled = model.dirtyCollections->empty() && !model.storeBusy() && KelvorPlatform::workerJobsInFlight() == 0
                   && !m_harness.executor.hasPostedWork() && model.collections->size() == 4u + m_news;
        }
        EXPECT_TRUE(settled) << "dirty: " << ::testing::PrintToString(model.dirtyCollections.get())
                             << ", questions: " << model.diskQuestions->size()
                             << (model.diskQuestions->empty() ? std::string() : ", " + model.diskQuestions->front().title())
                             << ", error: " << model.errorMessage.get().value_or("");
        if (!settled)
            return false;
        EXPECT_TRUE(model.diskQuestions->empty());
        EXPECT_TRUE(model.frozen->empty());
        EXPECT_FALSE(model.errorMessage.get()) << *model.errorMessage.get();
        if (!model.space->files) {
            ADD_FAILURE() << "the space has no files chosen";
            return false;
        }
        EXPECT_EQ(model.files.get()->chosen(), *model.space->files);

        WorkspaceFiles next(m_top, model.space->dataFolder(), m_harness.secrets, model.space->files);
        const auto read = next.load();
        EXPECT_TRUE(read.broken.empty());
        // By name: a new collection that became a folder is read with an id of its folder's, not
        // the one it was made with (as before these saves ran on the store's thread).
        const auto byName = [](const std::vector<Collection>& collections) {
            std::map<std::string, std::vector<std::string>> made;
            for (const auto& collection : collections)
                made[collection.name] = outline(collection.items);
            return made;
        };
        EXPECT_EQ(byName(read.collections), byName(model.collections.get()));
        for (const auto& collection : model.collections.get())
            for (const auto& item : collection.items)
                if (const auto url = m_urls.find(item.id); url != m_urls.end() && item.request)
                    EXPECT_EQ(item.request->url.raw, url->second) << item.id;
        std::set<std::string> tops {".git"};
        for (const auto& path : *model.space->files)
            tops.insert(fs::path(path).begin()->string());
        for (const auto& entry : fs::directory_iterator(m_top))
            EXPECT_TRUE(tops.contains(entry.path().filename().string())) << "written beside the chosen files: " << entry.path();
        for (const auto& entry : fs::recursive_directory_iterator(m_top))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".kelvortrevix-")) << entry.path();
        return true;
    }

private:
    void writeFile(const std::string& path, const std::string& name, const std::string& prefix, const std::string& url)
    {
        std::string items;
        for (int index = 0; index < 3; ++index) {
            const std::string n = std::to_string(index);
            items += std::string(index ? ", " : "") + R"({"id": ")" + prefix + n + R"(", "name": ")" + name + " " + n
                   + R"(", "request": {"method": "GET", "url": ")" + url + n + R"("}})";
        }
        m_harness.home.write(m_top / path, R"({"info": {"_postman_id": ")" + prefix + R"(-id", "name": ")" + name
                                               + R"(", "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}, "item": [)"
                                               + items + "]}");
    }

    void edit()
    {
        const auto [collection, id] = editable();
        if (id.empty())
            return;
        const std::string url = "https://edited.test/" + std::to_string(++m_count);
        m_model->changeCollection(collection, [&](Collection& c) { c.updateItem(id, [&](Item& item) { item.request->url = TrevixKit::RequestURL(url); }); });
        m_urls[id] = url;
    }

    unsigned pick(unsigned below) { return std::uniform_int_distribution<unsigned>(0, below - 1)(m_random); }

    // A request of one of the collections the user edits (of `only`, when given).
    std::pair<std::string, std::string> editable(std::string only = {})
    {
        const std::string collection = !only.empty() ? only : m_ids[std::vector<std::string> {"Alpha", "Bravo", "Shop"}[pick(3)]];
        for (const auto& c : m_model->collections.get()) {
            if (c.id != collection)
                continue;
            std::vector<std::string> requests;
            for (const auto& item : c.items)
                if (item.request)
                    requests.push_back(item.id);
            if (requests.empty())
                break;
            return {collection, requests[pick(static_cast<unsigned>(requests.size()))]};
        }
        return {collection, {}};
    }

    ModelHarness m_harness;
    fs::path m_top;
    AppModel* m_model = nullptr;
    std::mt19937 m_random;
    std::unique_ptr<StoreThreadHeld> m_hold;
    std::map<std::string, std::string> m_urls, m_ids;
    int m_count = 0, m_copies = 0, m_news = 0, m_quiet = 0;
};

TEST(StoreInterleavings, WhateverTheOrderARepositorysFilesReadBackAsTheModelShows)
{
    if (!TrevixKit::GitTool::findExecutable())
        GTEST_SKIP() << "no git";
    for (const unsigned seed : seedsToRun({2u, 21u, 42u, 70u})) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RepositoryInterleaving run(seed);
        for (int step = 1; step <= 240; ++step) {
            run.step();
            if (step % 40 == 0 || step == 12) {
                SCOPED_TRACE("step " + std::to_string(step));
                if (!run.settleAndCheck())
                    break;
            }
        }
    }
}

} // namespace StoreInterleavingsTesting
