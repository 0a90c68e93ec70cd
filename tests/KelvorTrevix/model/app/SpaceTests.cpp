/*
 * Checks how a space is described, remembered and found again. Team spaces live as a list under
 * one key of the defaults, and adding, updating, relocating and removing work on that list and
 * leave the folders alone. The start-up choice looks up a remembered id in the same list and falls
 * back to the personal space. Whether a space has a list of files decides what its folder must
 * contain. Each test makes its AppHome first, because the personal space and the data folders are
 * computed under that temporary home.
 */
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/app/Space.h>
#include <TrevixKit/storage/WorkspaceFiles.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using KelvorTrevix::Space;
using KelvorTrevix::Testing::AppHome;

namespace {

// A bare folder would not do for a space without a files list: createSpace() puts in it what marks
// it as a workspace, and isMissing() looks for that.
fs::path workspaceFolder(AppHome& home, const std::string& relative)
{
    fs::path folder = home.folder(relative);
    TrevixKit::WorkspaceFiles::createSpace(folder);
    return folder;
}


} // namespace

TEST(Space, PersonalSpaceAndDataFolders)
{
    AppHome home;
    // Takes no argument and still lands under the test's home, so the AppHome above must already
    // exist.
    const Space personal = Space::personal();
    EXPECT_EQ(personal.id, "personal");
    EXPECT_EQ(personal.path, (home.path() / ".local/share/com.kelvor.kelvortrevix/Personal").string());
    EXPECT_FALSE(personal.files);
    EXPECT_EQ(personal.dataFolder(), home.path() / ".local/share/com.kelvor.kelvortrevix/Spaces/personal");
    EXPECT_FALSE(fs::exists(personal.dataFolder()));   // computing it makes nothing
    EXPECT_FALSE(personal.isMissing());                 // even before its folder exists
    EXPECT_EQ(personal.name(), "Personal");
    EXPECT_EQ(personal.location(), "Only on this computer");
}

TEST(Space, StartUpSpace)
{
    AppHome home;
    const fs::path kept = workspaceFolder(home, "work/api");
    const fs::path gone = workspaceFolder(home, "work/gone");
    const fs::path newer = home.folder("work/newer");
    home.write(newer / "kelvortrevix.json", R"({"format": 3})");
    const Space keptSpace = Space::addTeamSpace(kept, std::nullopt, home.defaults());
    const Space goneSpace = Space::addTeamSpace(gone, std::nullopt, home.defaults());
    const Space newerSpace = Space::addTeamSpace(newer, std::nullopt, home.defaults());
    // Removed only after it was added, so the list still has an entry whose folder is gone.
    fs::remove_all(gone);

    struct Row {
        std::optional<std::string> current;
        std::string opened;
        std::optional<std::string> problem;
    };
    // Three outcomes: nothing usable is remembered and the personal space opens silently, the
    // listed folder is fine and opens, or the space is listed but its folder can't be used and the
    // fallback comes with a message.
    const Row rows[] = {
        {std::nullopt, "personal", std::nullopt},
        {"personal", "personal", std::nullopt},
        {"no-such-space", "personal", std::nullopt},   // no longer listed: no message
        {keptSpace.id, keptSpace.id, std::nullopt},
        {goneSpace.id, "personal", "The folder of “gone” isn’t at ~/work/gone anymore, so your personal space is open."},
        // A marker of a newer format makes the folder unusable too.
        {newerSpace.id, "personal", "The folder of “newer” isn’t at ~/work/newer anymore, so your personal space is open."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.current.value_or("(none)"));
        // A row without an id removes the key, so it tests a missing value and not one left over
        // from the row before.
        if (row.current)
            home.defaults().setString(Space::currentSpaceKey, *row.current);
        else
            home.defaults().remove(Space::currentSpaceKey);
        const Space::Current current = Space::current(home.defaults());
        EXPECT_EQ(current.space.id, row.opened);
        EXPECT_EQ(current.problem, row.problem);
    }
    // The remembered id is left as it was.
    EXPECT_EQ(home.defaults().stringValue(Space::currentSpaceKey), newerSpace.id);
}

TEST(Space, AddingTheSameFolderGivesOneEntry)
{
    AppHome home;
    const fs::path folder = workspaceFolder(home, "work/api");
    const Space first = Space::addTeamSpace(folder, std::nullopt, home.defaults());
    // The “.” drops out, “other/..” cancels itself although no folder “other” was made, and the
    // trailing slash goes, which leaves work/api, the path already listed.
    const Space second = Space::addTeamSpace(home.path() / "work/./other/../api/", std::nullopt, home.defaults());
    EXPECT_EQ(second, first);
    EXPECT_EQ(first.path, folder.string());
    EXPECT_EQ(first.id.size(), 36u);
    EXPECT_EQ(Space::teamSpaces(home.defaults()), std::vector<Space> {first});
}

TEST(Space, AddingAListedFolderAgainWithFiles)
{
    AppHome home;
    const fs::path a = home.folder("repo-a");
    const fs::path b = home.folder("repo-b");
    const Space spaceA = Space::addTeamSpace(a, std::vector<std::string> {"one.json"}, home.defaults());
    // The second entry is there to show order: when the first one changes below, it must stay in
    // front of this one.
    const Space spaceB = Space::addTeamSpace(b, std::nullopt, home.defaults());

    // No files, or the same files: the saved entry unchanged.
    EXPECT_EQ(Space::addTeamSpace(a, std::nullopt, home.defaults()), spaceA);
    // Passing no files means “leave them as they are”, not “clear them”: the entry keeps one.json
    // in the call above as well as in this one.
    EXPECT_EQ(Space::addTeamSpace(a, std::vector<std::string> {"one.json"}, home.defaults()), spaceA);
    // Other files replace them; id, path and place in the list stay.
    const Space changed = Space::addTeamSpace(a, std::vector<std::string> {"two.json", "api"}, home.defaults());
    EXPECT_EQ(changed.id, spaceA.id);
    EXPECT_EQ(changed.path, spaceA.path);
    EXPECT_EQ(changed.files, (std::vector<std::string> {"two.json", "api"}));
    EXPECT_EQ(Space::teamSpaces(home.defaults()), (std::vector<Space> {changed, spaceB}));
}

TEST(Space, ChangesForUnlistedIDsLeaveTheList)
{
    AppHome home;
    const Space listed = Space::addTeamSpace(home.folder("api"), std::nullopt, home.defaults());
    const std::vector<Space> before = Space::teamSpaces(home.defaults());

    // This id was never added, so each call with it must leave the stored list alone.
    const Space stranger {"0b5e6c1c-0000-4000-8000-000000000000", "/elsewhere", std::nullopt};
    // The space passed in comes back even though nothing was stored, so the result alone doesn't
    // tell whether the id was listed.
    EXPECT_EQ(Space::updateTeamSpace(stranger, home.defaults()), stranger);
    const Space relocated = Space::relocateTeamSpace(stranger.id, std::nullopt, "/moved/./here", home.defaults());
    // The path is tidied for an unlisted id too: /moved/./here becomes /moved/here.
    EXPECT_EQ(relocated, (Space {stranger.id, "/moved/here", std::nullopt}));
    Space::removeTeamSpace(stranger.id, home.defaults());
    EXPECT_EQ(Space::teamSpaces(home.defaults()), before);

    // A listed id: update and relocate replace it, remove takes it off.
    Space updated = listed;
    updated.files = std::vector<std::string> {"a.json"};
    Space::updateTeamSpace(updated, home.defaults());
    EXPECT_EQ(Space::teamSpaces(home.defaults()), std::vector<Space> {updated});
    // The folder api2 is never made, so relocating records the new path without needing the folder
    // to exist.
    const Space moved = Space::relocateTeamSpace(listed.id, std::nullopt, home.path() / "api2", home.defaults());
    EXPECT_EQ(Space::teamSpaces(home.defaults()), std::vector<Space> {moved});
    Space::removeTeamSpace(listed.id, home.defaults());
    EXPECT_TRUE(Space::teamSpaces(home.defaults()).empty());
    EXPECT_TRUE(fs::exists(home.path() / "api"));   // the folder stays
}

TEST(Space, UnreadableTeamSpacesReadAsNone)
{
    AppHome home;
    // The last two are proper lists with one bad entry. The whole value then reads as no team
    // spaces.
    const std::string values[] = {
        "not json",
        R"({"id": "x", "path": "/p"})",                 // not a list
        R"([{"id": "x"}])",                             // an entry without a path
        R"([{"id": "x", "path": "/p", "files": [1]}])",   // files that are not texts
    };
    for (const auto& value : values) {
        SCOPED_TRACE(value);
        home.defaults().setString(Space::teamSpacesKey, value);
        EXPECT_TRUE(Space::teamSpaces(home.defaults()).empty());
    }
    // A value of another type under the same key reads as none too. It is also the value that the
    // addition below finds and replaces.
    home.defaults().setBool(Space::teamSpacesKey, true);
    EXPECT_TRUE(Space::teamSpaces(home.defaults()).empty());
    // Adding one replaces the corrupt value by a one-entry list.
    const Space added = Space::addTeamSpace(home.folder("api"), std::nullopt, home.defaults());
    EXPECT_EQ(Space::teamSpaces(home.defaults()), std::vector<Space> {added});
}

TEST(Space, CodingAndEquality)
{
    // The two differ only in their files: none at all against a list with nothing in it. The first
    // is a workspace folder, the second a repository from which no file is chosen, so the
    // difference must survive encoding.
    const Space plain {"id-1", "/a/b", std::nullopt};
    const Space chosen {"id-1", "/a/b", std::vector<std::string> {}};
    // Without files the key is left out; an empty list is written as []. Decoding can tell the two
    // apart only because of that.
    EXPECT_EQ(plain.encode(), KelvorJSON::JSONValue::parse(R"({"id": "id-1", "path": "/a/b"})"));
    EXPECT_EQ(chosen.encode(), KelvorJSON::JSONValue::parse(R"({"id": "id-1", "path": "/a/b", "files": []})"));
    EXPECT_EQ(Space::decode(chosen.encode()), chosen);
    // Absent files and an empty list differ, in equality and in hashing.
    EXPECT_NE(plain, chosen);
    // Equal hashes for unequal values would be allowed, so this asks for more than the language
    // does: the hash takes the files into account.
    EXPECT_NE(std::hash<Space> {}(plain), std::hash<Space> {}(chosen));
    // A key it doesn't know is ignored and doesn't make the entry unreadable.
    EXPECT_EQ(Space::decode(KelvorJSON::JSONValue::parse(R"({"id": "i", "path": "/p", "other": 1})")),
              (Space {"i", "/p", std::nullopt}));
}

TEST(Space, NamesLocationsAndDisplayNames)
{
    AppHome home;
    const Space work {"1", (home.path() / "work/api").string(), std::nullopt};
    // The trailing slash is deliberate: name() must still find “api”, while location() keeps the
    // slash, as the “~/old/api/” row below shows.
    const Space old {"2", (home.path() / "old/api/").string(), std::nullopt};
    const Space outside {"3", "/srv/shared/Personal", std::nullopt};
    // For a home of /tmp/h this is /tmp/hish/api. Comparing only the first characters would
    // shorten it to ~ish/api, so the match has to end at a folder boundary.
    const Space homeLike {"4", home.path().string() + "ish/api", std::nullopt};   // shares a prefix only
    const Space personal = Space::personal();

    EXPECT_EQ(old.name(), "api");
    EXPECT_EQ(work.location(), "~/work/api");
    EXPECT_EQ(homeLike.location(), homeLike.path);

    struct Row {
        Space space;
        std::vector<Space> among;
        std::string shown;
    };
    // The location is added only when another space in the list has the same name. “work” and
    // “old” are both “api” and get theirs; in the last row both listed spaces are called
    // “Personal”, so “work” stays short.
    const Row rows[] = {
        {work, {}, "api"},
        {work, {work}, "api"},   // only itself
        {work, {work, old}, "api — ~/work/api"},
        {old, {work, old}, "api — ~/old/api/"},
        {outside, {personal, outside}, "Personal — /srv/shared/Personal"},
        {personal, {personal, outside}, "Personal — Only on this computer"},
        {work, {personal, outside}, "api"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(row.space.displayName(row.among), row.shown);
    }
}

TEST(Space, MissingAndMatchingFolders)
{
    AppHome home;
    const fs::path workspace = workspaceFolder(home, "ws");
    const fs::path repository = home.folder("repo");
    // An empty .git folder is enough for these checks; no real repository is set up.
    home.folder("repo/.git");
    const fs::path plain = home.folder("plain");
    // A folder with something in it but no marker, so that a folder merely not being empty can't
    // pass for a workspace.
    home.write(plain / "notes.txt", "x");
    const std::vector<std::string> files {"a.json"};

    EXPECT_FALSE((Space {"1", workspace.string(), std::nullopt}).isMissing());
    EXPECT_TRUE((Space {"1", plain.string(), std::nullopt}).isMissing());
    EXPECT_TRUE((Space {"1", home.folder("empty").string(), std::nullopt}).isMissing());
    // a.json doesn't exist in the repository, and the space still isn't missing: with files given,
    // the folder is judged by its .git and not by the chosen files.
    EXPECT_FALSE((Space {"1", repository.string(), files}).isMissing());
    EXPECT_TRUE((Space {"1", workspace.string(), files}).isMissing());   // no .git

    // The same rule asked about a folder before there is a space for it: no files asks for a
    // workspace, files ask for a repository.
    EXPECT_TRUE(Space::folderMatches(workspace, std::nullopt));
    EXPECT_FALSE(Space::folderMatches(plain, std::nullopt));
    EXPECT_TRUE(Space::folderMatches(repository, files));
    EXPECT_FALSE(Space::folderMatches(plain, files));
}

TEST(Space, SeenFilesAreWrittenSorted)
{
    AppHome home;
    // The path /x plays no part here, since the seen files go into the data folder under the
    // test's home.
    const Space space {"team-1", "/x", std::nullopt};
    space.saveSeenFiles({"b/z.json", "a/y.json", "Ä.json", "Z.json"});
    // The order is that of the UTF-8 bytes and not of any language: “Z” (5A) comes before “a” (61)
    // and “b” (62), and “Ä” starts with C3, so it is last.
    EXPECT_EQ(home.read(space.dataFolder() / "seen-files.json"), R"(["Z.json","a/y.json","b/z.json","Ä.json"])");
    // An empty set replaces the earlier list with [], so the old names don't linger in the file.
    space.saveSeenFiles({});
    EXPECT_EQ(home.read(space.dataFolder() / "seen-files.json"), "[]");
}

TEST(Space, SeenFilesAreTheUsersOnly)
{
    // Written by an older build with the usual modes: the next save makes them private.
    AppHome home;
    const Space space {"team-2", "/x", std::nullopt};
    fs::create_directories(space.dataFolder());
    // Set outright and not left to the umask, so the test starts from modes that are open to
    // others on any machine.
    fs::permissions(space.dataFolder(), fs::perms(0755));
    home.write(space.dataFolder() / "seen-files.json", "[]");
    fs::permissions(space.dataFolder() / "seen-files.json", fs::perms(0644));
    space.saveSeenFiles({"a.json"});
    // The mask keeps the nine read, write and execute bits, so a set-group-ID bit inherited from a
    // parent folder doesn't upset the comparison.
    EXPECT_EQ(fs::status(space.dataFolder()).permissions() & fs::perms::all, fs::perms(0700));
    EXPECT_EQ(fs::status(space.dataFolder() / "seen-files.json").permissions() & fs::perms::all, fs::perms(0600));
    // The answer is an optional, so this would fail as well if nothing could be read back after
    // the modes were tightened.
    EXPECT_EQ(space.seenFiles(), std::optional<std::set<std::string>>({"a.json"}));

    // A new data folder is made private too.
    const Space fresh {"team-3", "/y", std::nullopt};
    // Nothing has made this data folder yet, so the save has to create it before it can write the
    // file.
    fresh.saveSeenFiles({"b.json"});
    EXPECT_EQ(fs::status(fresh.dataFolder()).permissions() & fs::perms::all, fs::perms(0700));
    EXPECT_EQ(fs::status(fresh.dataFolder() / "seen-files.json").permissions() & fs::perms::all, fs::perms(0600));
}

TEST(Space, CloneParent)
{
    AppHome home;
    // With no value under the key the answer is an empty optional and not a default folder.
    EXPECT_FALSE(Space::cloneParent(home.defaults()));
    home.defaults().setString(Space::cloneParentKey, "/home/me/src");
    EXPECT_EQ(Space::cloneParent(home.defaults()), fs::path("/home/me/src"));
}
