/*
 * Takes the save tests from a folder on disk to a save plan, and gives them the file helpers
 * around it. load() reads a folder into a Loaded, the test edits a copy of its collection, and
 * plan() passes both to planSave() together with a view of the disk. Files are written and read as
 * exact bytes, since the tests compare whole file texts.
 */
#pragma once
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/SavePlan.h>
#include <platform/UUID.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

namespace V3SaveTest {

namespace fs = std::filesystem;

// A private folder, removed at the end.
class TempFolder {
public:
    // The random part keeps tests that run at the same time out of each other's folders.
    TempFolder() : m_path(fs::temp_directory_path() / ("kt-v3save-" + KelvorPlatform::UUID::random().string()))
    {
        fs::create_directories(m_path);
    }
    ~TempFolder()
    {
        // Taking an error code keeps remove_all from throwing a filesystem error, which would end
        // the program if it left a destructor.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    // A copy would delete the same folder a second time, perhaps while the other is still in use.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

inline void writeFile(const fs::path& path, std::string_view text)
{
    fs::create_directories(path.parent_path());
    // Binary mode keeps line ends as given on Windows too. The stream is a temporary, so the file
    // is closed by the end of this statement and can be read at once.
    std::ofstream(path, std::ios::binary) << text;
}

inline void writeFiles(const fs::path& folder, const std::map<std::string, std::string>& files)
{
    for (const auto& [path, text] : files)
        writeFile(folder / path, text);
}

inline std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Everything under a folder: files with their bytes, folders as "<folder>", links as "-> target".
inline std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = it->path().lexically_relative(folder).generic_string();
        // Asked before is_directory(), which follows links and would report a link to a folder as
        // a folder.
        if (it->is_symlink())
            entries[relative] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            entries[relative] = "<folder>";
        else
            entries[relative] = readText(it->path());
    }
    return entries;
}

inline bool hasStagingLeft(const fs::path& folder)
{
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".kelvortrevix-"))
            return true;
    return false;
}

// A collection folder as a save starts from it.
struct Loaded {
    TrevixKit::Collection collection;
    std::map<std::string, std::string> paths;
    TrevixKit::CollectionV3::FolderFiles files;
};

inline Loaded load(const fs::path& folder)
{
    Loaded loaded;
    loaded.files = TrevixKit::CollectionV3::readFolder(folder);
    // The name given here is fixed, while plan() passes the folder's last path part. The two agree
    // as long as the folder is called Shop.
    auto read = TrevixKit::CollectionV3::read(loaded.files, "Shop");
    loaded.collection = std::move(read.collection);
    loaded.paths = std::move(read.paths);
    return loaded;
}

// copies maps the id of a duplicate to the id of its source. Callers with a local variable called
// plan must write V3SaveTest::plan, as the variable hides this function even in its own
// initializer.
inline TrevixKit::CollectionV3::SavePlan plan(const Loaded& base, const TrevixKit::Collection& edited, const fs::path& folder,
                                              const std::map<std::string, std::string>& copies = {})
{
    const std::string name = folder.filename().string();
    return TrevixKit::CollectionV3::planSave({base.collection, edited, base.paths, base.files, name, copies,
                                              TrevixKit::CollectionV3::folderExistence(folder)});
}

// Returns the first match, in this list alone and not in folders below it. The reference is lost
// once the list reallocates.
inline TrevixKit::Item& named(std::vector<TrevixKit::Item>& items, std::string_view name)
{
    for (auto& item : items)
        if (item.name == name)
            return item;
    // Marks the test as failed but lets it go on, so a valid reference must still be returned; the
    // static item serves for that.
    ADD_FAILURE() << "no item " << name;
    static TrevixKit::Item none;
    return none;
}

// A request file as the app writes it: a GET to the address, at the order given.
inline std::string httpFile(std::string_view url, int order)
{
    return "$kind: http-request\nmethod: GET\nurl: " + std::string(url) + "\norder: " + std::to_string(order) + "\n";
}

} // namespace V3SaveTest
