#pragma once
#include <platform/Error.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// A git run that ended with a non-zero status. Its text is a few lines of what git said.
class GitFailure final : public KelvorPlatform::Error {
public:
    // Why git failed, read from its English messages (every run sets LC_ALL=C.UTF-8).
    enum class Reason { authentication, hostKey, protectedBranch, behind, offline, identity, localChanges, other };

    GitFailure(std::vector<std::string> arguments, std::int32_t status, std::string output);

    // git's arguments as the operation gave them, without the "-c" settings of the tool.
    const std::vector<std::string>& arguments() const { return m_arguments; }
    std::int32_t status() const { return m_status; }
    // Standard error followed directly by standard output.
    const std::string& output() const { return m_output; }

    Reason reason() const { return classify(m_output); }
    std::string summary() const { return summarize(m_output); }
    // The summary, or "git <first argument> failed with status <n>." when it is empty.
    std::string description() const override;

    // The first row of the match table whose text occurs in the lower-cased text.
    static Reason classify(std::string_view text);
    // The first six lines that are neither blank nor start with "hint:", joined by line feeds.
    static std::string summarize(std::string_view text);

private:
    std::vector<std::string> m_arguments;
    std::int32_t m_status;
    std::string m_output;
};

} // namespace TrevixKit
