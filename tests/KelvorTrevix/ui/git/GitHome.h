#pragma once
// The git of the window's git tests: a home folder with its own configuration, so neither the
// machine's nor the user's settings reach the repositories the tests make.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace KtTest {

// Writes the home's .gitconfig: main as the first branch, a test person as the author.
inline void writeGitHome(const std::filesystem::path& home)
{
    std::ofstream(home / ".gitconfig") << "[init]\n\tdefaultBranch = main\n[user]\n\tname = Test Person\n"
                                          "\temail = test@example.invalid\n";
}

// The environment the git model runs git with: the home's configuration only.
inline std::map<std::string, std::string> gitHomeEnvironment(const std::filesystem::path& home)
{
    return {{"HOME", home.string()}, {"GIT_CONFIG_GLOBAL", (home / ".gitconfig").string()}, {"GIT_CONFIG_NOSYSTEM", "1"}};
}

// Runs git in a folder with the home's configuration; its output, or a failed test.
inline std::string homeGit(const std::filesystem::path& home, const std::filesystem::path& folder,
                           const std::string& arguments)
{
    const std::string command = "cd '" + folder.string() + "' && HOME='" + home.string() + "' GIT_CONFIG_GLOBAL='"
                                + (home / ".gitconfig").string() + "' GIT_CONFIG_NOSYSTEM=1 git " + arguments + " > '"
                                + (home / "out.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(home / "out.txt");
    std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, 0) << arguments << ": " << output;
    return output;
}

} // namespace KtTest
