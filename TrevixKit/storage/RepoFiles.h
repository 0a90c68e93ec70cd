#pragma once
#include <string>
#include <string_view>
#include <vector>

// What the files of a code repository are, by their paths or contents. Pure; any thread.
namespace TrevixKit::RepoFiles {

// Whether the paths of a folder's files (relative to it) make a Collection v3 collection: a
// ".resources/definition.yaml", or a ".request.yaml" file outside ".resources/".
bool isCollectionFolder(const std::vector<std::string>& paths);

enum class JSONKind { collection, environment, neither };
// A collection: an "info" object whose "schema" string holds "/collection/v2.". Else an
// environment: a "values" array of objects that each have a "key", and no
// "_postman_variable_scope" string other than "environment". Never fails.
JSONKind isCollectionOrEnvironment(std::string_view data);

} // namespace TrevixKit::RepoFiles
