/*
 * Checks that carrying out a save plan leaves a collection folder either as it was or fully
 * changed, whatever goes wrong on the way. The main tool is a file system that counts its calls
 * and fails at a chosen one: a clean run gives the number of calls and the wanted result, then the
 * plan is replayed in a fresh folder for each call and kind of failure. After each replay, recover
 * runs on the real file system and the folder is compared with both states. The other tests cover
 * permissions, tidying, links and leftover staging folders.
 */
#include "SaveSupport.h"

#include <TrevixKit/v3/SavePlan.h>
#include <TrevixKit/v3/WriteError.h>
#include <platform/FileOperations.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace TrevixKit;
using namespace V3SaveTest;
using KelvorPlatform::FileError;
using KelvorPlatform::FileOperations;

namespace {

// Stands for the process dying: not a file error, so nothing catches it on the way out.
struct Crash {};

// The real file system, except that the k-th call fails with EIO, or "crashes": it and every
// later call throw Crash, so nothing more reaches the disk. A torn crash dies half-way through a
// folder's removal, its bookkeeping files gone first (the order the system may well choose).
class FaultyOperations final : public FileOperations {
public:
    // In error mode just the one call fails and later calls work, so the code under test can undo
    // its steps. The other two modes allow nothing afterwards.
    enum class Mode { error, crash, torn };
    // Calls are counted from 1, so a failAt of 0 never matches and the object merely counts.
    FaultyOperations(std::size_t failAt, Mode mode) : m_failAt(failAt), m_mode(mode) {}

    std::size_t calls() const { return m_calls; }

    // In each of these overrides the comma runs tick first. When it throws, the real operation
    // isn't reached, so a failing call leaves no trace on disk.
    Status status(const fs::path& path) override { return tick(), m_real.status(path); }
    std::vector<std::string> list(const fs::path& folder) override { return tick(), m_real.list(folder); }
    void makeFolder(const fs::path& path) override { tick(), m_real.makeFolder(path); }
    void writeNewFile(const fs::path& path, std::string_view bytes, mode_t mode) override { tick(), m_real.writeNewFile(path, bytes, mode); }
    std::string readFile(const fs::path& path, std::size_t maxBytes) override { return tick(), m_real.readFile(path, maxBytes); }
    void append(const fs::path& path, std::string_view bytes) override { tick(), m_real.append(path, bytes); }
    void copyEntry(const fs::path& from, const fs::path& to) override { tick(), m_real.copyEntry(from, to); }
    void move(const fs::path& from, const fs::path& to) override { tick(), m_real.move(from, to); }
    void replace(const fs::path& from, const fs::path& to) override { tick(), m_real.replace(from, to); }
    void link(const fs::path& from, const fs::path& to) override { tick(), m_real.link(from, to); }
    void setMode(const fs::path& path, mode_t mode) override { tick(), m_real.setMode(path, mode); }
    void removeTree(const fs::path& path) override
    {
        // The tear has to come before tick, which would throw, so this call isn't counted yet and
        // the test looks one ahead. symlink_status keeps a link to a folder from being torn
        // through to its target.
        if (m_mode == Mode::torn && !m_dead && m_calls + 1 == m_failAt && fs::is_directory(fs::symlink_status(path)))
            tearDown(path);
        tick(), m_real.removeTree(path);
    }
    void syncFolder(const fs::path& folder) override { tick(), m_real.syncFolder(folder); }

private:
    static void tearDown(const fs::path& folder)
    {
        // The entries are gathered before anything is removed, since deleting during the walk
        // could upset the iterator. These removals go straight to the disk and are not counted.
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(folder))
            entries.push_back(entry.path());
        std::stable_partition(entries.begin(), entries.end(), [](const fs::path& entry) {
            const auto name = entry.filename().string();
            return name == "journal" || name == "stage" || name == "progress";
        });
        // Half of the entries, rounded up: of five, three are removed, and a lone entry goes too,
        // leaving an empty folder.
        entries.resize((entries.size() + 1) / 2);
        for (const auto& entry : entries)
            fs::remove_all(entry);
    }

    void tick()
    {
        // Tested before counting, so calls() stays at the fatal call however many more are tried
        // while the exception travels out.
        if (m_dead)
            throw Crash {};
        if (++m_calls != m_failAt)
            return;
        if (m_mode != Mode::error) {
            m_dead = true;
            throw Crash {};
        }
        // m_dead stays false here and the count has passed m_failAt, so the error comes exactly
        // once.
        throw FileError::fromErrno(EIO, FileError::Kind::writeFailed, "injected");
    }

    FileOperations& m_real = FileOperations::system();
    std::size_t m_failAt;
    Mode m_mode;
    std::size_t m_calls = 0;
    bool m_dead = false;
};

std::map<std::string, std::string> shopFilesWithoutMessages()
{
    return {
        {".resources/definition.yaml", "$kind: collection\nname: Shop\n"},
        {"A.request.yaml", httpFile("https://a.example", 1000)},
        {"B.request.yaml", httpFile("https://b.example", 2000)},
        {"C.request.yaml", httpFile("https://c.example", 3000)},
        {"Orders/.resources/definition.yaml", "$kind: collection\norder: 4000\n"},
        {"Orders/List.request.yaml", httpFile("https://shop.example/orders", 1000)},
        {"Live.request.yaml", "$kind: websocket-request\nurl: wss://live.example\norder: 5000\n"},
        {".resources/Live.resources/messages/Hello.message.yaml", "$kind: websocket-message\nname: Hello\ncontent: hi\norder: 1000\n"},
    };
}

// Files and links, staging folders left out. Folders don't count: tidying never fails a save,
// so one that failed may leave an emptied resources folder behind.
std::map<std::string, std::string> contents(std::map<std::string, std::string> entries)
{
    // Paths are relative to the snapshot's root, so the prefix matches staging folders at the top
    // level together with all they hold. "<folder>" is the text snapshot gives a folder in place
    // of file contents.
    std::erase_if(entries, [](const auto& entry) { return entry.first.starts_with(".kelvortrevix-") || entry.second == "<folder>"; });
    return entries;
}

// A plan with copies, moves (a name swap, a folder rename with a rename inside it), removals,
// deletes, writes over files and new files.
CollectionV3::SavePlan everyKindOfChange(const fs::path& folder)
{
    const auto base = load(folder);
    Collection edited = base.collection;
    named(edited.items, "A").name = "B";
    // Found by position because two items are called B at this moment. The swap is the hard case
    // for renames: neither file can take its new name while the other still has it.
    edited.items[1].name = "A";
    // This file is both moved and rewritten, so the new text must end up at the new path.
    edited.items[1].request->url.setRaw("https://b.example/v2");
    Item& orders = named(edited.items, "Orders");
    orders.name = "Sales";
    orders.children->at(0).name = "Listing";
    Item::remove(named(edited.items, "C").id, edited.items);
    // Looked up after C is removed, since erasing an item can shift those behind it and leave an
    // earlier reference pointing at the wrong one.
    Item& live = named(edited.items, "Live");
    // Copied while the messages are still there: the copy keeps Hello, and the original then loses
    // it.
    Item copy = live;
    copy.id = newID();
    const std::string sourceID = live.id;
    live.connection->messages.clear();
    // push_back may move the items in memory and leave live dangling, so its id was saved above
    // and live isn't used from here on.
    edited.items.push_back(copy);
    edited.items.push_back(Item("Fresh", Request("GET", "https://fresh.example")));
    // The last argument maps the copy's id to that of the item it was made from.
    auto plan = V3SaveTest::plan(base, edited, folder, {{copy.id, sourceID}});
    // These checks guard the test itself. If the planner stopped producing one of these changes,
    // the walk through the failures would still pass but no longer cover it.
    EXPECT_FALSE(plan.copies.empty());
    EXPECT_FALSE(plan.moves.empty());
    EXPECT_FALSE(plan.removals.empty());
    EXPECT_FALSE(plan.deletes.empty());
    EXPECT_GE(plan.writes.size(), 2u);
    return plan;
}

// Carries the plan out in a copy of the shop folder failing, as an error and as a crash, at each
// of its file operations in turn: a reported failure changes nothing, a save reported done is
// complete, and after recover the folder is old or new with no staging folder left.
void expectOldOrNewAtEveryFailure(const CollectionV3::SavePlan& plan, std::size_t leastCalls)
{
    TempFolder temp;
    const fs::path reference = temp.path() / "Shop";
    writeFiles(reference, shopFilesWithoutMessages());
    const auto old = contents(snapshot(reference));
    // One run without failures gives both the state to expect and the number of calls to fail in
    // turn.
    FaultyOperations counting(0, FaultyOperations::Mode::error);
    plan.apply(reference, counting);
    const auto wanted = contents(snapshot(reference));
    // If the plan changed nothing, old and wanted would be equal and the comparisons below would
    // prove little.
    ASSERT_NE(wanted, old);
    // The file map the plan carries must match what is read back from disk after the save.
    EXPECT_EQ(load(reference).files, plan.files);
    // A lower bound on the calls, so the walk can't quietly shrink, for instance because
    // operations stopped going through the counter.
    ASSERT_GE(counting.calls(), leastCalls);

    for (const auto mode : {FaultyOperations::Mode::error, FaultyOperations::Mode::crash, FaultyOperations::Mode::torn}) {
        for (std::size_t k = 1; k <= counting.calls(); ++k) {
            SCOPED_TRACE((mode == FaultyOperations::Mode::error ? "error at call " : mode == FaultyOperations::Mode::crash ? "crash at call " : "torn crash at call ")
                         + std::to_string(k));
            // Each replay needs its own untouched folder, so that the k-th call falls at the same
            // step as in the counting run.
            TempFolder run;
            const fs::path folder = run.path() / "Shop";
            writeFiles(folder, shopFilesWithoutMessages());
            FaultyOperations faulty(k, mode);
            // Stays false when apply swallows the injected error, as it may while tidying. The
            // save then counts as done and must be complete.
            bool failed = false;
            try {
                plan.apply(folder, faulty);
            } catch (const FileError&) {
                // A FileError in a crash mode would mean that something caught the crash and
                // turned it into an ordinary failure.
                EXPECT_EQ(mode, FaultyOperations::Mode::error);
                failed = true;
            } catch (const Crash&) {
                EXPECT_NE(mode, FaultyOperations::Mode::error);
                failed = true;
            }
            // Skipped after a crash, when the folder may be caught between the two states until
            // recover has run.
            if (mode == FaultyOperations::Mode::error) {
                // A reported failure changed nothing; a save reported done is complete.
                EXPECT_EQ(contents(snapshot(folder)), failed ? old : wanted);
            }
            // Run after reported errors as well, where it must do no harm to a folder that is
            // already settled.
            CollectionV3::SavePlan::recover(folder);
            const auto after = contents(snapshot(folder));
            EXPECT_FALSE(hasStagingLeft(folder));
            // Either state will do, because the crash may fall before or after the point where the
            // change takes hold.
            EXPECT_TRUE(after == old || after == wanted);
        }
    }
}

} // namespace

TEST(SavePlanApply, EveryFailureLeavesTheFolderOldOrNew)
{
    TempFolder temp;
    const fs::path folder = temp.path() / "Shop";
    writeFiles(folder, shopFilesWithoutMessages());
    // The plan holds paths relative to the collection folder, so one made here can be carried out
    // in the fresh copies.
    expectOldOrNewAtEveryFailure(everyKindOfChange(folder), 21);
}

TEST(SavePlanApply, OneWrittenFileIsOldOrNewAtEveryFailure)
{
    // One file written into folders that are there commits without a journal: one rename.
    struct Row {
        const char* why;
        std::string path;
    };
    // The last row also needs the folder Returns made, so it can't be a single rename, but it is
    // held to the same promise.
    const Row rows[] = {
        {"a request replaced", "A.request.yaml"},
        {"a request replaced in a folder", "Orders/List.request.yaml"},
        {"a new request in a folder", "Orders/New.request.yaml"},
        {"a new request in a new folder", "Returns/New.request.yaml"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        TempFolder temp;
        const fs::path folder = temp.path() / "Shop";
        writeFiles(folder, shopFilesWithoutMessages());
        auto files = shopFilesWithoutMessages();
        // Adds the entry when the path is new and replaces it otherwise. plan.files must list the
        // whole folder, because the helper compares it with everything read back.
        files[row.path] = httpFile("https://changed.example", 1000);
        CollectionV3::SavePlan plan;
        plan.writes = {{row.path, files[row.path]}};
        plan.files = files;
        expectOldOrNewAtEveryFailure(plan, 4);
    }
}

TEST(SavePlanApply, AReplacedFileKeepsItsPermissions)
{
    TempFolder temp;
    const fs::path folder = temp.path() / "Shop";
    writeFiles(folder, shopFilesWithoutMessages());
    // Mode 0640. A file put in place by renaming brings its own mode along, so the old one has to
    // be carried over to the new file.
    fs::permissions(folder / "A.request.yaml", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    CollectionV3::SavePlan plan;
    plan.writes = {{"A.request.yaml", httpFile("https://a.example/v2", 1000)}};
    plan.apply(folder);
    EXPECT_EQ(readText(folder / "A.request.yaml"), httpFile("https://a.example/v2", 1000));
    EXPECT_EQ(fs::status(folder / "A.request.yaml").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_FALSE(hasStagingLeft(folder));
}

TEST(SavePlanApply, RecoveryAfterACrashIsItselfCrashSafe)
{
    TempFolder temp;
    const fs::path reference = temp.path() / "Shop";
    writeFiles(reference, shopFilesWithoutMessages());
    // Full snapshots this time, so folders count as well as files.
    const auto old = snapshot(reference);
    const auto plan = everyKindOfChange(reference);
    plan.apply(reference);
    const auto wanted = snapshot(reference);

    // Crash the save half-way through its renames, then crash the recovery at each of its calls.
    TempFolder probe;
    writeFiles(probe.path() / "Shop", shopFilesWithoutMessages());
    FaultyOperations counting(0, FaultyOperations::Mode::error);
    plan.apply(probe.path() / "Shop", counting);
    // With 40 calls, for example, the save dies at call 30, when part of the work is done and
    // recovery has something to do.
    const std::size_t crashAt = counting.calls() * 3 / 4;
    // The number of calls recovery makes isn't known beforehand, so k grows until a run ends
    // without a crash; by then each of its calls has had its turn.
    for (std::size_t k = 1;; ++k) {
        SCOPED_TRACE("recovery crash at call " + std::to_string(k));
        TempFolder run;
        const fs::path folder = run.path() / "Shop";
        writeFiles(folder, shopFilesWithoutMessages());
        FaultyOperations save(crashAt, FaultyOperations::Mode::crash);
        EXPECT_THROW(plan.apply(folder, save), Crash);
        FaultyOperations recovery(k, FaultyOperations::Mode::crash);
        bool crashed = false;
        try {
            CollectionV3::SavePlan::recover(folder, recovery);
        } catch (const Crash&) {
            crashed = true;
        }
        // A second recovery, on the real file system, must finish whatever the interrupted one
        // left.
        CollectionV3::SavePlan::recover(folder);
        const auto after = snapshot(folder);
        EXPECT_FALSE(hasStagingLeft(folder));
        EXPECT_TRUE(after == old || after == wanted);
        if (!crashed)
            break;
    }
}

TEST(SavePlanApply, FullDiskWhileStagingChangesNothing)
{
    TempFolder temp;
    const fs::path folder = temp.path() / "Shop";
    writeFiles(folder, shopFilesWithoutMessages());
    const auto old = snapshot(folder);
    const auto base = load(folder);
    Collection edited = base.collection;
    named(edited.items, "A").name = "Renamed";
    // The URL alone takes 64 KiB, four times the limit set below, so writing this file must fail,
    // while the rename of A would succeed by itself.
    named(edited.items, "B").request->url.setRaw("https://b.example/" + std::string(64 * 1024, 'x'));
    const auto plan = V3SaveTest::plan(base, edited, folder);

    // The limit applies to a whole process, and a lowered hard limit can't normally be raised
    // again, so a child takes it on and the test process keeps its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file size limit stands for a full disk: writes past it fail with EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit {16 * 1024, 16 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The exit code carries the result to the parent: 3 for the expected error, 4 for another
        // file error, 5 for any other exception, 0 for no failure. _exit runs no destructors or
        // exit handlers, so the child doesn't clean up the TempFolder the parent still needs.
        try {
            plan.apply(folder);
        } catch (const FileError& error) {
            ::_exit(error.systemError() == EFBIG ? 3 : 4);
        } catch (...) {
            ::_exit(5);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // False if a signal ended the child, in which case the exit code below would mean nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(snapshot(folder), old);
}

TEST(SavePlanApply, WritesOnlyMakeTheirFoldersAndNoTemporaryName)
{
    TempFolder temp;
    const fs::path folder = temp.path() / "New";
    fs::create_directories(folder);
    CollectionV3::SavePlan plan;
    // Two of the files share the folder a, which must be made once and before a/b.
    plan.writes = {{"a/b/c.request.yaml", "x\n"}, {"a/d.request.yaml", "y\n"}, {"top.request.yaml", "z\n"}};
    plan.apply(folder);
    // Comparing the whole snapshot also shows that no staging folder or temporary file is left.
    EXPECT_EQ(snapshot(folder), (std::map<std::string, std::string> {{"a", "<folder>"},
                                                                      {"a/b", "<folder>"},
                                                                      {"a/b/c.request.yaml", "x\n"},
                                                                      {"a/d.request.yaml", "y\n"},
                                                                      {"top.request.yaml", "z\n"}}));
}

TEST(SavePlanApply, MissingSourcesAndOccupiedTargets)
{
    struct Row {
        const char* why;
        CollectionV3::SavePlan plan;
        bool fails;
    };
    CollectionV3::SavePlan missingMove;
    missingMove.moves = {{"Gone.request.yaml", "Here.request.yaml"}};
    // Each plan pairs its doubtful step with a write that is fine by itself, to show whether the
    // rest is carried out or held back with it.
    missingMove.writes = {{"A.request.yaml", httpFile("https://a.example/v2", 1000)}};
    CollectionV3::SavePlan missingCopy;
    missingCopy.copies = {{"Gone.request.yaml", "Copy.request.yaml"}};
    missingCopy.writes = {{"A.request.yaml", httpFile("https://a.example/v2", 1000)}};
    CollectionV3::SavePlan occupied;
    // The plan neither moves nor removes B, so its name never becomes free, unlike in a swap.
    occupied.moves = {{"A.request.yaml", "B.request.yaml"}};
    occupied.writes = {{"C.request.yaml", httpFile("https://c.example/v2", 3000)}};
    CollectionV3::SavePlan writeOverFolder;
    writeOverFolder.writes = {{"A.request.yaml", "x\n"}, {"Orders", "y\n"}};
    const Row rows[] = {
        {"a move whose source is gone is skipped", missingMove, false},
        {"a copy whose source is gone fails", missingCopy, true},
        {"a move onto a file that stays fails", occupied, true},
        {"a write onto a folder fails", writeOverFolder, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        TempFolder temp;
        const fs::path folder = temp.path() / "Shop";
        writeFiles(folder, shopFilesWithoutMessages());
        const auto old = snapshot(folder);
        if (row.fails) {
            EXPECT_THROW(row.plan.apply(folder), FileError);
            // The valid write to A or C must be missing too: one bad step cancels the entire plan.
            EXPECT_EQ(snapshot(folder), old);
        } else {
            row.plan.apply(folder);
            EXPECT_EQ(readText(folder / "A.request.yaml"), httpFile("https://a.example/v2", 1000));
            EXPECT_FALSE(fs::exists(folder / "Here.request.yaml"));
        }
        EXPECT_FALSE(hasStagingLeft(folder));
    }
}

TEST(SavePlanApply, TidyingRemovesOnlyEmptiedResourcesFolders)
{
    struct Row {
        const char* why;
        std::map<std::string, std::string> extra;
        std::vector<std::string> gone;
        std::vector<std::string> kept;
    };
    // Deleting the message empties the chain of folders above it. Row one removes the chain up to
    // .resources but keeps Sub, though nothing is left in it. In row three notes.txt holds
    // X.resources in place, and so its parents, while the empty messages folder still goes.
    const Row rows[] = {
        {"emptied resources folders go, item folders stay", {{"Sub/.resources/X.resources/messages/M.message.yaml", "m"}},
         {"Sub/.resources"}, {"Sub"}},
        {"a .DS_Store alone doesn't keep a folder", {{"Sub/.resources/X.resources/messages/M.message.yaml", "m"}, {"Sub/.resources/X.resources/.DS_Store", ""}},
         {"Sub/.resources"}, {"Sub"}},
        {"any other entry keeps it", {{"Sub/.resources/X.resources/messages/M.message.yaml", "m"}, {"Sub/.resources/X.resources/notes.txt", "n"}},
         {"Sub/.resources/X.resources/messages"}, {"Sub/.resources/X.resources/notes.txt"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        TempFolder temp;
        const fs::path folder = temp.path() / "Shop";
        writeFiles(folder, shopFilesWithoutMessages());
        writeFiles(folder, row.extra);
        CollectionV3::SavePlan plan;
        plan.deletes = {"Sub/.resources/X.resources/messages/M.message.yaml"};
        plan.apply(folder);
        for (const auto& path : row.gone)
            EXPECT_FALSE(fs::exists(folder / path)) << path;
        for (const auto& path : row.kept)
            EXPECT_TRUE(fs::exists(folder / path)) << path;
        // The top .resources folder still holds files, so tidying in Sub must not reach it.
        EXPECT_TRUE(fs::exists(folder / ".resources/definition.yaml"));
    }
}

TEST(SavePlanApply, NothingOutsideTheFolderIsTouched)
{
    TempFolder temp;
    const fs::path folder = temp.path() / "Shop";
    const fs::path outside = temp.path() / "Outside";
    writeFiles(folder, shopFilesWithoutMessages());
    writeFiles(outside, {{"x.request.yaml", httpFile("https://outside.example", 1)}, {"messages/M.message.yaml", "m"}});
    // One link to a folder and one to a file, both leading outside, so plans can go wrong through
    // a parent folder or at the last step.
    fs::create_directory_symlink(outside, folder / "Ext");
    fs::create_symlink(outside / "x.request.yaml", folder / "Linked.request.yaml");
    const auto outsideBefore = snapshot(outside);
    const auto folderBefore = snapshot(folder);

    struct Row {
        const char* why;
        CollectionV3::SavePlan plan;
    };
    CollectionV3::SavePlan writeThrough;
    writeThrough.writes = {{"Ext/x.request.yaml", "changed\n"}};
    CollectionV3::SavePlan moveThrough;
    moveThrough.moves = {{"Ext/x.request.yaml", "Mine.request.yaml"}};
    CollectionV3::SavePlan removeThrough;
    removeThrough.removals = {"Ext/messages"};
    // No link is involved here; the path itself climbs out with "..".
    CollectionV3::SavePlan upward;
    upward.writes = {{"../Outside/y.request.yaml", "new\n"}};
    CollectionV3::SavePlan deleteThrough;
    deleteThrough.deletes = {"Ext/messages/M.message.yaml"};
    // The link's own name is inside the folder, yet the write is refused instead of replacing the
    // link or writing to its target.
    CollectionV3::SavePlan overLink;
    overLink.writes = {{"Linked.request.yaml", "mine\n"}};
    const Row rows[] = {
        {"a write through a linked folder", writeThrough},
        {"a move out of a linked folder", moveThrough},
        {"a removal inside a linked folder", removeThrough},
        {"a path that climbs out", upward},
        {"a delete through a linked folder", deleteThrough},
        {"a write over a linked file", overLink},
    };
    // The rows share one folder, which works because a refused plan must leave it as it was, links
    // included.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        try {
            row.plan.apply(folder);
            ADD_FAILURE() << "applied";
        } catch (const FileError& error) {
            EXPECT_EQ(error.kind(), FileError::Kind::outsideRoot);
            EXPECT_NE(error.description().find("leads outside its folder"), std::string::npos);
        }
        EXPECT_EQ(snapshot(outside), outsideBefore);
        EXPECT_EQ(snapshot(folder), folderBefore);
    }

    // A copied folder holding a link keeps it as a link.
    writeFiles(folder, {{"Dir/.resources/definition.yaml", "$kind: collection\n"}});
    // Following this link while copying would bring the outside files into the collection as
    // ordinary ones.
    fs::create_symlink(outside, folder / "Dir/Out");
    CollectionV3::SavePlan copyAndWrite;
    copyAndWrite.copies = {{"Dir", "Dir-1"}};
    copyAndWrite.apply(folder);
    EXPECT_TRUE(fs::is_symlink(folder / "Dir-1/Out"));
    EXPECT_EQ(snapshot(outside), outsideBefore);
}

TEST(SavePlanApply, MessagesLinkedOutsideTheFolderAreNeverWritten)
{
    TempFolder temp;
    const fs::path space = temp.path() / "space";
    const fs::path folder = space / "postman/collections/Shop";
    writeFiles(folder, shopFilesWithoutMessages());
    writeFiles(space, {{"x/Out.message.yaml", "$kind: websocket-message\nname: Out\ncontent: o\n"}});
    writeFile(folder / "Live.request.yaml", "$kind: websocket-request\nurl: wss://live.example\nmessages: ../../x\norder: 5000\n");
    const auto outsideBefore = snapshot(space / "x");
    const auto base = load(folder);
    Collection edited = base.collection;
    Item& live = named(edited.items, "Live");
    ConnectionMessage message("Added", ConnectionMessage::Format::text, "a", ConnectionMessage::Encoding::hex);
    live.connection->messages.push_back(message);
    live.connection->messages.front().text = "changed";
    // Both planning and applying may refuse, and going through is accepted as well. What counts is
    // that the outside folder stays the same and no staging folder remains.
    try {
        V3SaveTest::plan(base, edited, folder).apply(folder);
    } catch (const KelvorPlatform::Error& error) {
        EXPECT_FALSE(error.description().empty());
    }
    EXPECT_EQ(snapshot(space / "x"), outsideBefore);
    EXPECT_FALSE(hasStagingLeft(folder));
}

TEST(SavePlanApply, LeftoverStagingFoldersThatAreNotOursStay)
{
    TempFolder temp;
    const fs::path folder = temp.path() / "Shop";
    writeFiles(folder, shopFilesWithoutMessages());
    // A staging folder with a journal that came from elsewhere (a checkout, say) is not acted on.
    writeFiles(folder, {{".kelvortrevix-1/journal", "kelvortrevix staged change 1 1 1\na A.request.yaml a0 \nend\n"},
                        {".kelvortrevix-1/progress", "b 0 -\n"},
                        {".kelvortrevix-2/notes.txt", "someone else's"}});
    // Taken with both staging folders in place, so they must survive recovery along with
    // A.request.yaml, which the journal names.
    const auto before = snapshot(folder);
    CollectionV3::SavePlan::recover(folder);
    EXPECT_EQ(snapshot(folder), before);

    // An interrupted preparation (no journal) just goes.
    writeFiles(folder, {{".kelvortrevix-3/stage", ""}, {".kelvortrevix-3/w0", "staged"}});
    CollectionV3::SavePlan::recover(folder);
    EXPECT_FALSE(fs::exists(folder / ".kelvortrevix-3"));
    // The third folder is gone, while the first two still stand beside it.
    EXPECT_EQ(snapshot(folder), before);

    // So does a finished change's staging folder whose removal an earlier version cut off after
    // its journal and marker: only staged names are left. A folder named alike holding anything
    // else is someone else's.
    const std::string torn = ".kelvortrevix-0b6c3f1e-2a44-4c1e-9d36-5f0e8a7b9c10";
    const std::string foreign = ".kelvortrevix-7d1e2f3a-4b5c-4d6e-8f70-8192a3b4c5d6";
    // The first folder holds nothing but staged names. In the second, a0 would pass as one too,
    // but notes.txt is enough to spare the folder.
    writeFiles(folder, {{torn + "/a0", "old copy"}, {torn + "/c1/Orders/List.request.yaml", "copy"}, {torn + "/w2-old", "old"},
                        {foreign + "/a0", "kept"}, {foreign + "/notes.txt", "someone else's"}});
    CollectionV3::SavePlan::recover(folder);
    EXPECT_FALSE(fs::exists(folder / torn));
    EXPECT_TRUE(fs::exists(folder / foreign / "notes.txt"));
}
