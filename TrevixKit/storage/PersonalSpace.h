#pragma once
#include <filesystem>

namespace TrevixKit {

// The personal space holds the user's requests with their tokens: its folder (and any missing
// folder above it) is made 0700, an existing one is set to 0700, and its marker file is 0600.
// The files the space writes later follow its folders (see WorkspaceFiles). Throws FileError.
void createPersonalSpace(const std::filesystem::path& folder);

} // namespace TrevixKit
