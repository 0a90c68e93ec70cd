// The terms-of-use record: the application writes it, the application and the AI bridge read
// it, and anything but the current version written as text counts as not accepted.
#include <mcp-link/TrevixMCP.h>

#include <platform/ISODate.h>
#include <platform/UserDefaults.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;
using KelvorPlatform::UserDefaults;

namespace {

// The random number in the name keeps test processes that run side by side out of each other's
// folder.
struct RecordFolder {
    fs::path path = fs::temp_directory_path() / ("terms-record-" + std::to_string(std::random_device {}()));
    RecordFolder() { fs::create_directories(path); }
    ~RecordFolder() { fs::remove_all(path); }
    // The unnamed stream closes at the end of the statement, so a reader opened next finds the
    // whole text. Binary mode writes the bytes as given.
    void write(const fs::path& file, const std::string& text) const { std::ofstream(file, std::ios::binary) << text; }
};

// Takes seconds since the start of 1970 in UTC, so the expected dates do not depend on the
// machine's time zone.
std::chrono::system_clock::time_point at(std::int64_t seconds)
{
    return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
}

} // namespace

TEST(TermsRecord, WrittenByTheApplicationAndReadByTheBridge)
{
    RecordFolder folder;
    const fs::path file = folder.path / "defaults.json";
    // Two objects share one file, as the two programs do. bridge is opened before the file exists
    // and has to notice the later write.
    UserDefaults app(file);
    UserDefaults bridge(file, UserDefaults::Access::readOnly);
    EXPECT_FALSE(TrevixMCP::termsAccepted(bridge)) << "nothing stored yet";

    // Half a second past: the stored moment is whole seconds in UTC.
    TrevixMCP::recordTermsAcceptance(app, at(1'796'169'600) + std::chrono::milliseconds(500));
    EXPECT_TRUE(TrevixMCP::termsAccepted(app));
    EXPECT_TRUE(TrevixMCP::termsAccepted(bridge)) << "the bridge reads the file afresh";
    EXPECT_EQ(bridge.stringValue("termsAcceptedVersion"), "2026-12-02");
    const auto moment = bridge.stringValue("termsAcceptedAt");
    ASSERT_TRUE(moment);
    // 1,796,169,600 seconds are 20,789 days of 86,400 seconds, which is midnight on this date. The
    // extra half second is cut off, so reading the text back gives the moment without it.
    EXPECT_EQ(*moment, "2026-12-02T00:00:00Z");
    EXPECT_EQ(KelvorPlatform::isoDate(*moment), at(1'796'169'600));
}

TEST(TermsRecord, OnlyTheCurrentVersionAsTextCounts)
{
    // json is the content of the whole file, which lets a row hold text that is not JSON.
    struct Row {
        const char* why;
        std::string json;
        bool accepted;
    };
    // The stored text must match exactly: a later version is refused like an earlier one, and so
    // is a leading space. The date has no say, whether missing or alone. Broken and empty files
    // give false without throwing.
    const Row rows[] = {
        {"the current version", R"({"termsAcceptedVersion":"2026-12-02"})", true},
        {"no date is needed", R"({"termsAcceptedVersion":"2026-12-02","other":1})", true},
        {"an earlier version", R"({"termsAcceptedVersion":"2025-01-01","termsAcceptedAt":"2025-01-02T00:00:00Z"})", false},
        {"a later version", R"({"termsAcceptedVersion":"2027-01-01"})", false},
        {"extra spaces", R"({"termsAcceptedVersion":" 2026-12-02"})", false},
        {"a date without a version", R"({"termsAcceptedAt":"2026-12-03T00:00:00Z"})", false},
        {"a version of another type", R"({"termsAcceptedVersion":20261202})", false},
        {"a list holding the version", R"({"termsAcceptedVersion":["2026-12-02"]})", false},
        {"a malformed file", R"({"termsAcceptedVersion":"2026-12-02")", false},
        {"an empty file", "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        // A new folder for each row, so no row can read what another one wrote.
        RecordFolder folder;
        const fs::path file = folder.path / "defaults.json";
        folder.write(file, row.json);
        // Both ways of opening the file must agree, or the application and the bridge would differ
        // on the same record.
        EXPECT_EQ(TrevixMCP::termsAccepted(UserDefaults(file, UserDefaults::Access::readOnly)), row.accepted);
        EXPECT_EQ(TrevixMCP::termsAccepted(UserDefaults(file)), row.accepted);
    }
}

TEST(TermsRecord, AnUnreadableDefaultsFileCountsAsNotAccepted)
{
    RecordFolder folder;
    // A folder where the file should be cannot be read as one, whoever runs the test.
    const fs::path file = folder.path / "defaults.json";
    fs::create_directories(file / "inside");
    // Neither a folder at the path nor a missing parent folder may throw; both give the same
    // answer as a record that was never written.
    EXPECT_FALSE(TrevixMCP::termsAccepted(UserDefaults(file, UserDefaults::Access::readOnly)));
    EXPECT_FALSE(TrevixMCP::termsAccepted(UserDefaults(folder.path / "missing" / "defaults.json", UserDefaults::Access::readOnly)));
}

TEST(TermsRecord, AFailedWriteThrowsAndKeepsTheAcceptanceForThisProcess)
{
    RecordFolder folder;
    // The defaults' folder is a file: nothing can be written below it, whoever runs the test.
    folder.write(folder.path / "config", "not a folder");
    // Opening defaults at an impossible path succeeds; the trouble shows at the first write.
    UserDefaults app(folder.path / "config" / "defaults.json");
    EXPECT_ANY_THROW(TrevixMCP::recordTermsAcceptance(app, at(1'796'169'600)));
    // The file cannot exist, so this answer comes from the values held by app. Another object
    // opened on the same path would find no record.
    EXPECT_TRUE(TrevixMCP::termsAccepted(app)) << "memory keeps what could not be written";
    // The moment is kept along with the version, so the failed write does not leave half a record
    // in memory.
    EXPECT_EQ(app.stringValue("termsAcceptedAt"), "2026-12-02T00:00:00Z");
}
