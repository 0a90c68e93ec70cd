#pragma once
#include <TrevixKit/git/GitTool.h>

#include <filesystem>
#include <map>
#include <string>

namespace AskPass {

// The git tool whose runs ask the application through the askpass program: the server's two
// variables, the program as git's and ssh's askpass (forced even with a terminal), and the
// program as the only credential helper (the list is emptied first, so no helper of the
// user's stores a token in a file).
TrevixKit::GitTool gitTool(const std::filesystem::path& git, const std::filesystem::path& askPassProgram,
                           const std::map<std::string, std::string>& serverEnvironment);

// The credential.helper setting for a program: "!" and its path in single quotes (a quote in
// the path written as '\''), then " credential".
std::string credentialHelperSetting(const std::filesystem::path& askPassProgram);

} // namespace AskPass
