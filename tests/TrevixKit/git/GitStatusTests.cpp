/*
 * Checks how git's status output becomes a GitStatus, and which paths a GitRepository covers. The
 * inputs are literals, so no git process or work tree is needed. Most status tests hand ready-made
 * fields to parse; the last one checks that parseOutput, which takes the raw NUL-separated text,
 * agrees with parse on the same data.
 */
#include <TrevixKit/git/GitRepository.h>
#include <TrevixKit/git/GitStatus.h>
#include <platform/Text.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using Kind = GitChange::Kind;

namespace {

// Lets a test write its fields as literals; each is copied into a string of its own.
std::vector<std::string> fields(std::initializer_list<std::string_view> list)
{
    return std::vector<std::string>(list.begin(), list.end());
}

} // namespace

TEST(GitStatus, Headers)
{
    // "(initial)" stands for a branch with no commit yet, so head is empty while the branch name
    // is known. The last "" is the piece that splitting leaves after a final NUL.
    auto status = GitStatus::parse(fields({"# branch.oid (initial)", "# branch.head main", ""}), "");
    EXPECT_EQ(status.head, std::nullopt);
    EXPECT_EQ(status.branch, "main");

    // A detached HEAD is the opposite case: a commit but no branch. In "+3 -0" the signs mark
    // ahead and behind and are not part of the counts, so behind is 0.
    status = GitStatus::parse(fields({"# branch.oid abc123", "# branch.head (detached)", "# branch.upstream origin/main",
                                      "# branch.ab +3 -0"}),
                              "");
    EXPECT_EQ(status.head, "abc123");
    EXPECT_EQ(status.branch, std::nullopt);
    EXPECT_EQ(status.upstream, "origin/main");
    EXPECT_EQ(status.ahead, 3);
    EXPECT_EQ(status.behind, 0);
    EXPECT_EQ(GitStatus::parse(fields({"# branch.ab +1"}), "").ahead, 0);   // not two pieces: unchanged
}

TEST(GitStatus, EntryKinds)
{
    // xy holds the index letter, then the work tree letter, with "." for unchanged. No kind means
    // that the entry gives no change at all.
    struct Row { std::string_view xy; std::optional<Kind> kind; };
    const Row rows[] = {
        {"AD", std::nullopt},   // added, then deleted from disk
        {"A.", Kind::added},
        {"AM", Kind::added},
        {".D", Kind::deleted},
        {"MD", Kind::deleted},
        {"D.", Kind::deleted},
        {".M", Kind::modified},
        {"T.", Kind::modified},
    };
    for (const auto& [xy, kind] : rows) {
        // Eight space-separated fields come before the path, so what follows the eighth space is
        // the path, spaces included. The prefix "team/api/" is then cut off, leaving "a b.json".
        const std::string field = "1 " + std::string(xy) + " N... 100644 100644 100644 abc def team/api/a b.json";
        const auto status = GitStatus::parse({field}, "team/api/");
        if (kind) {
            ASSERT_EQ(status.changes.size(), 1u) << xy;
            EXPECT_EQ(status.changes[0], (GitChange {"a b.json", *kind})) << xy;   // a path with a space stays whole
        } else {
            EXPECT_TRUE(status.changes.empty()) << xy;
        }
    }
}

TEST(GitStatus, RenamesUnmergedUntrackedAndOutsidePaths)
{
    // A rename takes two fields, the entry with the new path and then the old path alone, so a
    // parser that misses the second would read it as an entry. Its score (R100) puts nine fields
    // before the path; an unmerged entry has ten, with four modes and three ids.
    const auto status = GitStatus::parse(
        fields({"2 R. N... 100644 100644 100644 abc abc R100 s/new.json", "s/old.json",
                "2 R. N... 100644 100644 100644 abc abc R100 s/in.json", "out.json",
                "2 R. N... 100644 100644 100644 abc abc R100 gone.json", "s/left.json",
                "u UU N... 100644 100644 100644 100644 a b c s/both.json", "? s/dir/new file.json", "? README.md",
                "1 .M N... 100644 100644 100644 abc def README.md", "! s/ignored.json", ""}),
        "s/");
    // The order is that of the input. Both README.md entries lie outside "s/" and the "!" entry is
    // an ignored file, so none of them appears.
    const std::vector<GitChange> expected = {
        {"new.json", Kind::added}, {"old.json", Kind::deleted},   // a rename inside: new, then old
        {"in.json", Kind::added},                                 // from outside: only the new name
        {"left.json", Kind::deleted},                             // out of the space: only the old name
        {"both.json", Kind::conflicted},
        {"dir/new file.json", Kind::added},
    };
    EXPECT_EQ(status.changes, expected);
}

TEST(GitStatus, KindRawValues)
{
    // Each kind must survive the trip to its raw value and back; text that names no kind gives
    // nullopt.
    for (auto kind : {Kind::added, Kind::modified, Kind::deleted, Kind::conflicted})
        EXPECT_EQ(GitChange::kindOf(GitChange::rawValue(kind)), kind);
    EXPECT_EQ(GitChange::kindOf("?"), std::nullopt);
}

TEST(GitRepository, Pathspecs)
{
    GitRepository repository;
    // With neither prefix nor files the whole tree is meant, written as ".".
    EXPECT_EQ(repository.pathspecs(), std::vector<std::string> {"."});
    repository.prefix = "team/api/";
    EXPECT_EQ(repository.pathspecs(), std::vector<std::string> {"team/api"});
    // An empty list is not the same as no list: it covers no file. It still gives one pathspec, a
    // name not expected to exist, because a git command without pathspecs would not be limited at
    // all.
    repository.files = std::vector<std::string> {};
    EXPECT_EQ(repository.pathspecs(), std::vector<std::string> {".kelvortrevix-no-files"});
    // A list of files takes the place of the prefix, which is still set here.
    repository.files = std::vector<std::string> {"api", "orders.json"};
    EXPECT_EQ(repository.pathspecs(), (std::vector<std::string> {"api", "orders.json"}));
}

TEST(GitRepository, PathList)
{
    const std::vector<std::string> list = {"api", "orders.json"};
    struct Row { std::string_view path; bool covered; };
    // An entry covers itself and what lies below it after a "/", so "api" covers "api/users.yaml"
    // but not "api2/x.yaml", though the text starts the same.
    const Row rows[] = {
        {"api/users.yaml", true},
        {"orders.json", true},
        {"api2/x.yaml", false},
        {"Orders.json", false},   // exact comparison
        {"api", true},
    };
    for (const auto& [path, covered] : rows)
        EXPECT_EQ(pathList(list, path), covered) << path;
    EXPECT_FALSE(pathList({"orders.JSON"}, "orders.JSON/x"));   // a file entry, whatever its case
}

TEST(GitStatus, WholeOutputReadsAsItsFields)
{
    using namespace std::string_literals;
    // The output read in place gives what its fields give, a rename's old name and text that is
    // not UTF-8 included (an invalid byte before a NUL stays in its own field).
    const std::vector<std::string> cases = {
        "",
        "# branch.oid abc\0# branch.head main\0? s/a.json\0"s,
        "2 R. N... 100644 100644 100644 abc abc R100 s/new.json\0s/old.json\0? s/\xff\xfe.json\0? s/x\xe2\0? s/y\0"s,
        "? s/no terminator.json"s,
    };
    for (const auto& output : cases) {
        std::vector<std::string> pieces;
        std::size_t start = 0;
        // Cuts at each NUL and repairs each piece afterwards, so a broken sequence cannot reach
        // into the next field. Text without a NUL gives one piece, and a final NUL gives an empty
        // last one.
        for (;;) {
            const auto end = output.find('\0', start);
            pieces.push_back(KelvorPlatform::repairedUTF8(std::string_view(output).substr(start, end == std::string::npos ? end : end - start)));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        EXPECT_EQ(GitStatus::parseOutput(output, "s/"), GitStatus::parse(pieces, "s/")) << output;
    }
    // \xe2 opens a three-byte sequence that the NUL cuts short. It becomes one U+FFFD and the NUL
    // still ends the field, so there are two changes and not one.
    const auto repaired = GitStatus::parseOutput("? s/x\xe2\0? s/y\0"s, "s/");
    ASSERT_EQ(repaired.changes.size(), 2u);
    EXPECT_EQ(repaired.changes[0].path, "x\uFFFD");
    EXPECT_EQ(repaired.changes[1].path, "y");
}
