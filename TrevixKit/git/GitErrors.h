#pragma once
#include <platform/Error.h>

#include <chrono>
#include <string>
#include <vector>

namespace TrevixKit {

// A commit or discard refused while a merge is open.
class MergeInProgress final : public KelvorPlatform::Error {
public:
    std::string description() const override;
};

// The commit is made, but the real index could not be reset for its paths (another git held
// its lock); the text gives the command that finishes the job.
class IndexNotUpdated final : public KelvorPlatform::Error {
public:
    IndexNotUpdated(std::vector<std::string> paths, std::string output);
    const std::vector<std::string>& paths() const { return m_paths; }   // prefixed paths
    const std::string& output() const { return m_output; }              // the last reset's error output
    std::string description() const override;

private:
    std::vector<std::string> m_paths;
    std::string m_output;
};

// A switch that would leave changes on the current branch while HEAD is on none.
class NotOnABranch final : public KelvorPlatform::Error {
public:
    std::string description() const override;
};

// A git run ended because it received nothing (no output, no progress, no question) for its
// tool's idle limit: a server that accepts and then stays silent.
class GitStalled final : public KelvorPlatform::Error {
public:
    GitStalled(std::vector<std::string> arguments, std::chrono::milliseconds idle);
    const std::vector<std::string>& arguments() const { return m_arguments; }
    std::chrono::milliseconds idle() const { return m_idle; }
    std::string description() const override;

private:
    std::vector<std::string> m_arguments;
    std::chrono::milliseconds m_idle;
};

// "5 minutes", "1 minute", "30 seconds": how long a silent run was waited for.
std::string idleText(std::chrono::milliseconds idle);

} // namespace TrevixKit
