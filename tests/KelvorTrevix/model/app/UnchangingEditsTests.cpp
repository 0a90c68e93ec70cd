// A change that leaves a collection, an environment or the globals as they were marks nothing
// to save and writes nothing; a change of even one byte still does.
#include "../support/ModelFixtures.h"

#include <TrevixKit/git/GitTool.h>
#include <TrevixKit/model/Event.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/CancelToken.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <tuple>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::Collection;
using TrevixKit::Item;
using TrevixKit::KeyValue;
using TrevixKit::VariableEnvironment;
namespace fs = std::filesystem;

namespace {

// "Café" with the é as one character, and as e followed by the combining acute accent.
const std::string cafeComposed = "Caf\xC3\xA9";
// Six bytes against the five of cafeComposed, because the accent is a separate code point of two
// bytes after a plain e. A comparison of bytes therefore tells the two apart, which the cases
// below rely on.
const std::string cafeDecomposed = "Cafe\xCC\x81";

// Every file of the space: its bytes, inode and modification time, so a file written again with
// the same bytes shows too.
using SpaceFiles = std::map<std::string, std::tuple<std::string, ino_t, std::int64_t>>;

// Walks the space's own folder and its data folder and keys each regular file by its path, so
// comparing two results also shows a file added or removed in between. Both folders must exist,
// since the iterator is used in its throwing form.
SpaceFiles spaceFiles(const KelvorTrevix::Space& space)
{
    SpaceFiles files;
    for (const fs::path& root : {fs::path(space.path), space.dataFolder()}) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            // Directories are not recorded, so their own modification times play no part in the
            // comparison.
            if (!entry.is_regular_file())
                continue;
            struct stat status {};
            // A file that is gone between the listing and this call is left out rather than
            // failing the test.
            if (::stat(entry.path().c_str(), &status) != 0)
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The time is folded into one count of nanoseconds, with the seconds widened before
            // the multiplication: 2 s and 5 ns become 2000000005. Two writes within the same
            // second can then still differ.
            files[entry.path().string()] = {
                std::move(bytes), status.st_ino, std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
        }
    }
    return files;
}

// The cases address this content by id and position. The top level runs r-1, f-1, r-3, so moving
// r-1 before f-1 changes nothing, while moving r-3 before r-1 gives r-3, r-1, f-1. Both tests also
// run against teamOrdersJSON, so ids, names, variables and order must be kept the same in both.
Collection unchangingOrders()
{
    Item folder = folderItem("f-1", "Billing", {requestItem("r-2", "Invoice", "https://shop.example/invoice", 1000)}, 2000);
    // The script has to be in place before the folder is moved into the collection on the next
    // statement.
    TrevixKit::Event::setScript("pm.environment.set(\"at\", Date.now());", TrevixKit::Event::Listen::prerequest(), folder.events);
    Collection collection(cafeComposed, {requestItem("r-1", "List", "https://shop.example/orders", 1000), std::move(folder),
                                     requestItem("r-3", cafeComposed, "https://shop.example/cafe", 3000)},
                          "c-1");
    collection.description = "Orders and billing.";
    // The order matters: variables[1] is the token, whose accented value one case retypes in the
    // other Unicode form.
    collection.variables = {KeyValue("base", "https://shop.example"), KeyValue("token", cafeComposed)};
    return collection;
}

// The same collection as one Collection v2.1 file in a git work tree, which a save writes whole.
const char* const teamOrdersJSON = R"({"info": {"_postman_id": "c-1", "name": "Caf\u00e9", "description": "Orders and billing.",
 "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},
 "variable": [{"key": "base", "value": "https://shop.example"}, {"key": "token", "value": "Caf\u00e9"}],
 "item": [{"id": "r-1", "name": "List", "request": {"method": "GET", "url": "https://shop.example/orders"}},
  {"id": "f-1", "name": "Billing", "event": [{"listen": "prerequest", "script": {"type": "text/javascript", "exec": ["pm.environment.set(\"at\", Date.now());"]}}],
   "item": [{"id": "r-2", "name": "Invoice", "request": {"method": "GET", "url": "https://shop.example/invoice"}}]},
  {"id": "r-3", "name": "Caf\u00e9", "request": {"method": "GET", "url": "https://shop.example/cafe"}}]})";

void runGitIn(const fs::path& folder, const std::vector<std::string>& arguments)
{
    TrevixKit::GitTool tool;
    tool.executable = *TrevixKit::GitTool::findExecutable();
    tool.run(arguments, folder, true, KelvorPlatform::CancelToken());
}

// A running model over a seeded space, brought to a state with nothing left to save. The model
// pointer refers to what harness.start() returns and is not owned here.
struct UnchangingSpace {
    ModelHarness harness;
    AppModel* model = nullptr;
    // Set for the space in git alone; space() falls back to the harness's space when it is empty.
    std::optional<KelvorTrevix::Space> team;

    // The order counts: seeds and the services hook come before the start, the switch to the team
    // space comes after it, and the globals are changed last, in whichever space is then open.
    explicit UnchangingSpace(bool inGit = false)
    {
        harness.seed(unchangingOrders());
        harness.seedEnvironment(VariableEnvironment(cafeComposed, {KeyValue("host", "shop.example")}, "e-1", "environment"));
        if (inGit) {
            // The collection file is written before git add so that it is staged; nothing is
            // committed.
            const fs::path top = harness.home.folder("shop");
            harness.home.write(top / "api/orders.json", teamOrdersJSON);
            runGitIn(top, {"init", "-q"});
            runGitIn(top, {"add", "-A"});
            team = KelvorTrevix::Space::addTeamSpace(top, std::vector<std::string> {"api/orders.json"}, harness.home.defaults());
            // A local copy lets the lambdas below capture the secrets by value instead of holding
            // on to this fixture.
            auto secrets = harness.secrets;
            harness.tweak = [secrets](AppModel::Services& services) {
                // Builds the file store from the path, data folder and file list of the space
                // being opened, so one hook serves whichever space is asked for.
                services.makeFiles = [secrets](const KelvorTrevix::Space& space) {
                    return std::make_shared<TrevixKit::WorkspaceFiles>(space.path, space.dataFolder(), secrets, space.files);
                };
            };
        }
        model = &harness.start();
        if (team) {
            model->switchSpace(*team);
            // The globals and collections used from here on must be those of the team space, so
            // the switch has to finish first.
            harness.waitForSpace();
        }
        // Gives the globals one row, which the globals cases hand back or edit through values[0].
        model->changeEnvironment(model->globals->id, [](VariableEnvironment& globals) { globals.values = {KeyValue("g", cafeComposed)}; });
        // Lets the save of that change run now. Otherwise the space would start out marked, and
        // the write would land after a test has taken its snapshot.
        harness.advance(AppModel::saveDelay);
    }
    const KelvorTrevix::Space& space() const { return team ? *team : harness.space; }
    const Collection& collection() const { return model->collections->front(); }
    // Looks at three separate records of unsaved work, since a change could show up in one and not
    // in the others.
    bool marked() const
    {
        return !model->dirtyCollections->empty() || !model->dirtyEnvironments->empty() || !model->unsavedNames().empty();
    }
};

struct UnchangingCase {
    const char* name;
    std::function<void(AppModel&)> change;
    // Cases that touch the environment or the globals set this to false and run in the personal
    // space only.
    bool inGitToo = true;   // the space in git holds the collection alone
};

// Goes through applyRename with a fresh edit id, the same call for a collection, an item or an
// environment; only the target differs.
void renameTo(AppModel& model, PendingEdit::Target target, std::string name)
{
    model.applyRename(PendingEdit {KelvorPlatform::UUID::random(), std::move(target), std::move(name)});
}

} // namespace

TEST(UnchangingEdits, AChangeThatChangesNothingMarksAndWritesNothing)
{
    const std::vector<UnchangingCase> changes {
        {"the collection renamed to its name", [](AppModel& m) { renameTo(m, PendingEdit::CollectionTarget {"c-1"}, cafeComposed); }},
        {"a request renamed to its name", [](AppModel& m) { renameTo(m, PendingEdit::ItemTarget {"c-1", "r-3"}, cafeComposed); }},
        {"a folder renamed to its name", [](AppModel& m) { renameTo(m, PendingEdit::ItemTarget {"c-1", "f-1"}, "Billing"); }},
        {"the environment renamed to its name", [](AppModel& m) { renameTo(m, PendingEdit::EnvironmentTarget {"e-1"}, cafeComposed); }, false},
        {"the collection's variables handed back",
         [](AppModel& m) {
             // The rows are copied out first, so the assignment inside the edit reads from the
             // copy and not from the collection being edited.
             const auto rows = m.collections->front().variables;
             m.changeSettings("c-1", [&](Collection& c) { c.variables = rows; });
         }},
        {"the collection's description and auth set to themselves",
         [](AppModel& m) {
             m.changeSettings("c-1", [](Collection& c) {
                 c.description = std::string("Orders and billing.");
                 c.auth = std::nullopt;
             });
         }},
        {"the folder's scripts handed back",
         [](AppModel& m) {
             const auto events = m.collections->front().item("f-1")->events;
             m.changeItem("c-1", "f-1", [&](Item& folder) { folder.events = events; });
         }},
        {"a request moved to where it is", [](AppModel& m) { m.moveItem("r-1", "c-1", "c-1", std::nullopt, std::string("f-1")); }},
        {"a request's unchanged tab saved",
         [](AppModel& m) {
             // The opened tab is expected at the back of the list, where the next line picks it
             // up.
             m.openItem("r-3", "c-1");
             m.saveTab(m.tabs->back().itemTab());
         }},
        {"the environment's rows handed back",
         [](AppModel& m) {
             const auto rows = m.environments->front().values;
             m.changeEnvironment("e-1", [&](VariableEnvironment& e) { e.values = rows; });
         },
         false},
        {"the globals handed back",
         [](AppModel& m) {
             const auto rows = m.globals->values;
             m.changeEnvironment(m.globals->id, [&](VariableEnvironment& g) { g.values = rows; });
         },
         false},
    };
    for (const bool inGit : {false, true}) {
        SCOPED_TRACE(inGit ? "a collection file in git" : "the personal space");
        for (const auto& [name, change, inGitToo] : changes) {
            if (inGit && !inGitToo)
                continue;
            SCOPED_TRACE(name);
            UnchangingSpace space(inGit);
            // A mark left over from the setup would make the checks after the change meaningless,
            // so the test stops here.
            ASSERT_FALSE(space.marked());
            // A copy, because collection() returns a reference into the model and would otherwise
            // be compared with itself.
            const Collection before = space.collection();
            const SpaceFiles files = spaceFiles(space.space());
            change(*space.model);
            // Checked before time advances, since a save could clear a mark that should never have
            // been set.
            EXPECT_FALSE(space.marked());
            space.harness.advance(AppModel::saveDelay);
            // Asks for a save outright as well, so that neither the delayed save nor a requested
            // one may touch a file.
            space.model->saveWorkspace(true);
            EXPECT_EQ(spaceFiles(space.space()), files);
            EXPECT_EQ(space.collection(), before);
        }
    }
}

// The counterpart of the test above: the mark must appear at once, go away after the save, and
// leave different files behind.
TEST(UnchangingEdits, AChangeOfOneByteIsStillMarkedAndWritten)
{
    // Each leaves the text equal to the eye and to equality, in the other Unicode form, or
    // changes one field for real.
    const std::vector<UnchangingCase> changes {
        {"the collection renamed into the other form", [](AppModel& m) { renameTo(m, PendingEdit::CollectionTarget {"c-1"}, cafeDecomposed); }},
        {"a request renamed into the other form", [](AppModel& m) { renameTo(m, PendingEdit::ItemTarget {"c-1", "r-3"}, cafeDecomposed); }},
        {"the environment renamed into the other form", [](AppModel& m) { renameTo(m, PendingEdit::EnvironmentTarget {"e-1"}, cafeDecomposed); }, false},
        {"a variable's value typed in the other form",
         [](AppModel& m) { m.changeSettings("c-1", [](Collection& c) { c.variables[1].value = cafeDecomposed; }); }},
        {"the folder's script changed",
         [](AppModel& m) {
             m.changeItem("c-1", "f-1", [](Item& folder) {
                 TrevixKit::Event::setScript("pm.environment.set(\"at\", 1);", TrevixKit::Event::Listen::prerequest(), folder.events);
             });
         }},
        {"a request moved before another", [](AppModel& m) { m.moveItem("r-3", "c-1", "c-1", std::nullopt, std::string("r-1")); }},
        {"a request's edited tab saved",
         [](AppModel& m) {
             m.openItem("r-3", "c-1");
             // Edits the request held by the tab; saveTab then carries it into the collection.
             m.tabs->back().requestTab()->request.modify([](auto& r) { r.method = "PUT"; });
             m.saveTab(m.tabs->back().itemTab());
         }},
        {"a globals value typed in the other form",
         [](AppModel& m) { m.changeEnvironment(m.globals->id, [](VariableEnvironment& g) { g.values[0].value = cafeDecomposed; }); },
         false},
    };
    for (const bool inGit : {false, true}) {
        SCOPED_TRACE(inGit ? "a collection file in git" : "the personal space");
        for (const auto& [name, change, inGitToo] : changes) {
            if (inGit && !inGitToo)
                continue;
            SCOPED_TRACE(name);
            UnchangingSpace space(inGit);
            // Taken after the setup's own save, so a difference found later comes from the case's
            // change.
            const SpaceFiles files = spaceFiles(space.space());
            change(*space.model);
            EXPECT_TRUE(space.marked());
            space.harness.advance(AppModel::saveDelay);
            space.model->saveWorkspace(true);
            EXPECT_FALSE(space.marked());
            // One differing entry is enough, be it bytes, inode or time.
            EXPECT_NE(spaceFiles(space.space()), files);
        }
    }
}
