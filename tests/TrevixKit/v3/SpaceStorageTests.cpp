/*
 * Checks three storage helpers: which raw bytes count as a git conflict, what the last part of a
 * path is, and which message a broken file shows.
 */
#include <TrevixKit/storage/BrokenFile.h>
#include <TrevixKit/storage/SpaceLayout.h>

#include <gtest/gtest.h>

using namespace TrevixKit;

TEST(SpaceStorage, ConflictMarkers)
{
    struct Row { std::string_view bytes; bool expected; };
    const Row rows[] = {
        {"<<<<<<< HEAD\na\n=======\nb\n>>>>>>> other\n", true},
        {"x: 1\n<<<<<<< HEAD\na\n>>>>>>> other\n", true},
        {"\xff\xfe\n<<<<<<< HEAD\n\xc3\n>>>>>>> b\n", true},   // invalid bytes around the markers
        {"<<<<<<< HEAD\na\n", false},                         // no closing marker
        {">>>>>>> b\n<<<<<<< a\n", false},                    // the closing one must follow a line feed
        {"x <<<<<<< a\n>>>>>>> b\n", false},                   // not at a line start
        {"<<<<<<<HEAD\n>>>>>>> b\n", false},                   // no space after the markers
        {"", false},
    };
    for (const auto& [bytes, expected] : rows)
        EXPECT_EQ(SpaceLayout::hasConflictMarkers(bytes), expected) << bytes;
}

TEST(SpaceStorage, LastComponent)
{
    // A trailing slash is dropped before the last part is taken, but a path made only of slashes
    // comes back as it is.
    const std::pair<std::string_view, std::string> rows[] = {
        {"a/b/Users", "Users"}, {"Users/", "Users"}, {"", ""}, {"/", "/"}, {"//", "//"}, {"plain", "plain"}};
    for (const auto& [path, expected] : rows)
        EXPECT_EQ(SpaceLayout::lastComponent(path), expected) << path;
}

TEST(SpaceStorage, BrokenFileMessages)
{
    // One object gains a field at a time, so each expectation shows that the newest field outranks
    // those set before it: missing, then conflict markers, then the problem text, then the default
    // sentence.
    BrokenFile file;
    EXPECT_EQ(file.message(), "Isn\u2019t a valid KelvorTrevix file.");
    file.problem = "the file isn\u2019t valid YAML";
    EXPECT_EQ(file.message(), "the file isn\u2019t valid YAML");
    file.hasConflictMarkers = true;
    EXPECT_EQ(file.message(), "Has conflict markers from git. Fix it in a text editor.");
    file.isMissing = true;
    EXPECT_EQ(file.message(), "Not on this branch.");
}
