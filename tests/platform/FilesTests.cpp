/*
 * Checks the file functions on real files: bounded reads, atomic writes, renames, path
 * containment, private modes and the folder walk. Each fixture test works in its own new folder
 * under /tmp, which is removed afterwards. Failures are compared by FileError kind through
 * failureKind, and many tests then look at the disk to confirm that a refused call changed
 * nothing.
 */
#include <platform/Files.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace KelvorPlatform;
namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/kt-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    // remove_all deletes symlinks themselves and doesn't follow them, so the links made by the
    // tests are removed without touching their targets a second time.
    void TearDown() override { fs::remove_all(dir); }

    // Creates missing parent folders and replaces existing contents. The umask can take bits away
    // from the mode given to open, so chmod sets it again exactly.
    void put(const fs::path& path, std::string_view contents, mode_t mode = 0644)
    {
        fs::create_directories(path.parent_path());
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
        ::close(fd);
        ::chmod(path.c_str(), mode);
    }
    // lstat looks at a link itself and not at its target. The mask drops the file type and keeps
    // the permission and special bits.
    static mode_t modeOf(const fs::path& path)
    {
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }
    // Hidden names are listed too, so a temporary file left behind would show up. Sorting is
    // needed because the directory order is unspecified.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Runs f and gives the kind of the FileError it throws. Another exception type passes through
    // and fails the test.
    template<typename F>
    static FileError::Kind failureKind(F&& f)
    {
        try {
            f();
        } catch (const FileError& error) {
            return error.kind();
        }
        // FAIL would return without a value, which a function with a result can't do. ADD_FAILURE
        // records the failure and goes on to the return, whose value then no longer matters.
        ADD_FAILURE() << "no FileError thrown";
        return FileError::Kind::readFailed;
    }

    fs::path dir;
};

} // namespace

TEST_F(FilesTest, ReadsWithinTheBound)
{
    // The explicit length keeps the bytes after the NUL, where a plain literal would stop.
    put(dir / "body.bin", std::string("a\0b\xff", 4));
    // The limit is inclusive: four bytes pass with a limit of 4, and an empty file passes with 0.
    EXPECT_EQ(readFile(dir / "body.bin", 4), std::string("a\0b\xff", 4));
    EXPECT_EQ(readFileBytes(dir / "body.bin", 100), (Bytes {'a', 0, 'b', 0xff}));
    put(dir / "empty", "");
    EXPECT_EQ(readFile(dir / "empty", 0), "");
    // /proc files report size 0 yet have content: reading is not bounded by fstat's size.
    EXPECT_FALSE(readFile("/proc/self/status", 1 << 20).empty());
    // With a reported size of 0, the excess can only be noticed while reading.
    EXPECT_EQ(failureKind([] { (void)readFile("/proc/self/status", 10); }), FileError::Kind::tooLarge);
}

TEST_F(FilesTest, ReadRefusals)
{
    put(dir / "five", "12345");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Row { fs::path path; std::size_t limit; FileError::Kind kind; };
    const Row rows[] = {
        {dir / "five", 4, FileError::Kind::tooLarge},
        {dir / "missing", 10, FileError::Kind::notFound},
        {dir, 10, FileError::Kind::notRegularFile},
        {"/dev/null", 10, FileError::Kind::notRegularFile},
    };
    for (const auto& [path, limit, kind] : rows)
        EXPECT_EQ(failureKind([&] { (void)readFile(path, limit); }), kind) << path;

    // A FIFO with no writer must be refused at once, not wait for one.
    auto pending = std::async(std::launch::async, [&] { return failureKind([&] { (void)readFile(dir / "fifo", 10); }); });
    // The read runs on another thread so that a blocked open ends in a failed test and not in a
    // hang.
    if (pending.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Needed before leaving: the future from std::async waits in its destructor, which would
        // never return while the reader is stuck.
        int writer = ::open((dir / "fifo").c_str(), O_WRONLY | O_NONBLOCK);   // release the blocked reader
        ::close(writer);
        FAIL() << "reading a FIFO blocked";
    }
    EXPECT_EQ(pending.get(), FileError::Kind::notRegularFile);
}

TEST_F(FilesTest, ErrorSentencesNameTheFile)
{
    try {
        (void)readFile(dir / "missing.json", 10);
        FAIL();
    } catch (const FileError& error) {
        EXPECT_EQ(error.description(), "The file “" + (dir / "missing.json").string() + "” doesn't exist.");
    }
    put(dir / "big", std::string(3000, 'x'));
    try {
        (void)readFile(dir / "big", 2048);
        FAIL();
    } catch (const FileError& error) {
        // The limit appears as a formatted size, 2048 bytes as 2 KB.
        EXPECT_EQ(error.description(), "The file “" + (dir / "big").string() + "” is too large (the limit is 2 KB).");
    }
}

TEST_F(FilesTest, AtomicWriteCreatesReplacesAndKeepsMode)
{
    const auto target = dir / "settings.json";
    writeFileAtomically(target, "first", 0600);
    EXPECT_EQ(readFile(target, 100), "first");
    EXPECT_EQ(modeOf(target), 0600u);

    ::chmod(target.c_str(), 0640);
    // The mode argument differs from the 0640 set just before, so the check below can tell which
    // one was used.
    writeFileAtomically(target, "second", 0600);
    EXPECT_EQ(readFile(target, 100), "second");
    EXPECT_EQ(modeOf(target), 0640u);   // the existing file's mode, not the one for new files

    // Empty contents are a valid write and replace the old text.
    writeFileAtomically(target, "", 0600);
    EXPECT_EQ(readFile(target, 100), "");
    EXPECT_EQ(entries(), std::vector<std::string> {"settings.json"});   // no temporary file left
}

TEST_F(FilesTest, FailedAtomicWriteLeavesTargetAndNoTemporaryFile)
{
    const auto target = dir / "data.txt";
    put(target, "original");

    // The file size limit makes write() fail half way (EFBIG) with real I/O.
    struct rlimit saved {};
    // This limit covers the whole process, so it has to be put back before anything else writes a
    // larger file.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets write return EFBIG.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, since an unprivileged process couldn't raise the hard one
    // again.
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 4096 bytes can't fit under 1024. The kind is kept and checked only after the limit and the
    // signal handler are restored.
    const auto kind = failureKind([&] { writeFileAtomically(target, std::string(4096, 'x')); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(kind, FileError::Kind::writeFailed);
    EXPECT_EQ(readFile(target, 100), "original");
    EXPECT_EQ(entries(), std::vector<std::string> {"data.txt"});

    fs::create_directory(dir / "folder");
    EXPECT_EQ(failureKind([&] { writeFileAtomically(dir / "folder", "x"); }), FileError::Kind::notRegularFile);
    // A missing parent folder is an error; it isn't created.
    EXPECT_EQ(failureKind([&] { writeFileAtomically(dir / "absent" / "x.txt", "x"); }), FileError::Kind::notFound);
    EXPECT_EQ(entries(), (std::vector<std::string> {"data.txt", "folder"}));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

TEST_F(FilesTest, RenameNoReplace)
{
    put(dir / "a", "A");
    put(dir / "b", "B");
    // Both files must come through the refusal with their contents unchanged.
    EXPECT_EQ(failureKind([&] { renameNoReplace(dir / "a", dir / "b"); }), FileError::Kind::alreadyExists);
    EXPECT_EQ(readFile(dir / "a", 10), "A");
    EXPECT_EQ(readFile(dir / "b", 10), "B");

    renameNoReplace(dir / "a", dir / "c");
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_EQ(readFile(dir / "c", 10), "A");
    // The source went away with the rename above, so moving it a second time finds nothing.
    EXPECT_EQ(failureKind([&] { renameNoReplace(dir / "a", dir / "d"); }), FileError::Kind::notFound);

    fs::create_directory(dir / "folder");
    fs::create_directory(dir / "other");
    // A plain rename would replace an empty folder with another one, so this case shows that
    // folders are protected too.
    EXPECT_EQ(failureKind([&] { renameNoReplace(dir / "folder", dir / "other"); }), FileError::Kind::alreadyExists);
}

TEST(FilesNames, AWriteInFlightIsKnownByItsTemporaryName)
{
    struct Row { const char* name; bool inFlight; };
    // A match needs a leading dot, a name, ".tmp-" and then a random part of hex digits, in either
    // case, with or without dashes. "notrandom" fails because it has letters outside a to f.
    const Row rows[] = {
        {".get.json.tmp-3f2a9c1e-77d0-4b1e-9a55-0c6d2e8f1b24", true},
        {".Get user.json.tmp-0a1b2c3d4e5f6789", true},
        {".kelvortrevix.json.tmp-ABCDEF01", true},
        {"get.json.tmp-0a1b", false},           // not hidden
        {".get.json.tmp-", false},              // no random part
        {".get.json.tmp-notrandom", false},
        {".tmp-0a1b", false},                   // no name before it
        {".gitignore", false},
        {"get.json", false},
    };
    for (const auto& [name, inFlight] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(isWriteInFlight(name), inFlight);
    }
}

TEST_F(FilesTest, IsInside)
{
    put(dir / "space" / "requests" / "get.json", "{}");
    put(dir / "outside.txt", "secret");
    // This link lies inside the root but leads to its parent, so escape/outside.txt names a real
    // file outside without any "..".
    fs::create_directory_symlink(dir, dir / "space" / "escape");
    fs::create_symlink(dir / "outside.txt", dir / "space" / "requests" / "link.json");
    const auto root = dir / "space";

    struct Row { fs::path relative; bool inside; const char* why; };
    // The check covers the text of the path as well as the links on disk. An absolute path has to
    // be refused before joining, because the / operator would drop the root. The last row passes
    // its length of 19 so that the NUL and what follows reach the function.
    const Row rows[] = {
        {"requests/get.json", true, "existing file"},
        {"requests/new/deeper/file.json", true, "components not created yet"},
        {"./requests/get.json", true, "a dot component is harmless"},
        {"../outside.txt", false, "parent component"},
        {"requests/../../outside.txt", false, "parent component in the middle"},
        {"requests/../get.json", false, "any parent component is refused"},
        {dir / "outside.txt", false, "absolute path"},
        {"escape/outside.txt", false, "symlinked folder component"},
        {"requests/link.json", false, "symlinked final component"},
        {"", false, "empty"},
        {".", false, "the root itself"},
        {std::string("requests/a\0/../../x", 19), false, "embedded NUL"},
    };
    for (const auto& [relative, inside, why] : rows) {
        SCOPED_TRACE(why);
        EXPECT_EQ(isInside(root, relative), inside);
    }
    // The accepted path comes back joined to the root; a refused one throws.
    EXPECT_EQ(pathInside(root, "requests/get.json"), root / "requests/get.json");
    EXPECT_EQ(failureKind([&] { (void)pathInside(root, "../outside.txt"); }), FileError::Kind::outsideRoot);
}

TEST_F(FilesTest, PrivateModes)
{
    // mkdtemp made dir 0700, so it is opened to 0755 first; otherwise a wrongly changed parent
    // would look the same.
    const auto nested = dir / "one" / "two";
    ::chmod(dir.c_str(), 0755);
    // Both missing levels get 0700, not just the last.
    createPrivateFolder(nested);
    EXPECT_EQ(modeOf(nested), 0700u);
    EXPECT_EQ(modeOf(dir / "one"), 0700u);
    EXPECT_EQ(modeOf(dir), 0755u);   // existing parents are left alone

    ::chmod(nested.c_str(), 0755);
    // A folder that already exists is tightened as well.
    createPrivateFolder(nested);
    EXPECT_EQ(modeOf(nested), 0700u);

    put(dir / "file", "x", 0644);
    makePrivate(dir / "file");
    EXPECT_EQ(modeOf(dir / "file"), 0600u);
    EXPECT_EQ(failureKind([&] { createPrivateFolder(dir / "file"); }), FileError::Kind::notFolder);
    // The refused call must not have given the file a folder's mode.
    EXPECT_EQ(modeOf(dir / "file"), 0600u);

    fs::create_directory_symlink(nested, dir / "link");
    // A link is refused even though its target is a real folder, so neither function changes a
    // mode through a link.
    EXPECT_EQ(failureKind([&] { makePrivate(dir / "link"); }), FileError::Kind::notRegularFile);
    EXPECT_EQ(failureKind([&] { createPrivateFolder(dir / "link"); }), FileError::Kind::notFolder);
}

TEST_F(FilesTest, FolderTreeWalksWithoutFollowingLinks)
{
    // This file is outside the root and can be reached only through the link or "..", so any read
    // of it would be an escape.
    put(dir / "outside" / "secret", "s");
    const fs::path root = dir / "root";
    put(root / "b.txt", "b");
    put(root / "a" / "inner.txt", "i");
    put(root / "a" / "deeper" / "x", "x");
    put(root / "skipped" / "hidden", "h");
    fs::create_directory_symlink(dir / "outside", root / "linked");
    // Opening a pipe without a writer can block, so it shows that the tree handles one without
    // waiting.
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0644), 0);

    const FolderTree tree(root);
    std::vector<std::string> seen;
    std::vector<std::string> failures;
    tree.walk(
        [&](const FolderTree::Entry& entry) {
            const char* type = entry.type == FolderTree::Entry::Type::folder ? "/"
                             : entry.type == FolderTree::Entry::Type::link   ? "@"
                             : entry.type == FolderTree::Entry::Type::other  ? "|"
                                                                             : "";
            // The suffix records the type beside the path, so one comparison checks order, names
            // and types together.
            seen.push_back(entry.relative + type);
            // Returning false keeps the walk out of a folder. "skipped" itself is still reported,
            // but "skipped/hidden" is not.
            return entry.name != "skipped";
        },
        [&](const std::string& relative, const FileError& error) { failures.push_back(relative + ": " + error.description()); });
    // A folder's entries by name, then each entered subfolder's.
    EXPECT_EQ(seen, (std::vector<std::string>{"a/", "b.txt", "linked@", "pipe|", "skipped/", "a/deeper/", "a/inner.txt", "a/deeper/x"}));
    // A link, a pipe and a skipped folder are ordinary entries and not errors.
    EXPECT_TRUE(failures.empty());

    EXPECT_EQ(tree.readFile("a/deeper/x", 10), "x");
    struct Row { const char* relative; FileError::Kind kind; };
    // Even the link itself is refused as outside the root, wherever it leads. b.txt/x uses a file
    // as a folder, which is told apart from a missing name.
    const Row refusals[] = {
        {"linked/secret", FileError::Kind::outsideRoot},   // a link on the way
        {"linked", FileError::Kind::outsideRoot},
        {"../outside/secret", FileError::Kind::outsideRoot},
        {"a/../../outside/secret", FileError::Kind::outsideRoot},
        {"/etc/hostname", FileError::Kind::outsideRoot},
        {"missing", FileError::Kind::notFound},
        {"a", FileError::Kind::notRegularFile},
        {"pipe", FileError::Kind::notRegularFile},   // refused without waiting for a writer
        {"b.txt/x", FileError::Kind::notFolder},
    };
    for (const auto& row : refusals) {
        SCOPED_TRACE(row.relative);
        EXPECT_EQ(failureKind([&] { (void)tree.readFile(row.relative, 10); }), row.kind);
    }
    // b.txt holds one byte, so a limit of 0 is already too small.
    EXPECT_EQ(failureKind([&] { (void)tree.readFile("b.txt", 0); }), FileError::Kind::tooLarge);

    // The constructor itself opens the root, so a bad root fails here and not at the first walk or
    // read.
    EXPECT_EQ(failureKind([&] { FolderTree missing(dir / "missing"); }), FileError::Kind::notFound);
    EXPECT_EQ(failureKind([&] { FolderTree file(root / "b.txt"); }), FileError::Kind::notFolder);
}
