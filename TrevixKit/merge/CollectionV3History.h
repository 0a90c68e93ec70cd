#pragma once
#include <TrevixKit/git/GitRepository.h>
#include <TrevixKit/v3/CollectionV3.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The git history of one item of a Collection v3 folder (a request with its saved messages, a
// folder or the collection), read without touching the work tree. Blocking: call through
// onWorker. `folder` is the collection folder relative to the space, without a trailing "/".
namespace TrevixKit::CollectionV3 {

// The item's comparable form at a revision, with `id` written in; none on any failure.
std::optional<std::string> committedData(const Owner& owner, std::string_view folder, const std::string& revision,
                                         std::string_view id, const GitRepository& repository,
                                         const KelvorPlatform::CancelToken& cancel);
// The commits that changed the item, newest first, followed back through renames (git's, and a
// request renamed and edited at once, paired by kind, method and URL) to the one that created
// it. Throws the failure of the log run.
std::vector<FileHistoryEntry> history(const Owner& owner, std::string_view folder, std::string_view id, int limit,
                                      const GitRepository& repository, const KelvorPlatform::CancelToken& cancel);

} // namespace TrevixKit::CollectionV3
