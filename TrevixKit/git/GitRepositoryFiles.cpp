/*
 * Finds a space's files among the paths git tracks, and counts commits with git rev-list.
 * findFiles() hands the tracked paths to one reader for JSON files and one for v3 files and joins
 * the results. The two counting methods answer 0 when their rev-list run fails or prints no
 * number, but let a cancellation through, so 0 does not prove that there is nothing to count.
 */
#include <TrevixKit/git/GitRepository.h>

#include <TrevixKit/git/GitText.h>
#include <platform/Files.h>

#include <algorithm>
#include <cctype>

namespace TrevixKit {

namespace fs = std::filesystem;
using KelvorPlatform::CancelToken;

std::vector<std::string> GitRepository::trackedFiles(const CancelToken& cancel) const
{
    std::vector<std::string> paths;
    for (auto& field : git({"ls-files", "-z", "--cached", "--"}, true, cancel).fields())
        if (!field.empty())
            paths.push_back(std::move(field));
    // During a merge git lists a conflicted path once for each stage. std::unique drops only equal
    // neighbours, so the sort has to come first.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

std::vector<FoundFile> GitRepository::jsonFiles(const std::vector<std::string>& paths) const
{
    std::vector<FoundFile> found;
    for (const auto& path : paths) {
        try {
            const auto bytes = KelvorPlatform::readFileBytesInside(top, path, FoundFile::maxJSONBytes);
            if (bytes.empty())
                continue;
            if (auto file = FoundFile::fromData(path, GitText::view(bytes)))
                found.push_back(std::move(*file));
        } catch (const KelvorPlatform::Error&) {
            // Unreadable, linked or too large: not a space file.
        }
    }
    return found;
}

std::vector<FoundFile> GitRepository::findFiles(const CancelToken& cancel) const
{
    const auto tracked = trackedFiles(cancel);
    std::vector<std::string> json;
    for (const auto& path : tracked) {
        std::string lower = path;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // Only the lower-case copy is tested, so Data.JSON counts too, while the list keeps the
        // path as git spells it.
        if (lower.ends_with(".json"))
            json.push_back(path);
    }
    auto found = jsonFiles(json);
    auto v3 = FoundFile::v3Files(tracked, top);
    found.insert(found.end(), v3.begin(), v3.end());
    return found;
}

std::int64_t GitRepository::codeCommits(const std::optional<std::string>& since, const CancelToken& cancel) const
{
    if (!files)
        return 0;
    std::int64_t count = 0;
    try {
        const std::string range = since ? *since + "..HEAD" : "HEAD";
        // --end-of-options keeps a range that starts with a dash from being read as an option.
        const auto parsed = GitText::decimal(GitText::trimmed(git({"rev-list", "--count", "--end-of-options", range}, true, cancel).text()));
        if (!parsed)
            return 0;
        count = *parsed;
    } catch (const KelvorPlatform::CancellationError&) {
        throw;
    } catch (const KelvorPlatform::Error&) {
        return 0;
    }
    // With 12 commits in the range and 5 of them space commits, the answer is 7.
    return std::max<std::int64_t>(0, count - static_cast<std::int64_t>(spaceCommitIDs(since, cancel).size()));
}

std::int64_t GitRepository::commitsNotShown(const std::vector<GitCommit>& commits, const CancelToken& cancel) const
{
    if (!files || commits.empty())
        return 0;
    try {
        std::optional<std::int64_t> count;
        // The range includes the oldest listed commit: 30 commits from there to HEAD with 20
        // listed leave 10. For a root commit the ^ makes git fail, which must lead to the full
        // count below and not to an exception.
        const auto older = git({"rev-list", "--count", commits.back().id + "^..HEAD"}, false, cancel);
        if (older.status == 0)
            count = GitText::decimal(GitText::trimmed(older.text()));
        if (!count)   // the oldest listed commit has no parent, or the run failed
            count = GitText::decimal(GitText::trimmed(git({"rev-list", "--count", "HEAD"}, true, cancel).text()));
        if (!count)
            return 0;
        return std::max<std::int64_t>(0, *count - static_cast<std::int64_t>(commits.size()));
    } catch (const KelvorPlatform::CancellationError&) {
        throw;
    } catch (const KelvorPlatform::Error&) {
        return 0;
    }
}

} // namespace TrevixKit
