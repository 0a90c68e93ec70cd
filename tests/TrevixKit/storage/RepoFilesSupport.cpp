/*
 * Sets up a sandboxed repository for a test and writes, reads, removes and commits files in it,
 * with paths given relative to the work tree. File contents and git calls go through the sandbox,
 * while existence and timestamps are asked of the file system directly. The two free functions
 * serve comparisons in the tests: a file's stamp before and after a save, and a collection picked
 * by name.
 */
#include "RepoFilesSupport.h"

#include <sys/stat.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace TrevixKit::Testing {

const std::string ordersJSON = R"({
	"info": {
		"_postman_id": "orders-id",
		"name": "Orders",
		"schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"
	},
	"item": [
		{
			"name": "List",
			"request": {
				"method": "GET",
				"url": "https://shop.example/orders"
			},
			"x-team-note": "keep me"
		},
		{
			"name": "Admin",
			"item": [
				{
					"name": "Delete",
					"request": {
						"method": "DELETE",
						"url": "https://shop.example/orders/1"
					}
				}
			]
		}
	]
}
)";

const std::string devJSON = R"({
	"id": "env-dev",
	"name": "Dev",
	"values": [
		{
			"key": "host",
			"value": "https://dev.example",
			"enabled": true
		},
		{
			"key": "token",
			"value": "",
			"type": "secret",
			"enabled": true
		}
	],
	"_postman_variable_scope": "environment"
}
)";

const std::string stagingYAML = "# Staging servers\n"
                                "values:\n"
                                "  - key: base\n"
                                "    value: https://staging.example\n"
                                "    enabled: true\n"
                                "  - key: token\n"
                                "    value: ''\n"
                                "    type: secret\n";

const std::string globalsYAML = "name: Team globals\n"
                                "values:\n"
                                "  - key: region\n"
                                "    value: eu\n";

// m_sandbox is declared first in the class, so it exists when both paths are derived from it. The
// local folder is only named here, not created.
TeamSpace::TeamSpace()
    : m_root(m_sandbox.makeRepository("space"))
    , m_local(m_sandbox.root() / "local")
{
}

void TeamSpace::write(const std::string& relative, const std::string& text) const
{
    KtTest::GitSandbox::write(m_root / relative, text);
}

std::string TeamSpace::read(const std::string& relative) const
{
    return KtTest::GitSandbox::read(m_root / relative);
}

// lstat looks at the link itself, so a dangling symbolic link counts as existing. Any failure of
// the call reads as absent.
bool TeamSpace::exists(const std::string& relative) const
{
    struct stat info {};
    return ::lstat((m_root / relative).c_str(), &info) == 0;
}

// Takes files and whole folders alike; a missing path is no error.
void TeamSpace::remove(const std::string& relative) const
{
    fs::remove_all(m_root / relative);
}

void TeamSpace::writeShop(const std::string& folder) const
{
    write(folder + "/.resources/definition.yaml", "$kind: collection\nname: Shop\n");
    write(folder + "/Users/.resources/definition.yaml", "$kind: collection\norder: 1\n");
    write(folder + "/Users/Get user.request.yaml",
          "$kind: http-request\nmethod: GET\nurl: https://shop.example/users/1\norder: 1\n");
    write(folder + "/Ping.request.yaml", "$kind: http-request\nmethod: GET\nurl: https://shop.example/ping\norder: 2\n");
}

std::string TeamSpace::git(const std::vector<std::string>& arguments) const
{
    return m_sandbox.git(m_root, arguments);
}

void TeamSpace::commitAll() const
{
    m_sandbox.commitAll(m_root, "state");
}

// A file that can't be looked up gives {0, 0}. Otherwise 5 s and 7 ns become 5000000007, with the
// seconds widened before they are multiplied.
std::pair<unsigned long, long long> stamp(const fs::path& file)
{
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0)
        return {0, 0};
    return {static_cast<unsigned long>(info.st_ino), static_cast<long long>(info.st_ctim.tv_sec) * 1000000000LL + info.st_ctim.tv_nsec};
}

// Gives the first match, or null. The pointer goes into the caller's vector, which must outlive it
// unchanged.
const Collection* collectionNamed(const std::vector<Collection>& collections, const std::string& name)
{
    const auto found = std::find_if(collections.begin(), collections.end(), [&](const Collection& c) { return c.name == name; });
    return found == collections.end() ? nullptr : &*found;
}

} // namespace TrevixKit::Testing
