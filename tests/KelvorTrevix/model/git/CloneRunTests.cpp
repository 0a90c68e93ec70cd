/*
 * Checks the decisions around a git clone in the order a user meets them: the folder name taken
 * from the address, the target folder made and cleaned up, the form's rules, the failure texts,
 * and what is said about the cloned folder. No clone is run here: directories are filled by hand,
 * and a bare .git folder is enough to pass for a repository. Tests that touch the disk work inside
 * a Folder, which deletes itself at the end of its scope. Two tests change state of the whole
 * process, the translator and TMPDIR, and put it back before they end.
 */
#include <KelvorTrevix/model/git/CloneRun.h>
#include <TrevixKit/execution/MemorySecretStore.h>
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/VariableEnvironment.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/Translate.h>
#include <platform/UserDefaults.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace KelvorTrevix;
namespace fs = std::filesystem;

namespace {

// A scratch directory that lives as long as the object. The process id keeps test processes
// running side by side apart, and the counter does so for several folders in one process. The
// destructor also runs when an ASSERT leaves the test early. Don't copy one: the first copy to be
// destroyed would delete the directory under the other.
struct Folder {
    Folder() : path(fs::temp_directory_path() / ("kt-clone-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
    {
        // Clears what an earlier process with the same id may have left if it ended before its
        // destructor ran.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
    static inline int counter = 0;
};

} // namespace

TEST(CloneRun, FolderNamesFromAddresses)
{
    struct Row { const char* address; const char* name; };
    const Row rows[] = {
        {"git@github.com:team/api.git", "api"},
        {"https://example.test/team/api", "api"},
        {"https://example.test/team/api.git/", "api"},
        {"api.git", "api"},
        {"  api\t", "api"},
        {".git", "repository"},
        {"/", "repository"},
        {"", "repository"},
        {"https://example.test/team/API.GIT", "API.GIT"},   // only the exact ".git" goes
        {"http://127.0.0.1:8080/team/api.git", "api"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        EXPECT_EQ(CloneRun::folderName(row.address), row.name);
    }
}

TEST(CloneRun, AnExistingTargetIsRefusedAndKept)
{
    Folder parent;
    fs::create_directories(parent.path / "api");
    std::ofstream(parent.path / "file") << "x";
    // A directory and a plain file both block the target, and both get the same message.
    // makeTarget returns either that message as a string or a Target, so the type held tells
    // refusal from success.
    for (const char* name : {"api", "file"}) {
        const auto made = CloneRun::makeTarget(parent.path, name);
        ASSERT_TRUE(std::holds_alternative<std::string>(made));
        EXPECT_EQ(std::get<std::string>(made), std::string("There’s already a folder called “") + name + "” there. Choose another place.");
    }
    EXPECT_TRUE(fs::exists(parent.path / "file"));
}

TEST(CloneRun, MissingFoldersAboveTheTargetAreMadeForTheUserAlone)
{
    Folder home;
    // A new account: no Documents folder yet, nor the one below it.
    const fs::path parent = home.path / "Documents" / "Clones";
    const auto made = CloneRun::makeTarget(parent, "api");
    // The message after << is evaluated only when the assertion fails, which is when the variant
    // holds a string. On success std::get<std::string> would throw.
    ASSERT_TRUE(std::holds_alternative<CloneRun::Target>(made)) << std::get<std::string>(made);
    EXPECT_TRUE(fs::is_directory(parent / "api"));
    for (const fs::path& folder : {home.path / "Documents", parent}) {
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        // st_mode holds the file type too, so the mask keeps just the permission bits. 0700 is
        // stricter than what create_directories gives under a usual umask of 022, which would be
        // 0755.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    // A folder that was already there keeps its mode.
    struct stat info {};
    ASSERT_EQ(::stat(home.path.c_str(), &info), 0);
    const auto before = info.st_mode;
    ASSERT_TRUE(std::holds_alternative<CloneRun::Target>(CloneRun::makeTarget(home.path / "Documents", "web")));
    ASSERT_EQ(::stat(home.path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode, before);

    // A file where a folder should be: a message naming it, and nothing made below.
    std::ofstream(home.path / "notes") << "x";
    // The path asked for is notes/Clones/api, but the message names “notes”, the part that stands
    // in the way. The words after the colon are the system's own text for ENOTDIR.
    const auto refused = CloneRun::makeTarget(home.path / "notes" / "Clones", "api");
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    EXPECT_EQ(std::get<std::string>(refused), "Couldn’t make the folder “notes”: Not a directory");
    EXPECT_TRUE(fs::is_regular_file(home.path / "notes"));
}

TEST(CloneRun, CleanupRemovesOnlyTheFolderMadeHere)
{
    Folder parent;
    // A failed or cancelled clone: the folder made here goes, with what git left in it.
    auto made = CloneRun::makeTarget(parent.path, "api");
    ASSERT_TRUE(std::holds_alternative<CloneRun::Target>(made));
    const auto target = std::get<CloneRun::Target>(made);
    // Something inside the folder makes the removal a recursive one; a plain rmdir would fail on
    // it.
    std::ofstream(target.path / "partial") << "x";
    EXPECT_TRUE(CloneRun::removeTarget(target));
    EXPECT_FALSE(fs::exists(target.path));

    // Another program made a folder at the target meanwhile: it survives.
    made = CloneRun::makeTarget(parent.path, "api");
    const auto second = std::get<CloneRun::Target>(made);
    // (moved away rather than removed, so the new folder can't reuse its inode)
    fs::rename(second.path, parent.path / "moved");
    // Made now and used further down, as the directory the link points to.
    fs::create_directories(parent.path / "keep");
    fs::create_directories(second.path);
    std::ofstream(second.path / "theirs") << "x";
    // The path is the one in the Target, but the directory there is another one. A removal that
    // went by path alone would delete “theirs”, so the Target has to recognise the very folder it
    // was made for.
    EXPECT_FALSE(CloneRun::removeTarget(second));
    EXPECT_TRUE(fs::exists(second.path / "theirs"));

    // A link put at the target is not followed.
    fs::remove_all(second.path);
    std::ofstream(parent.path / "keep" / "precious") << "x";
    fs::create_directory_symlink(parent.path / "keep", second.path);
    EXPECT_FALSE(CloneRun::removeTarget(second));
    // The file behind the link shows that nothing was deleted through it; the false result alone
    // wouldn't prove that.
    EXPECT_TRUE(fs::exists(parent.path / "keep" / "precious"));
}

TEST(CloneRun, FormRules)
{
    struct Row { const char* address; bool gitFound; bool offered; };
    // Both conditions have to hold: an address with something besides blanks, and git found. The
    // last row has a usable address and is turned down for git alone.
    const Row rows[] = {
        {"http://127.0.0.1/team/api.git", true, true},
        {"  \t ", true, false},   // spaces only: nothing to clone
        {"", true, false},
        {"api", false, false},    // no git
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        EXPECT_EQ(CloneRun::canClone(row.address, row.gitFound), row.offered);
    }
    EXPECT_EQ(CloneRun::shownPath("/home/ada/Documents/api", fs::path("/home/ada")), "~/Documents/api");
    // A closing slash gives fs::path an empty last element, so “/home/ada/” has one element more
    // than “/home/ada”. Comparing element by element has to allow for that, or the home folder
    // itself would be shown in full.
    EXPECT_EQ(CloneRun::shownPath("/home/ada", fs::path("/home/ada/")), "~");
    EXPECT_EQ(CloneRun::shownPath("/home/adam/api", fs::path("/home/ada")), "/home/adam/api");   // not a prefix by letters
    // Without a known home folder there is nothing to shorten, and the path comes back as it is.
    EXPECT_EQ(CloneRun::shownPath("/srv/api", std::nullopt), "/srv/api");
}

TEST(CloneRun, StartsInTheRememberedFolderElseDocuments)
{
    Folder store;
    // The settings file lies in the scratch folder, so the test starts with no remembered value
    // and leaves the user's own settings alone.
    KelvorPlatform::UserDefaults defaults(store.path / "defaults.json");
    EXPECT_EQ(CloneRun::startParent(defaults, "/home/ada/Documents"), fs::path("/home/ada/Documents"));
    // The test doesn't create this folder: startParent has to give the remembered path back
    // without needing it to exist.
    defaults.setString(Space::cloneParentKey, "/srv/clones");
    EXPECT_EQ(CloneRun::startParent(defaults, "/home/ada/Documents"), fs::path("/srv/clones"));
}

TEST(CloneRun, FailureMessagesByReason)
{
    using Reason = TrevixKit::GitFailure::Reason;
    struct Row { Reason reason; std::string message; };
    // The three reasons with advice put it first and git's own words after “Git said:”. The
    // others, “behind” among them, show git's text unchanged, so a reason with no advice still
    // tells the user something.
    const Row rows[] = {
        {Reason::offline, "Couldn’t reach the server. Check the address and the connection. Git said: fatal: x"},
        {Reason::hostKey, "The server’s key wasn’t accepted, so KelvorTrevix didn’t connect. Git said: fatal: x"},
        {Reason::authentication, "The server refused the sign-in, so nothing was cloned. With an SSH address, load your key in a "
                                 "terminal (ssh-add ~/.ssh/id_ed25519) or use the HTTPS address. Git said: fatal: x"},
        {Reason::other, "fatal: x"},
        {Reason::behind, "fatal: x"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CloneRun::failureMessage(row.reason, "fatal: x"), row.message);
}

TEST(CloneRun, FoundSentences)
{
    struct Row { std::int64_t collections, environments, secrets; const char* sentence; };
    // The number of secrets decides whether there is a second sentence at all: 0 leaves it out.
    // One secret takes “is” and “it”, three take “are” and “them”. A count of 0 takes the plural,
    // as in “0 collections”.
    const Row rows[] = {
        {1, 1, 1, "Found 1 collection and 1 environment. 1 secret value is empty on this computer: the sidebar reminds you until "
                  "you enter it."},
        {1, 2, 3, "Found 1 collection and 2 environments. 3 secret values are empty on this computer: the sidebar reminds you "
                  "until you enter them."},
        {0, 0, 0, "Found 0 collections and 0 environments."},
        {2, 1, 0, "Found 2 collections and 1 environment."},
        {1, 0, 0, "Found 1 collection and 0 environments."},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CloneRun::foundSentence(row.collections, row.environments, row.secrets), row.sentence);
}

TEST(CloneRun, FoundSentencesAgreeWithTheirCountsInALanguageThatInflects)
{
    // Each plural form is asked for as one whole sentence, so a translation can make its words
    // agree with the counts; the pieces of a sentence put together could not.
    const std::map<std::string, std::string, std::less<>> italian {
        {"Found 1 collection and 1 environment.", "Trovata 1 raccolta e 1 ambiente."},
        {"Found 1 collection and %1 environments.", "Trovata 1 raccolta e %1 ambienti."},
        {"Found %1 collections and 1 environment.", "Trovate %1 raccolte e 1 ambiente."},
        {"Found %1 collections and %2 environments.", "Trovate %1 raccolte e %2 ambienti."},
    };
    // The lambda holds a reference to the local map, so it must not outlive this test. Text
    // missing from the map comes back in English.
    KelvorPlatform::setTranslator([&](std::string_view english) {
        const auto found = italian.find(english);
        return found == italian.end() ? std::string(english) : found->second;
    });
    struct Row { std::int64_t collections, environments; const char* sentence; };
    // The form is picked from the counts first and the numbers go in afterwards. For 1 and 2 the
    // key is “Found 1 collection and %1 environments.”, where %1 stands for the environments and
    // gives “2 ambienti”. For 2 and 5 both counts are plural, so %1 is the collections and %2 the
    // environments.
    const Row rows[] = {
        {1, 1, "Trovata 1 raccolta e 1 ambiente."},
        {1, 2, "Trovata 1 raccolta e 2 ambienti."},
        {3, 1, "Trovate 3 raccolte e 1 ambiente."},
        {0, 0, "Trovate 0 raccolte e 0 ambienti."},
        {2, 5, "Trovate 2 raccolte e 5 ambienti."},
    };
    // EXPECT rather than ASSERT, so a failing row can't return before the translator is taken out
    // again below.
    for (const auto& row : rows)
        EXPECT_EQ(CloneRun::foundSentence(row.collections, row.environments, 0), row.sentence);
    KelvorPlatform::setTranslator(nullptr);
}

TEST(CloneRun, OutcomeOfTheClonedFolder)
{
    Folder root;
    // Makes a folder holding an empty .git directory and returns its path. No git data is needed
    // for the outcomes checked here.
    const auto make = [&](const std::string& name) {
        fs::create_directories(root.path / name / ".git");
        return root.path / name;
    };
    auto empty = make("empty");
    EXPECT_EQ(CloneRun::outcome(empty),
              (CloneRun::Outcome {"The repository is empty. KelvorTrevix sets it up as a team space: your first commit shares it.", true}));
    // Other files and no collection or environment file among them: nothing to choose yet.
    const CloneRun::Outcome nothingToChoose {
        "Cloned. The repository has no collection or environment files yet: choose one, or create a folder for the team space in it.", true};
    auto readme = make("readme");
    std::ofstream(readme / "README.md") << "# Shop\n";
    EXPECT_EQ(CloneRun::outcome(readme), nothingToChoose);
    auto notCollections = make("not-collections");
    fs::create_directories(notCollections / "src");
    std::ofstream(notCollections / "src/main.cpp") << "int main() {}";
    // Valid JSON without a collection's schema, followed by a file with nothing to parse: neither
    // may be taken for a collection, and the empty one mustn't make the look fail. The file under
    // .git does name a collection schema, so it would change the answer if that folder were
    // searched.
    std::ofstream(notCollections / "package.json") << R"({"name": "shop", "version": "1.0.0"})";
    std::ofstream(notCollections / "empty.json") << "";
    fs::create_directories(notCollections / ".git/collections");
    std::ofstream(notCollections / ".git/collections/x.json") << R"({"info": {"schema": "x/collection/v2.1.0/"}})";
    EXPECT_EQ(CloneRun::outcome(notCollections), nothingToChoose) << "git's own folder is not the repository's content";
    // Code with collection files: they are to be chosen.
    const CloneRun::Outcome codeToo {"Cloned. The repository has code too: choose the collection files to show.", true};
    auto code = make("code");
    std::ofstream(code / "main.cpp") << "int main() {}";
    fs::create_directories(code / "api");
    std::ofstream(code / "api/shop.json") << R"({"info": {"name": "Shop", "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}, "item": []})";
    EXPECT_EQ(CloneRun::outcome(code), codeToo);
    // Only the space's own files (and a read-me, licence or git's files beside them): no code.
    const CloneRun::Outcome onlyCollections {"Cloned. The repository holds collection files: choose the ones to show.", true};
    // Writes the smallest Collection v3 used here: a folder with a definition and one request,
    // each in its own YAML file.
    const auto v3Shop = [](const fs::path& folder) {
        fs::create_directories(folder / "postman/collections/Shop/.resources");
        std::ofstream(folder / "postman/collections/Shop/.resources/definition.yaml") << "name: Shop\n";
        std::ofstream(folder / "postman/collections/Shop/List.request.yaml") << "$kind: http-request\nurl: https://shop.example\n";
    };
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        bool v3;
        CloneRun::Outcome outcome;
    };
    const std::string shopJSON =
        R"({"info": {"name": "Shop", "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}, "item": []})";
    // Each row lists files laid beside the optional v3 folder. A single file outside the known
    // kinds turns “only collections” into “code too”: postman/notes.txt does it from within the
    // space's own folder, and docs/README.md does although a README.md at the top is passed over.
    // package.json counts as code here because a collection lies next to it; without one, as
    // above, there was nothing to choose.
    const std::vector<Case> cases {
        {"a Collection v3 folder alone", {}, true, onlyCollections},
        {"v3 with its environment and globals, a read-me, licence, .gitignore and workflow",
         {{"postman/environments/Staging.environment.yaml", "name: Staging\n"},
          {"postman/globals/workspace.globals.yaml", "values: []\n"},
          {"README.md", "# Shop\n"},
          {"LICENSE", "MIT\n"},
          {".gitignore", "*.log\n"},
          {".github/workflows/ci.yml", "on: push\n"}},
         true,
         onlyCollections},
        {"a Collection v2.1 file alone", {{"api/shop.json", shopJSON}}, false, onlyCollections},
        {"v3 beside code", {{"src/main.c", "int main(void) { return 0; }\n"}}, true, codeToo},
        {"v3 beside a file of its own folder that isn't one", {{"postman/notes.txt", "x\n"}}, true, codeToo},
        {"a read-me further down is content", {{"docs/README.md", "# Docs\n"}}, true, codeToo},
        {"a JSON file that is no collection", {{"api/shop.json", shopJSON}, {"package.json", R"({"name": "shop"})"}}, false, codeToo},
    };
    int made = 0;
    for (const Case& c : cases) {
        // A folder for each row, content-0, content-1 and so on: files left from one row would
        // change the answer for the next.
        const auto folder = make("content-" + std::to_string(made++));
        if (c.v3)
            v3Shop(folder);
        for (const auto& [path, text] : c.files) {
            fs::create_directories((folder / path).parent_path());
            std::ofstream(folder / path) << text;
        }
        EXPECT_EQ(CloneRun::outcome(folder), c.outcome) << c.name;
    }
    auto newer = make("newer");
    // The one case in this test whose outcome carries false: the format number is beyond what the
    // app reads, so the user gets a message and no way on.
    std::ofstream(newer / "kelvortrevix.json") << R"({"format": 3})";
    EXPECT_EQ(CloneRun::outcome(newer),
              (CloneRun::Outcome {"The repository was made with a newer version of KelvorTrevix. Update the app to open it.", false}));
    auto bare = make("bare");
    // A space already set up but holding nothing gets the counting sentence with zeros, not the
    // “repository is empty” text that a folder with only .git gets.
    TrevixKit::WorkspaceFiles::createSpace(bare);
    EXPECT_EQ(CloneRun::outcome(bare), (CloneRun::Outcome {"Found 0 collections and 0 environments.", true}));

    // One collection, two environments, one secret row (switched off: it still counts).
    auto team = make("team");
    TrevixKit::WorkspaceFiles::createSpace(team);
    {
        // The block ends before outcome looks at the folder, so the WorkspaceFiles object is gone
        // by then and only what was saved to disk can be counted.
        TrevixKit::WorkspaceFiles files(team, root.path / "local", std::make_shared<TrevixKit::MemorySecretStore>());
        files.save(TrevixKit::Collection("Shop", {}, "c1"), false);
        TrevixKit::KeyValue secret("token", "", std::nullopt, false, "secret");
        files.saveEnvironment(TrevixKit::VariableEnvironment("Staging", {secret}, "e1", "environment"), false);
        // This row has a value and isn't marked “secret”, so it adds an environment but nothing to
        // the number of secrets.
        files.saveEnvironment(TrevixKit::VariableEnvironment("Production", {TrevixKit::KeyValue("host", "x")}, "e2", "environment"), false);
    }
    // A temporary folder of the test's own, so other tests running at once don't count.
    const fs::path temporary = root.path / "tmp";
    fs::create_directories(temporary);
    const char* previous = std::getenv("TMPDIR");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv
    // changes the same variable.
    const std::optional<std::string> kept = previous ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("TMPDIR", temporary.c_str(), 1);
    EXPECT_EQ(CloneRun::outcome(team),
              (CloneRun::Outcome {"Found 1 collection and 2 environments. 1 secret value is empty on this computer: the sidebar "
                                  "reminds you until you enter it.",
                                  true}));
    // The look made no folder of its own.
    EXPECT_TRUE(fs::is_empty(temporary));
    // A variable that wasn't set is removed again, as setting it to an empty text would not be the
    // same state. The checks above are EXPECTs, so this is reached even when they fail.
    if (kept)
        ::setenv("TMPDIR", kept->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}
