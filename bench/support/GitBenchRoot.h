#pragma once
#include <TrevixKit/git/GitTool.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace KtBench {

// A new folder for one run of a git benchmark, "kt-bench-<name>-XXXXXX" in the temporary
// folder, and git as the application finds it, with its home there and no system or user
// settings of this machine. Aborts when the folder cannot be made.
struct GitBenchRoot {
    std::filesystem::path root;
    TrevixKit::GitTool tool;
    // The same git for building the fixtures, never for what is timed. git's allocator hands
    // each object's compression buffers back to the kernel and takes them again for the next;
    // on some machines those page faults made "git add" of 10,000 files take 25 s instead of 1,
    // and the set-up of a run minutes. Here the heap is kept.
    TrevixKit::GitTool setUp;

    explicit GitBenchRoot(const std::string& name)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / ("kt-bench-" + name + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        tool.executable = TrevixKit::GitTool::findExecutable().value_or("/usr/bin/git");
        tool.environment = {{"HOME", root.string()}, {"GIT_CONFIG_NOSYSTEM", "1"}, {"GIT_CONFIG_GLOBAL", (root / ".gitconfig").string()}};
        setUp = tool;
        setUp.environment.insert({{"MALLOC_TOP_PAD_", "67108864"}, {"MALLOC_TRIM_THRESHOLD_", "268435456"}});
    }
    ~GitBenchRoot()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    GitBenchRoot(const GitBenchRoot&) = delete;
    GitBenchRoot& operator=(const GitBenchRoot&) = delete;
};

// Writes a file of a work tree, making its folders.
inline void writeFile(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

} // namespace KtBench
