// A collection whose files hold no order numbers reads in name order, each request numbered by
// its place: once a request leaves it (moved or deleted) or joins it, the next reading numbers
// the others otherwise than the store last wrote them. A reread must still see those files as
// unchanged, so the user is never asked about their own writes, and still ask about a real
// outside change.
#include "../support/ModelFixtures.h"

#include <gtest/gtest.h>
#include <platform/WorkerJobs.h>

#include <functional>
#include <string>
#include <vector>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::Collection;
using TrevixKit::Item;
using TrevixKit::WorkspaceFiles;

namespace RereadUnnumberedTesting {

// The texts are joined into the JSON as they are, without escaping, so names, ids and URLs given
// here must hold no quotes or backslashes. No “seq” is written, which is what makes the request
// unnumbered.
std::string requestFile(const std::string& id, const std::string& name, const std::string& url)
{
    return R"({"name": ")" + name + R"(", "id": ")" + id + R"(", "request": {"method": "GET", "url": {"raw": ")" + url + R"("}}})";
}

// One way in which Alpha's list of requests changes, run by each of the tests. No shape touches
// a3, so the tests can go on to edit or remove it whatever came before.
struct Shape {
    const char* name;
    std::function<void(AppModel&)> change;   // what the user does to Alpha before the reread
};

const std::vector<Shape>& shapes()
{
    // The table is built at the first call and shared by the tests. Its functions capture nothing
    // and work on the model passed in, so one run leaves nothing behind for the next.
    static const std::vector<Shape> table {
        {"a request moved out", [](AppModel& model) { model.moveItem("a1", "c-a", "c-b", std::nullopt, std::nullopt); }},
        {"a request deleted", [](AppModel& model) { model.changeCollection("c-a", [](Collection& c) { c.remove("a1"); }); }},
        {"the first request moved out",
         [](AppModel& model) { model.moveItem("a0", "c-a", "c-b", std::nullopt, std::nullopt); }},
        {"a request added where its name puts it",
         [](AppModel& model) {
             model.changeCollection("c-a", [](Collection& c) {
                 // “Alpha 1b” sorts between “Alpha 1” and “Alpha 2”, so placing it at a2 gives the
                 // same order as reading the files by name.
                 c.insert(requestItem("added", "Alpha 1b", "https://a.test/added"), Collection::Place {std::nullopt, "a2"});
             });
         }},
        {"a request moved in where its name puts it",
         [](AppModel& model) {
             // The rename comes before the move: as “Bravo 0” the request would sort behind “Alpha
             // 3”, and its place at a2 would disagree with the name order.
             model.changeCollection("c-b", [](Collection& c) { c.updateItem("b0", [](Item& item) { item.name = "Alpha 1b"; }); });
             model.moveItem("b0", "c-b", "c-a", std::nullopt, "a2");
         }},
        {"two requests moved out, one at a time",
         [](AppModel& model) {
             model.moveItem("a1", "c-a", "c-b", std::nullopt, std::nullopt);
             // Saving between the moves makes the store write Alpha's new state twice, first
             // without a1 and then without a0 as well, instead of meeting both changes in one
             // save.
             model.saveWorkspace(true);
             model.moveItem("a0", "c-a", "c-b", std::nullopt, std::nullopt);
         }},
    };
    return table;
}

// Holds one harness and the model started from it. The model pointer is null until the
// constructor's last line and is good only as long as the fixture lives, so each shape in a test
// gets a fixture of its own.
class Fixture {
public:
    Fixture()
    {
        // Alpha's files are written by hand, without order numbers.
        harness.write("collections/Alpha/_collection.json", R"({"name": "Alpha", "id": "c-a"})");
        // Makes a0 to a3, named “Alpha 0” to “Alpha 3”, so ids and name order run alike. When a1
        // leaves, a2 and a3 each move up one place though their files stay untouched.
        for (int index = 0; index < 4; ++index) {
            const std::string n = std::to_string(index);
            harness.write("collections/Alpha/Alpha " + n + ".json", requestFile("a" + n, "Alpha " + n, "https://a.test/" + n));
        }
        // Bravo is the other end of the moves. Outside takes part in none of them; it is there so
        // that a file unrelated to Alpha can change on disk and give the reread a reason to run.
        std::vector<Item> bravo, outside;
        for (int index = 0; index < 2; ++index) {
            bravo.push_back(requestItem("b" + std::to_string(index), "Bravo " + std::to_string(index)));
            outside.push_back(requestItem("o" + std::to_string(index), "Outside " + std::to_string(index), "https://o.test/"));
        }
        harness.seed(Collection("Bravo", std::move(bravo), "c-b"));
        harness.seed(Collection("Outside", std::move(outside), "c-out"));
        model = &harness.start();
    }

    // Lets the save passes and rereads under way end.
    void settle()
    {
        // One round may not be enough, since a worker job can post work that starts another save
        // or reread. Each round moves the clock past both delays, waits for the workers, then runs
        // what they posted. After 20 rounds it returns anyway, so a model that never comes to rest
        // ends in the test's own checks and not in a hang.
        for (int round = 0; round < 20; ++round) {
            harness.advance(AppModel::saveDelay + AppModel::watchLatency);
            KelvorPlatform::waitForWorkerJobs(30s);
            harness.executor.runUntilIdle();
            if (model->dirtyCollections->empty() && !model->storeBusy() && !harness.executor.hasPostedWork())
                return;
        }
    }

    void editURL(const std::string& id, const std::string& url)
    {
        // Goes through changeCollection like an edit by the user and doesn't move the clock, so
        // the change is still unsaved when the test carries on. The id must name an item with a
        // request.
        model->changeCollection("c-a", [&](Collection& c) { c.updateItem(id, [&](Item& item) { item.request->url = TrevixKit::RequestURL(url); }); });
    }

    // Someone else changes a file, replacing one text in it.
    void writeOutside(const std::string& id, const std::string& from, const std::string& to)
    {
        const std::string path = harness.pathOf(id);
        // Only the first match is replaced. The check on the position comes before replace(),
        // which would throw for npos, and prints the file's text when it fails.
        std::string text = harness.read(path);
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, from.size(), to);
        harness.write(path, text);
    }

    ModelHarness harness;
    AppModel* model = nullptr;
};

// Gives null both when the collection is missing and when the item is. Callers keep the list they
// passed in while they use the result.
const Item* findItem(const std::vector<Collection>& collections, const std::string& collectionID, const std::string& id)
{
    for (const auto& collection : collections)
        if (collection.id == collectionID)
            return collection.item(id);
    return nullptr;
}

TEST(RereadUnnumbered, AnEditAfterARequestLeftIsNotAskedAboutWhenAnotherFileChanges)
{
    for (const auto& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        Fixture fixture;
        AppModel& model = *fixture.model;
        shape.change(model);
        // The shape's change must be saved before the edit, so that the edit meets files whose
        // requests have already shifted places. The edit and the outside write below are then both
        // open when the reread starts.
        fixture.settle();
        fixture.editURL("a3", "https://edited.test/3");
        fixture.writeOutside("o0", "https://o.test/", "https://outside.test/");
        model.rereadChangedFiles();
        fixture.settle();

        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(model.diskQuestions->empty()) << model.diskQuestions->front().title();
        EXPECT_TRUE(model.frozen->empty());
        EXPECT_TRUE(model.dirtyCollections->empty());
        // A second store over the same folders shows what reached the disk, apart from what the
        // running model holds in memory.
        WorkspaceFiles next(fixture.harness.space.path, fixture.harness.space.dataFolder(), fixture.harness.secrets);
        const auto read = next.load();
        const Item* edited = findItem(read.collections, "c-a", "a3");
        ASSERT_TRUE(edited);
        EXPECT_EQ(edited->request->url.raw, "https://edited.test/3");
        // The other direction: here the running model is asked, because the outside change has to
        // arrive in it through the reread.
        const Item* outside = findItem(model.collections.get(), "c-out", "o0");
        ASSERT_TRUE(outside);
        EXPECT_EQ(outside->request->url.raw, "https://outside.test/");
        // The edited request's file is written as another program left it: without a number.
        EXPECT_EQ(fixture.harness.read(fixture.harness.pathOf("a3")).find("\"seq\""), std::string::npos);
    }
}

// A request the user then deletes or moves away stays gone: it never comes back from its file.
TEST(RereadUnnumbered, ARequestRemovedAfterAnotherLeftStaysGone)
{
    for (const auto& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        Fixture fixture;
        AppModel& model = *fixture.model;
        shape.change(model);
        fixture.settle();
        // The removal is still unsaved when the reread runs, so a3's file is on disk while the
        // model no longer has the request.
        model.changeCollection("c-a", [](Collection& c) { c.remove("a3"); });
        fixture.writeOutside("o0", "https://o.test/", "https://outside.test/");
        model.rereadChangedFiles();
        fixture.settle();

        EXPECT_TRUE(model.diskQuestions->empty()) << model.diskQuestions->front().title();
        EXPECT_FALSE(findItem(model.collections.get(), "c-a", "a3"));
        WorkspaceFiles next(fixture.harness.space.path, fixture.harness.space.dataFolder(), fixture.harness.secrets);
        const auto read = next.load();
        EXPECT_FALSE(findItem(read.collections, "c-a", "a3"));
        // a2 is still found, so a3 is missing because it was removed and not because Alpha read as
        // empty.
        EXPECT_TRUE(findItem(read.collections, "c-a", "a2"));
    }
}

TEST(RereadUnnumbered, AnOutsideChangeOfTheEditedRequestIsStillAsked)
{
    for (const auto& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        Fixture fixture;
        AppModel& model = *fixture.model;
        shape.change(model);
        fixture.settle();
        fixture.editURL("a3", "https://edited.test/3");
        fixture.writeOutside("a3", "https://a.test/3", "https://outside.test/3");
        model.rereadChangedFiles();
        fixture.settle();

        // Stops here unless there is exactly one question, since the next line reads the first.
        ASSERT_EQ(model.diskQuestions->size(), 1u);
        EXPECT_EQ(model.diskQuestions->front().title(), "“Alpha 3” changed on disk");
        // While the question is open the file keeps the outside text; the user's edit has not been
        // written over it.
        EXPECT_NE(fixture.harness.read(fixture.harness.pathOf("a3")).find("https://outside.test/3"), std::string::npos);
    }
}

} // namespace RereadUnnumberedTesting
