/*
 * Exercises a JSON-backed settings store against real files in a temporary folder made for each
 * test. Most tests write through one instance and read through a second one on the same path, so
 * that what is checked is the file and not the memory of the writer. Others plant contents by
 * hand, or put something unusable at the path, then look at the values read, the folder listing
 * and the inode. Together they fix when the store may write, what it must preserve and how
 * failures show.
 */
#include <platform/Files.h>
#include <platform/UserDefaults.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace KelvorPlatform;
namespace fs = std::filesystem;
using Access = UserDefaults::Access;

namespace {

// Gives each test its own path two levels down. SetUp creates only the outer folder, so a store
// that saves has to create "config" itself unless the test called put() first.
class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char pattern[] = "/tmp/kt-defaults-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        file = dir / "config" / "defaults.json";
    }
    void TearDown() override { fs::remove_all(dir); }

    void put(std::string_view contents)
    {
        fs::create_directories(file.parent_path());
        writeFileAtomically(file, contents);
    }
    // Lists everything beside the settings file, so a stray temporary file would show up.
    // Directory order is unspecified, hence the sort; it also puts "defaults.json" ahead of any
    // longer name that begins with it, which lets tests rely on names[0] and names[1].
    std::vector<std::string> folderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static struct stat statOf(const fs::path& path)
    {
        struct stat info {};
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one. After a failure the zeroed struct is returned.
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        return info;
    }

    fs::path dir;
    fs::path file;
};

} // namespace

TEST_F(UserDefaultsTest, ValuesSurviveReopening)
{
    {
        UserDefaults defaults(file);
        defaults.setBool("followRedirects", false);
        defaults.setNumber("requestTimeoutSeconds", 2.5);
        defaults.setInteger("historyLimit", 1000);
        defaults.setString("currentSpace", "caf\u00e9");
        defaults.setStringList("AppleLanguages", {"it"});
        defaults.setStringList("teamSpaces", {});
    }
    // The mask drops the file type bits from st_mode and leaves the permission bits: owner only,
    // for the file and for the folder the store created.
    EXPECT_EQ(statOf(file).st_mode & 07777, 0600u);
    EXPECT_EQ(statOf(file.parent_path()).st_mode & 07777, 0700u);

    UserDefaults reopened(file);
    EXPECT_EQ(reopened.boolValue("followRedirects"), false);
    EXPECT_EQ(reopened.numberValue("requestTimeoutSeconds"), 2.5);
    EXPECT_EQ(reopened.integerValue("historyLimit"), 1000);
    EXPECT_EQ(reopened.numberValue("historyLimit"), 1000.0);   // whole numbers read as numbers too
    EXPECT_EQ(reopened.stringValue("currentSpace"), "caf\u00e9");
    EXPECT_EQ(reopened.stringListValue("AppleLanguages"), std::vector<std::string> {"it"});
    // A stored empty list must come back as present and empty, which differs from the nullopt of a
    // key never set.
    EXPECT_EQ(reopened.stringListValue("teamSpaces"), std::vector<std::string> {});

    reopened.remove("followRedirects");
    reopened.remove("never-set");
    EXPECT_FALSE(UserDefaults(file).contains("followRedirects"));
    EXPECT_EQ(folderEntries(), std::vector<std::string> {"defaults.json"});
}

TEST_F(UserDefaultsTest, AnotherTypeReadsAsAbsent)
{
    // Each value is valid JSON but of the wrong type for the getter used on it below. The value of
    // "big" is 2^64 - 1, which fits an unsigned 64-bit integer only.
    put(R"({"flag": "true", "limit": 200.5, "big": 18446744073709551615, "count": 3,
            "list": ["a", 1], "text": 5, "nested": {"a": 1}})");
    UserDefaults defaults(file);
    EXPECT_EQ(defaults.boolValue("flag"), std::nullopt);
    EXPECT_EQ(defaults.integerValue("limit"), std::nullopt);    // not a whole number
    EXPECT_EQ(defaults.integerValue("big"), std::nullopt);      // beyond 64-bit signed
    EXPECT_EQ(defaults.boolValue("count"), std::nullopt);
    EXPECT_EQ(defaults.stringListValue("list"), std::nullopt);  // one element is not text
    EXPECT_EQ(defaults.stringValue("text"), std::nullopt);
    EXPECT_EQ(defaults.numberValue("absent"), std::nullopt);
    EXPECT_TRUE(defaults.contains("nested"));

    // Keys this version does not know survive a write.
    defaults.setBool("flag", true);
    // The store is still open here, so the write has to reach the file within setBool and not wait
    // for the destructor.
    const std::string saved = readFile(file, 10000);
    EXPECT_NE(saved.find("\"nested\""), std::string::npos) << saved;
}

TEST_F(UserDefaultsTest, MissingFileGivesDefaultsAndReadsCreateNothing)
{
    UserDefaults defaults(file);
    EXPECT_FALSE(defaults.contains("aiAccess"));
    // The getter returns an optional, so this asserts that no value is present; a stored false
    // would fail it.
    EXPECT_FALSE(UserDefaults(file, Access::readOnly).boolValue("aiAccess"));
    EXPECT_FALSE(fs::exists(file.parent_path()));
}

TEST_F(UserDefaultsTest, MalformedFileIsKeptAsideBeforeTheFirstWrite)
{
    const char* rows[] = {
        "{\"aiAccess\": true,",      // cut short
        "[true]",                    // not an object
        "",                          // empty
        "{\"a\": \"\xff\"}",         // not UTF-8
    };
    for (const char* contents : rows) {
        SCOPED_TRACE(contents);
        // Copies set aside in the previous round would upset the count of two entries below.
        fs::remove_all(file.parent_path());
        put(contents);
        UserDefaults defaults(file);
        EXPECT_FALSE(defaults.contains("aiAccess"));
        EXPECT_EQ(readFile(file, 1000), contents);   // reading leaves it alone

        defaults.setBool("verifySSL", false);
        const auto names = folderEntries();
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0], "defaults.json");
        EXPECT_TRUE(names[1].starts_with("defaults.json.corrupt-")) << names[1];
        EXPECT_EQ(readFile(file.parent_path() / names[1], 1000), contents);
        // A new instance reads the value back, so the replacement file is valid JSON whatever the
        // old contents were.
        EXPECT_EQ(UserDefaults(file).boolValue("verifySSL"), false);

        defaults.setBool("aiAccess", true);   // only the first write keeps a copy
        EXPECT_EQ(folderEntries().size(), 2u);
    }
}

TEST_F(UserDefaultsTest, ReadOnlyNeverWritesAndReadsFresh)
{
    put("{\"aiAccess\": false}");
    // Opened before the writer changes anything: the later values can reach it only if it reads
    // the file again after construction.
    UserDefaults reader(file, Access::readOnly);
    UserDefaults writer(file);
    EXPECT_EQ(reader.boolValue("aiAccess"), false);
    writer.setBool("aiAccess", true);
    writer.setString("termsAcceptedVersion", "3");
    EXPECT_EQ(reader.boolValue("aiAccess"), true);
    EXPECT_EQ(reader.stringValue("termsAcceptedVersion"), "3");

    const auto before = readFile(file, 1000);
    EXPECT_THROW(reader.setBool("aiAccess", false), std::logic_error);
    EXPECT_THROW(reader.remove("aiAccess"), std::logic_error);
    EXPECT_EQ(readFile(file, 1000), before);

    // Even a malformed file is left where it is by a read-only instance: the value reads as absent
    // and no copy appears in the folder.
    put("{broken");
    EXPECT_EQ(reader.boolValue("aiAccess"), std::nullopt);
    EXPECT_EQ(folderEntries(), std::vector<std::string> {"defaults.json"});
}

TEST_F(UserDefaultsTest, UnchangedValueDoesNotRewrite)
{
    UserDefaults defaults(file);
    defaults.setInteger("historyLimit", 200);
    // Saving puts a new file in place of the old one, so the inode number tells whether a write
    // took place: the same number means the file was not replaced.
    const auto inode = statOf(file).st_ino;
    defaults.setInteger("historyLimit", 200);
    EXPECT_EQ(statOf(file).st_ino, inode);
    defaults.setNumber("historyLimit", 200.0);   // same value, another type: written
    EXPECT_NE(statOf(file).st_ino, inode);
    EXPECT_EQ(defaults.integerValue("historyLimit"), std::nullopt);
}

TEST_F(UserDefaultsTest, OddValuesStillSave)
{
    UserDefaults defaults(file);
    defaults.setString("cloneParent", "bad \xff bytes");
    // The division gives infinity, which JSON cannot express. The key then counts as absent, and
    // the call must not throw or spoil the text saved before it.
    defaults.setNumber("requestTimeoutSeconds", 1.0 / 0.0);
    EXPECT_FALSE(defaults.contains("requestTimeoutSeconds"));
    UserDefaults reopened(file);
    EXPECT_EQ(reopened.stringValue("cloneParent"), "bad \ufffd bytes");
}

TEST_F(UserDefaultsTest, FailedWriteThrowsAndKeepsTheValueInMemory)
{
    // A plain file stands where the parent folder should be, so the folder cannot be created.
    // Unlike removed permissions, this also fails for root.
    writeFileAtomically(dir / "plain", "not a folder");
    UserDefaults defaults(dir / "plain" / "defaults.json");
    EXPECT_THROW(defaults.setBool("aiAccess", true), FileError);
    // The value is set in memory despite the exception, so the running program keeps the choice
    // although it was not saved.
    EXPECT_EQ(defaults.boolValue("aiAccess"), true);
    EXPECT_EQ(readFile(dir / "plain", 100), "not a folder");
}

TEST_F(UserDefaultsTest, UnreadablePathIsKeptAsideToo)
{
    fs::create_directories(file / "inside");   // a folder where the file should be
    UserDefaults defaults(file);
    defaults.setBool("aiAccess", true);
    const auto names = folderEntries();
    ASSERT_EQ(names.size(), 2u);
    // The folder is moved aside whole, with its contents, which frees the path for a regular file.
    EXPECT_TRUE(fs::is_directory(file.parent_path() / names[1] / "inside"));
    EXPECT_EQ(UserDefaults(file).boolValue("aiAccess"), true);
}
