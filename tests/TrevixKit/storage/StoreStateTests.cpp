// A copy of the store, made on another thread and taken over, stands for the store whole: a
// copy taken over unchanged leaves every public read as it was, the next save included.
#include "WorkspaceFilesSupport.h"

#include <gtest/gtest.h>

using namespace TrevixKit;
using namespace TrevixKit::Testing;

namespace StoreStateTesting {

std::string requestFile(const std::string& name)
{
    return R"({"name": ")" + name + R"(", "id": "r-)" + name + R"(", "request": {"method": "GET", "url": {"raw": "http://127.0.0.1/)"
        + name + R"("}}})";
}

// What the store answers through its public reads, in one comparable value.
struct Reads {
    std::map<std::string, std::pair<std::string, std::optional<std::string>>> known;
    std::map<std::string, std::string> paths;
    std::map<std::string, Collection> base;
    std::map<std::string, VariableEnvironment> environments;
    std::set<std::string> untouchable;
    std::map<std::string, WorkspaceFiles::FileUnit> units;
    std::set<std::string> unnumbered;   // files a save of each collection writes without a number
    std::map<std::string, std::optional<std::string>> files;
    bool hasRead = false, ownFiles = false;
};

void expectSame(const Reads& made, const Reads& wanted)
{
    EXPECT_EQ(made.known, wanted.known);
    EXPECT_EQ(made.paths, wanted.paths);
    EXPECT_TRUE(made.base == wanted.base);
    EXPECT_TRUE(made.environments == wanted.environments);
    EXPECT_EQ(made.untouchable, wanted.untouchable);
    EXPECT_EQ(made.units.size(), wanted.units.size());
    EXPECT_TRUE(made.units == wanted.units);
    EXPECT_EQ(made.unnumbered, wanted.unnumbered);
    EXPECT_EQ(made.files, wanted.files);
    EXPECT_EQ(made.hasRead, wanted.hasRead);
    EXPECT_EQ(made.ownFiles, wanted.ownFiles);
}

Reads reads(WorkspaceFiles& store)
{
    Reads made;
    for (const auto& [path, known] : store.known())
        made.known[path] = {known.disk, known.rendered};
    made.paths = {store.paths().begin(), store.paths().end()};
    made.base = store.base();
    made.environments = store.baseEnvironments();
    made.untouchable = store.untouchable();
    const auto units = store.unitsByPath();
    made.units = {units.begin(), units.end()};
    for (const auto& [id, collection] : store.base()) {
        for (const auto& file : store.withoutOrderNumbers(WorkspaceFiles::render(collection).units))
            made.unnumbered.insert(id + ":" + file);
        const auto url = store.fileURL(id);
        made.files[id] = url ? std::optional(url->lexically_relative(store.root()).string()) : std::nullopt;
    }
    made.hasRead = store.hasRead();
    made.ownFiles = store.keepsSecretsInOwnFiles();
    return made;
}


TEST(StoreState, ACopyTakenOverUnchangedLeavesEveryReadAsItWas)
{
    SpaceFolder space;
    space.write("kelvortrevix.json", "{\n  \"format\" : 1\n}\n");
    // Written by hand, without order numbers, beside one the store writes itself.
    space.write("collections/Team/_collection.json", R"({"name": "Team", "id": "team"})");
    for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta"})
        space.write(std::string("collections/Team/") + name + ".json", requestFile(name));
    WorkspaceFiles store(space.root(), space.local(), std::make_shared<MemorySecretStore>());
    store.keepSecretsInOwnFiles(true);
    auto loaded = store.load();
    store.save(Collection("Own", {request("r-own", "Own")}, "own"), true);
    store.saveEnvironment(VariableEnvironment("Dev", {}, "e-dev", "environment"), true);
    const Reads before = reads(store);
    ASSERT_FALSE(before.unnumbered.empty());

    {
        SCOPED_TRACE("a copy");
        expectSame(reads(*store.copy()), before);
    }
    auto former = store.takeOver(store.copy());
    {
        SCOPED_TRACE("the store after taking the copy over");
        expectSame(reads(store), before);
    }
    {
        SCOPED_TRACE("its former state");
        expectSame(reads(*former), before);
    }

    // The next save of the collection read without numbers writes the edited file alone, as
    // the store it was copied from would.
    Collection team = *std::find_if(loaded.collections.begin(), loaded.collections.end(), [](const Collection& c) { return c.id == "team"; });
    itemNamed(team.items, "Bravo")->request->url = RequestURL("http://127.0.0.1/edited");
    store.save(team, true);
    for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta"})
        EXPECT_EQ(space.read(std::string("collections/Team/") + name + ".json").find("\"seq\""), std::string::npos) << name;
    WorkspaceFiles again(space.root(), space.local(), std::make_shared<MemorySecretStore>());
    const auto reread = again.load();
    const auto found = std::find_if(reread.collections.begin(), reread.collections.end(), [](const Collection& c) { return c.id == "team"; });
    ASSERT_NE(found, reread.collections.end());
    EXPECT_EQ(names(found->items), (std::vector<std::string> {"Alpha", "Bravo", "Charlie", "Delta"}));
}

// A move written on a copy while the store itself saved something else: the copy's record of
// the two collections it wrote comes into the store as a store that wrote it all would hold it,
// the moved request's file where it went.
TEST(StoreState, AMoveWrittenOnACopyIsAdoptedAsWritten)
{
    const auto setUp = [](SpaceFolder& space) {
        space.write("kelvortrevix.json", "{\n  \"format\" : 1\n}\n");
        space.write("collections/Team/_collection.json", R"({"name": "Team", "id": "team"})");
        for (const char* name : {"Alpha", "Bravo", "Charlie"})
            space.write(std::string("collections/Team/") + name + ".json", requestFile(name));
    };
    SpaceFolder space, reference;
    setUp(space);
    setUp(reference);
    WorkspaceFiles store(space.root(), space.local(), std::make_shared<MemorySecretStore>());
    WorkspaceFiles whole(reference.root(), reference.local(), std::make_shared<MemorySecretStore>());
    for (WorkspaceFiles* each : {&store, &whole}) {
        each->load();
        each->save(Collection("Own", {request("r-own", "Own"), request("r-moved", "Moved")}, "z-own"), true);
        each->save(Collection("Other", {request("r-other", "Other")}, "other"), true);
    }
    // The request leaves Own (whose id sorts after Team's) for Team, where it sorts last by name:
    // Team first, as a pass saves.
    Collection team = store.base().at("team");
    Collection own = store.base().at("z-own");
    Item moved = *own.remove("r-moved");
    moved.seq.reset();
    team.insert(std::move(moved), std::nullopt);
    const Collection other("Other", {request("r-other", "Other", 500)}, "other");

    auto copy = store.copy();
    copy->save(team, true);
    copy->save(own, true);
    store.save(other, true);   // on the store itself meanwhile
    store.adopt(*copy, {"team", "z-own"}, {});
    whole.save(other, true);
    whole.save(team, true);
    whole.save(own, true);

    const Reads adopted = reads(store), wanted = reads(whole);
    expectSame(adopted, wanted);
    ASSERT_TRUE(store.fileURL("r-moved"));
    EXPECT_EQ(store.fileURL("r-moved")->lexically_relative(space.root()), "collections/Team/Moved.json");
}

} // namespace StoreStateTesting
