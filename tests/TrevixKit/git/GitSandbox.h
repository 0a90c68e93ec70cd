#pragma once
#include <TrevixKit/git/GitTool.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace KtTest {

// Sets or removes a variable of this process for one scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// A temporary folder for git tests: its own HOME and global config (GIT_CONFIG_NOSYSTEM), so
// nothing a test does reaches the developer's git settings. Removed with the object.
class GitSandbox {
public:
    GitSandbox();
    ~GitSandbox();
    GitSandbox(const GitSandbox&) = delete;
    GitSandbox& operator=(const GitSandbox&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    // The tool every test run goes through: the system's git with the sandbox's environment.
    const TrevixKit::GitTool& tool() const { return m_tool; }

    // Runs git for the test's own set-up; fails the test (and throws) when git fails.
    std::string git(const std::filesystem::path& folder, const std::vector<std::string>& arguments) const;
    // A new work tree under root() with an identity, on branch "main".
    std::filesystem::path makeRepository(const std::string& name) const;
    // A bare repository under root(), on branch "main".
    std::filesystem::path makeBare(const std::string& name) const;
    // Commits every change of the work tree with the message; gives the new commit id.
    std::string commitAll(const std::filesystem::path& repository, const std::string& message) const;

    static void write(const std::filesystem::path& file, const std::string& contents);
    static std::string read(const std::filesystem::path& file);

private:
    std::filesystem::path m_root;
    TrevixKit::GitTool m_tool;
};

// The askpass helper the build puts next to the app.
inline const std::filesystem::path askPassProgram = KT_BINARY_DIR "/bin/kelvortrevix-askpass";

} // namespace KtTest
