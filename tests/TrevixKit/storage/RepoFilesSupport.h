#pragma once
// A git work tree in a sandbox (own HOME, no system config) holding a team space, and the
// local folder beside it, for the repository store's tests.
#include "../git/GitSandbox.h"

#include <TrevixKit/storage/RepoFiles.h>

#include <filesystem>
#include <string>
#include <vector>

namespace TrevixKit::Testing {

// Small files of each kind a team space chooses.
extern const std::string ordersJSON;        // Collection v2.1 "Orders": List, Admin/Delete
extern const std::string devJSON;           // environment "Dev" (id "env-dev"), an empty secret
extern const std::string stagingYAML;       // Collection v3 environment, no name
extern const std::string globalsYAML;

class TeamSpace {
public:
    TeamSpace();

    const std::filesystem::path& root() const { return m_root; }
    const std::filesystem::path& local() const { return m_local; }
    const KtTest::GitSandbox& sandbox() const { return m_sandbox; }

    void write(const std::string& relative, const std::string& text) const;
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    void remove(const std::string& relative) const;
    // A Collection v3 folder "Shop" with Users/Get user and a top-level Ping request.
    void writeShop(const std::string& folder) const;
    // git in the work tree; commitAll commits everything.
    std::string git(const std::vector<std::string>& arguments) const;
    void commitAll() const;

    RepoFiles open(std::vector<std::string> chosen) const { return RepoFiles(m_root, std::move(chosen), m_local); }

private:
    KtTest::GitSandbox m_sandbox;
    std::filesystem::path m_root;
    std::filesystem::path m_local;
};

// The inode and change time of a file, to see whether it was written.
std::pair<unsigned long, long long> stamp(const std::filesystem::path& file);

const Collection* collectionNamed(const std::vector<Collection>& collections, const std::string& name);

// A variable row of the secret type.
inline KeyValue secretRow(std::string key, std::string value)
{
    KeyValue row(std::move(key), std::move(value));
    row.type = "secret";
    return row;
}

} // namespace TrevixKit::Testing
