/*
 * Tests ProtocCompiler both with the installed protoc and with small shell scripts that play its
 * part and fail, hang or flood stderr on demand. The fixture points TMPDIR at a private folder for
 * the length of a test, so leftover files of the compiler can be noticed. Failures are reduced to
 * their text, which most tests compare as a whole. The checks go from file names through refusals
 * and real compiling to error output and the time limit.
 */
#include <proto/ProtocCompiler.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace TrevixProto;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const fs::path fixtures = fs::path(KT_SOURCE_DIR) / "tests/fixtures/proto/protoc";

// A private temporary folder, so the test sees every descriptor-set file the runner leaves.
class ProtocCompilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep test processes that run side by side out of each
        // other's folders.
        m_folder = fs::temp_directory_path() / ("kt-protoc-" + std::to_string(::getpid()) + "-"
                                                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "tmp");
        const char* old = std::getenv("TMPDIR");
        // The value is copied because setenv may invalidate the pointer from getenv. An unset
        // variable is kept as nullopt, apart from an empty one, so that TearDown can unset it
        // again.
        m_oldTemp = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("TMPDIR", (m_folder / "tmp").c_str(), 1);
    }
    void TearDown() override
    {
        if (m_oldTemp)
            ::setenv("TMPDIR", m_oldTemp->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        fs::remove_all(m_folder);
    }
    bool temporaryFolderIsEmpty() const { return fs::is_empty(m_folder / "tmp"); }
    // A stand-in for protoc written as a shell script.
    fs::path script(const std::string& body) const
    {
        // Every script of a test gets this same path, so a new one replaces the last; run each
        // before writing the next.
        const fs::path path = m_folder / "fake-protoc";
        // The stream is a temporary that closes at the end of this statement. The script must be
        // closed before it runs, as Linux refuses to execute a file still open for writing.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    std::string failure(const ProtocCompiler& compiler, std::vector<std::string> files,
                        std::chrono::milliseconds timeout = 30s, fs::path root = fixtures) const
    {
        try {
            // Only ProtocCompiler::Failure becomes text; other exceptions escape and fail the
            // test.
            compiler.compile(files, root, timeout, KelvorPlatform::CancelToken());
        } catch (const ProtocCompiler::Failure& failure) {
            return failure.description();
        }
        return "(no failure)";
    }

    fs::path m_folder;
    std::optional<std::string> m_oldTemp;
};

} // namespace

TEST(ProtocCompilerNames, AcceptedFiles)
{
    struct Row { const char* name; bool accepted; };
    const Row rows[] = {
        {"a.proto", true}, {"./a.proto", true}, {"sub/a.proto", true},
        {"-I.proto", false},      // would be an option
        {"@args.proto", false},   // would be an argument file
        {"/etc/x.proto", false}, {"a//b.proto", false}, {"a/../b.proto", false}, {"dir/", false},
        {"notes.txt", false}, {"../a.proto", false},
    };
    for (const auto& [name, accepted] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ProtocCompiler::isAcceptedFile(name), accepted);
    }
    // The explicit length 9 keeps the zero byte inside the name; read as a C string, the name
    // would end after "a".
    EXPECT_FALSE(ProtocCompiler::isAcceptedFile(std::string_view("a\0b.proto", 9)));
}

TEST_F(ProtocCompilerTest, RefusesBeforeAnyProcessStarts)
{
    // A process would fail with "couldn’t start": the refusals come first.
    const ProtocCompiler missing("/nonexistent/protoc");
    EXPECT_EQ(failure(missing, {}), "Choose the .proto files of the service.");
    // One refused name stops the whole call, even next to a good one, and the message quotes that
    // name.
    EXPECT_EQ(failure(missing, {"shop.proto", "-I.proto"}),
              "“-I.proto” isn’t a .proto file in the space’s proto folder. Remove it from the connection.");

    // A link inside the folder that leads out of it.
    const fs::path root = m_folder / "proto";
    fs::create_directories(root);
    // The name elsewhere/shop.proto looks harmless as text, so only following the link shows that
    // the file lies outside the root.
    fs::create_directory_symlink(fixtures, root / "elsewhere");
    EXPECT_EQ(failure(missing, {"elsewhere/shop.proto"}, 30s, root),
              "“elsewhere/shop.proto” isn’t a .proto file in the space’s proto folder. Remove it from the connection.");
}

TEST_F(ProtocCompilerTest, CompilesWithImports)
{
    const auto schema = ProtocCompiler().compile({"shop.proto"}, fixtures, 30s, KelvorPlatform::CancelToken());
    ASSERT_NE(schema.service("shop.CartService"), nullptr);
    // Only shop.proto was passed in, so this message has to come from an import.
    EXPECT_NE(schema.message("money.Amount"), nullptr);
    EXPECT_TRUE(schema.unresolved.empty());   // the well-known types come from protoc's own include
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(ProtocCompilerTest, ProtocsErrorLinesVerbatim)
{
    const std::string text = failure(ProtocCompiler(), {"broken.proto"});
    EXPECT_TRUE(text.starts_with("broken.proto:")) << text;
    // Blank lines and the final newline are removed, while the rest of protoc's text stays as it
    // was.
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
    EXPECT_NE(text.back(), '\n');
    EXPECT_TRUE(temporaryFolderIsEmpty());

    // A failed run that printed nothing gets a general sentence, so the user never sees an empty
    // error.
    EXPECT_EQ(failure(ProtocCompiler(script("exit 3")), {"shop.proto"}), "protoc couldn’t read the .proto files.");
    EXPECT_EQ(failure(ProtocCompiler(script("printf 'one\\n\\ntwo\\n' >&2; exit 1")), {"shop.proto"}), "one\ntwo");
}

TEST_F(ProtocCompilerTest, StartFailureAndTimeLimit)
{
    EXPECT_EQ(failure(ProtocCompiler("/nonexistent/protoc"), {"shop.proto"}),
              "protoc couldn’t start: The program “/nonexistent/protoc” could not be found.");

    // Writes the descriptor-set file, then hangs.
    const auto slow = script("for a in \"$@\"; do case \"$a\" in --descriptor_set_out=*) : > \"${a#*=}\";; esac; done\n"
                             "exec sleep 60");
    // The script strips everything up to the first "=" from the output argument and creates that
    // file, so there is something to clean up when the limit strikes. Its exec replaces the shell
    // with sleep, so ending the started process ends the sleep as well.
    EXPECT_EQ(failure(ProtocCompiler(slow), {"shop.proto"}, 300ms), "protoc took too long.");
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(ProtocCompilerTest, LargeErrorOutputDoesNotStallTheRun)
{
    // Far more than a pipe holds: protoc must not block on a full pipe and run into the limit.
    const auto chatty = script("i=0; while [ $i -lt 3000 ]; do echo \"x.proto:$i:1: a long complaint about line $i of "
                               "the file\" >&2; i=$((i+1)); done; exit 1");
    // The script prints 3000 lines of at least 55 bytes, more than 165000 bytes in all. If stderr
    // were read only after the exit, the script would block on the full pipe until the 20 seconds
    // ran out.
    const std::string text = failure(ProtocCompiler(chatty), {"shop.proto"}, 20s);
    EXPECT_TRUE(text.starts_with("x.proto:0:1: a long complaint")) << text.substr(0, 80);
    // Together with the check of the first line, this shows that neither the start nor the end of
    // a long output is cut off.
    EXPECT_TRUE(text.ends_with("line 2999 of the file"));
}
