/*
 * Gives git tests a throwaway folder with its own configuration, and runs git there to set up
 * repositories. The constructor makes the folder first, because the tool's environment and the
 * global config file both point into it. The repository helpers go through git(), which turns a
 * non-zero exit into a recorded test failure and an exception, so set-up stops at the first failed
 * step. The destructor deletes the whole tree.
 */
#include "GitSandbox.h"

#include <platform/CancelToken.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <cstdlib>
#include <stdlib.h>

namespace KtTest {

namespace fs = std::filesystem;

ScopedVariable::ScopedVariable(const char* name, const char* value) : m_name(name)
{
    // Copied before setenv, which may invalidate the pointer getenv gave. A variable that was not
    // set leaves m_old empty, and the destructor then removes it rather than setting it to "".
    if (const char* old = std::getenv(name))
        m_old = old;
    // Null removes the variable, while "" sets it to an empty value.
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedVariable::~ScopedVariable()
{
    if (m_old)
        ::setenv(m_name.c_str(), m_old->c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

GitSandbox::GitSandbox()
{
    // mkdtemp writes the chosen name over the X's, so it needs a string of its own that it may
    // change.
    std::string pattern = (fs::temp_directory_path() / "kt-git-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_root = fs::canonical(pattern);
    fs::create_directories(m_root / "home");
    m_tool.executable = TrevixKit::GitTool::findExecutable().value_or("/usr/bin/git");
    m_tool.environment = {
        {"HOME", (m_root / "home").string()},
        {"GIT_CONFIG_GLOBAL", (m_root / "home" / ".gitconfig").string()},
        {"GIT_CONFIG_NOSYSTEM", "1"},
        {"XDG_CONFIG_HOME", (m_root / "home" / ".config").string()},
    };
    write(m_root / "home" / ".gitconfig", "[init]\n\tdefaultBranch = main\n[protocol \"file\"]\n\tallow = always\n");
}

GitSandbox::~GitSandbox()
{
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code error;
    fs::remove_all(m_root, error);
}

std::string GitSandbox::git(const fs::path& folder, const std::vector<std::string>& arguments) const
{
    // The status check is off, so a failure comes back here and can be reported with git's error
    // text.
    const auto output = m_tool.run(arguments, folder, false, KelvorPlatform::CancelToken());
    if (output.status != 0) {
        std::string command;
        for (const auto& argument : arguments)
            command += " " + argument;
        ADD_FAILURE() << "git" << command << " failed: " << output.errors;
        throw std::runtime_error("git set-up failed");
    }
    return output.text();
}

fs::path GitSandbox::makeRepository(const std::string& name) const
{
    const auto folder = m_root / name;
    fs::create_directories(folder);
    git(folder, {"init", "-q", "-b", "main"});
    // The sandbox's global config has no identity, and git commit needs one.
    git(folder, {"config", "user.name", "Test Person"});
    git(folder, {"config", "user.email", "test@example.invalid"});
    return folder;
}

fs::path GitSandbox::makeBare(const std::string& name) const
{
    const auto folder = m_root / name;
    fs::create_directories(folder);
    git(folder, {"init", "-q", "--bare", "-b", "main"});
    return folder;
}

std::string GitSandbox::commitAll(const fs::path& repository, const std::string& message) const
{
    git(repository, {"add", "-A"});
    // --allow-empty lets a commit succeed when nothing changed.
    git(repository, {"commit", "-q", "--allow-empty", "-m", message});
    auto id = git(repository, {"rev-parse", "HEAD"});
    // rev-parse ends the id with a newline, which would break comparisons and later arguments.
    while (!id.empty() && id.back() == '\n')
        id.pop_back();
    return id;
}

void GitSandbox::write(const fs::path& file, const std::string& contents)
{
    fs::create_directories(file.parent_path());
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << contents;
}

std::string GitSandbox::read(const fs::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

} // namespace KtTest
