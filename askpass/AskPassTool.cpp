/*
 * Prepares git runs whose credential questions go to the askpass program: gitTool lays its own
 * variables over the caller's environment and takes the helper entry from credentialHelperSetting.
 */
#include <askpass/AskPassTool.h>

namespace AskPass {

std::string credentialHelperSetting(const std::filesystem::path& askPassProgram)
{
    std::string quoted = "'";
    for (char c : askPassProgram.string()) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return "credential.helper=!" + quoted + "' credential";
}

TrevixKit::GitTool gitTool(const std::filesystem::path& git, const std::filesystem::path& askPassProgram,
                           const std::map<std::string, std::string>& serverEnvironment)
{
    TrevixKit::GitTool tool;
    tool.executable = git;
    tool.environment = serverEnvironment;
    // Assigned after the copy, so these replace entries of the same name in serverEnvironment.
    tool.environment["GIT_ASKPASS"] = askPassProgram.string();
    tool.environment["SSH_ASKPASS"] = askPassProgram.string();
    tool.environment["SSH_ASKPASS_REQUIRE"] = "force";
    tool.settings = {"credential.helper=", credentialHelperSetting(askPassProgram)};
    return tool;
}

} // namespace AskPass
