/*
 * Checks how an entry for a bridge program gets into the settings of AI clients: the texts a user
 * copies, the edits to a JSON and a TOML file, and the write that puts a file on disk. The edits
 * take a file's present content, or nullopt for no file, and hand back new content, so a test can
 * feed one result into the next call and compare bytes. The last test works on real files, in a
 * temporary folder that it removes near its end.
 */
#include <mcp-link/ClientSetup.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using TrevixMCP::ClientSetup;

namespace {

// A space, two quotes and a backslash in the path make the JSON and TOML texts show their
// escaping.
const ClientSetup entry {"kelvortrevix", "/opt/Kelvor \"x\"\\y/libexec/kelvortrevix/kelvortrevix-mcp"};
const ClientSetup plain {"kelvortrevix", "/usr/libexec/kelvortrevix/kelvortrevix-mcp"};

ClientSetup::Bytes bytes(std::string_view text)
{
    return ClientSetup::Bytes(text.begin(), text.end());
}

std::string text(const ClientSetup::Bytes& data)
{
    return std::string(data.begin(), data.end());
}

} // namespace

TEST(ClientSetup, TextsToCopy)
{
    // A quote in the path becomes \" and the backslash becomes \\; the C++ literal escapes these
    // once more. The text has no line feed at its end and no space before a colon, unlike the file
    // content built in the next test.
    EXPECT_EQ(entry.mcpJSON(), "{\n  \"mcpServers\": {\n    \"kelvortrevix\": {\n      \"command\": \"/opt/Kelvor \\\"x\\\"\\\\y/libexec/kelvortrevix/kelvortrevix-mcp\"\n    }\n  }\n}");
    EXPECT_EQ(entry.codexTOML(), "[mcp_servers.kelvortrevix]\ncommand = \"/opt/Kelvor \\\"x\\\"\\\\y/libexec/kelvortrevix/kelvortrevix-mcp\"\ntool_timeout_sec = 300");
    // A shell knows no escapes inside single quotes, so the apostrophe closes the quotes, adds \'
    // and opens them again: o'neil turns into o'\''neil.
    const ClientSetup quote {"kelvortrevix", "/home/o'neil/kelvortrevix-mcp"};
    EXPECT_EQ(quote.claudeCodeCommand(), "claude mcp add --scope user kelvortrevix -- '/home/o'\\''neil/kelvortrevix-mcp'");
}

TEST(ClientSetup, ClaudeDesktopFile)
{
    // Added to a blank file: just the entry, pretty-printed, ending in a line feed.
    EXPECT_EQ(text(plain.addingToClaudeDesktop(bytes(" \r\n"))),
              "{\n  \"mcpServers\" : {\n    \"kelvortrevix\" : {\n      \"command\" : \"/usr/libexec/kelvortrevix/kelvortrevix-mcp\"\n    }\n  }\n}\n");
    // Other members stay (numbers with their digits); an old entry loses its arguments.
    const auto file = bytes(R"({"zeta":12345678901234567890123,"mcpServers":{"other":{"command":"x"},"kelvortrevix":{"command":"old","args":["-v"]}},"theme":"dark"})");
    // The number has 23 digits, more than a 64-bit integer or a double can hold exactly, so
    // finding it unchanged shows that it did not pass through either.
    const auto added = plain.addingToClaudeDesktop(file);
    EXPECT_NE(text(added).find("12345678901234567890123"), std::string::npos);
    EXPECT_EQ(text(added).find("args"), std::string::npos);
    EXPECT_NE(text(added).find("\"other\""), std::string::npos);
    // The state looks at the entry's content, not just its name: the command "old" gives other.
    // Text that is not JSON gives missing here, while adding to broken text throws.
    EXPECT_EQ(plain.claudeDesktopState(file), ClientSetup::State::other);
    EXPECT_EQ(plain.claudeDesktopState(added), ClientSetup::State::added);
    EXPECT_EQ(plain.claudeDesktopState(bytes("not json")), ClientSetup::State::missing);
    // Removing the last entry leaves an empty mcpServers; nothing to remove gives the bytes back.
    const auto removed = plain.removingFromClaudeDesktop(plain.addingToClaudeDesktop(std::nullopt));
    EXPECT_EQ(text(*removed), "{\n  \"mcpServers\" : {}\n}\n");
    EXPECT_EQ(plain.removingFromClaudeDesktop(bytes(R"({"a":1})")), bytes(R"({"a":1})"));
    // No file stays no file: removing must not bring an empty one into being.
    EXPECT_EQ(plain.removingFromClaudeDesktop(std::nullopt), std::nullopt);
    // Valid JSON is not enough. A list at the top level or a list as mcpServers has no place for a
    // named entry, so both are refused like the cut-off object.
    for (const char* bad : {"[1]", "{", R"({"mcpServers":[]})"})
        EXPECT_THROW((void)plain.addingToClaudeDesktop(bytes(bad)), ClientSetup::SetupError) << bad;
    // The loop above already demands a throw for this same text, so this block needs no failure of
    // its own when nothing is thrown.
    try {
        (void)plain.addingToClaudeDesktop(bytes("{"));
    } catch (const ClientSetup::SetupError& error) {
        EXPECT_EQ(error.description(), "claude_desktop_config.json can\u2019t be read, so KelvorTrevix leaves it as it is. Add the entry by hand, or fix the file first.");
    }
}

TEST(ClientSetup, CodexFileKeepsEverythingElseByteForByte)
{
    // The header with spaces and quotes names the same TOML table as mcp_servers.kelvortrevix. The
    // value of big is the largest signed 64-bit integer, so this file still reads, while the
    // 20-digit number further down does not.
    const std::string file =
        "# my settings\r\n"
        "model = \"o3\"\r\n"
        "big = 9223372036854775807\r\n"
        "\r\n"
        "# the entry below\r\n"
        "[ mcp_servers.\"kelvortrevix\" ]  # ours\r\n"
        "command = 'old'\r\n"
        "\r\n"
        "[mcp_servers.kelvortrevix.env]\r\n"
        "A = \"1\"\r\n"
        "[[profiles]]\r\n"
        "name = \"p\"\r\n"
        "[mcp_servers.other]\r\n"
        "command = \"x\"\r\n";
    EXPECT_EQ(plain.codexState(file), ClientSetup::State::other);
    const auto removed = plain.removingFromCodex(file);
    // The cut runs from the entry's header to the next header outside it: the env table below it
    // goes too, [[profiles]] stays. The comment line above the header is not part of the cut.
    EXPECT_EQ(*removed,
              "# my settings\r\nmodel = \"o3\"\r\nbig = 9223372036854775807\r\n\r\n# the entry below\r\n[[profiles]]\r\nname = \"p\"\r\n"
              "[mcp_servers.other]\r\ncommand = \"x\"\r\n");
    const auto added = plain.addingToCodex(file);
    // Adding gives the same bytes as removing first and then appending after a blank line. The new
    // lines end in a bare line feed even though the rest of the file uses \r\n.
    EXPECT_EQ(added, *removed + "\n[mcp_servers.kelvortrevix]\ncommand = \"/usr/libexec/kelvortrevix/kelvortrevix-mcp\"\ntool_timeout_sec = 300\n");
    EXPECT_EQ(plain.codexState(added), ClientSetup::State::added);
    EXPECT_EQ(plain.addingToCodex(added), added);   // twice is once
    EXPECT_EQ(plain.addingToCodex(std::nullopt), plain.codexTOML() + "\n");
    // Blank lines at the end shrink to one: four line feeds become two before the new table.
    EXPECT_EQ(plain.addingToCodex("a = 1\n\n\n\n"), "a = 1\n\n" + plain.codexTOML() + "\n");
    EXPECT_EQ(plain.removingFromCodex(std::nullopt), std::nullopt);
    // A file that does not read as TOML is never rewritten.
    EXPECT_THROW((void)plain.addingToCodex("a = 99999999999999999999\n"), ClientSetup::SetupError);
    // The broken header belongs to the very entry being replaced, and still the whole file is
    // refused.
    EXPECT_THROW((void)plain.addingToCodex("[mcp_servers.kelvortrevix\ncommand = 1\n"), ClientSetup::SetupError);
}

TEST(ClientSetup, AtomicWritesKeepLinksAndModes)
{
    // mkdtemp writes the folder's real name over the six X characters, so it needs a string it may
    // change.
    std::string pattern = (fs::temp_directory_path() / "clientsetup-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    const fs::path real = folder / "real.json";
    {
        // The unnamed stream closes at the end of this statement, so the content is on file before
        // the mode is set.
        std::ofstream(real) << "old";
    }
    ::chmod(real.c_str(), 0644);
    fs::create_symlink(real, folder / "link.json");
    // Renaming a new file over the link's own path would turn the link into a plain file and leave
    // real.json with the old text; the checks below rule out both.
    ClientSetup::writeAtomically("new", folder / "link.json");
    EXPECT_TRUE(fs::is_symlink(folder / "link.json"));
    std::ifstream in(real);
    std::string got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, "new");
    struct stat info {};
    ::stat(real.c_str(), &info);
    // The mask drops the file type bits and leaves the permissions. A replaced file keeps the mode
    // it had, a new one starts at 0600.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    ClientSetup::writeAtomically("x", folder / "fresh.toml");
    ::stat((folder / "fresh.toml").c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // A missing parent folder is an error; it is not created on the way.
    EXPECT_THROW(ClientSetup::writeAtomically("x", folder / "missing" / "f"), KelvorPlatform::Error);
    fs::remove_all(folder);

    // The second argument is the home folder: .local/bin below it counts as installed, Downloads
    // does not.
    EXPECT_TRUE(TrevixMCP::isInApplicationsFolder("/usr/bin/kelvortrevix", "/home/u"));
    EXPECT_TRUE(TrevixMCP::isInApplicationsFolder("/home/u/.local/bin/kelvortrevix", "/home/u"));
    EXPECT_FALSE(TrevixMCP::isInApplicationsFolder("/home/u/Downloads/kelvortrevix", "/home/u"));
}
