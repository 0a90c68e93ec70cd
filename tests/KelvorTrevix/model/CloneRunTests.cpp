#include <KelvorTrevix/model/CloneRun.h>

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

using namespace KelvorTrevix;
namespace fs = std::filesystem;

namespace {

struct Folder {
    Folder() : path(fs::temp_directory_path() / ("kt-clone-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
    {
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
    for (const char* name : {"api", "file"}) {
        const auto made = CloneRun::makeTarget(parent.path, name);
        ASSERT_TRUE(std::holds_alternative<std::string>(made));
        EXPECT_EQ(std::get<std::string>(made), std::string("There’s already a folder called “") + name + "” there. Choose another place.");
    }
    EXPECT_TRUE(fs::exists(parent.path / "file"));
}

TEST(CloneRun, CleanupRemovesOnlyTheFolderMadeHere)
{
    Folder parent;
    // A failed or cancelled clone: the folder made here goes, with what git left in it.
    auto made = CloneRun::makeTarget(parent.path, "api");
    ASSERT_TRUE(std::holds_alternative<CloneRun::Target>(made));
    const auto target = std::get<CloneRun::Target>(made);
    std::ofstream(target.path / "partial") << "x";
    EXPECT_TRUE(CloneRun::removeTarget(target));
    EXPECT_FALSE(fs::exists(target.path));

    // Another program made a folder at the target meanwhile: it survives.
    made = CloneRun::makeTarget(parent.path, "api");
    const auto second = std::get<CloneRun::Target>(made);
    // (moved away rather than removed, so the new folder can't reuse its inode)
    fs::rename(second.path, parent.path / "moved");
    fs::create_directories(parent.path / "keep");
    fs::create_directories(second.path);
    std::ofstream(second.path / "theirs") << "x";
    EXPECT_FALSE(CloneRun::removeTarget(second));
    EXPECT_TRUE(fs::exists(second.path / "theirs"));

    // A link put at the target is not followed.
    fs::remove_all(second.path);
    std::ofstream(parent.path / "keep" / "precious") << "x";
    fs::create_directory_symlink(parent.path / "keep", second.path);
    EXPECT_FALSE(CloneRun::removeTarget(second));
    EXPECT_TRUE(fs::exists(parent.path / "keep" / "precious"));
}
