/*
 * Reads git log output into GitCommit values. parseLog() cuts the text into records, fromRecord()
 * splits one into its header line and path lines, and fromHeader() turns the header's six fields
 * into the commit. A header that doesn't fit drops its own record and leaves the others.
 */
#include <TrevixKit/git/GitCommit.h>

#include <TrevixKit/git/GitText.h>
#include <TrevixKit/model/Hashing.h>
#include <TrevixKit/model/TextScan.h>

#include <iterator>

namespace TrevixKit {

CommitPaths::CommitPaths(std::vector<std::string> paths)
{
    // An empty list leaves the pointer null and allocates nothing; list() then answers with the
    // shared empty vector from none().
    if (!paths.empty())
        m_paths = std::make_shared<const std::vector<std::string>>(std::move(paths));
}

const std::vector<std::string>& CommitPaths::none()
{
    static const std::vector<std::string> empty;
    return empty;
}

std::vector<GitCommit> GitCommit::parseLog(std::string_view text)
{
    std::vector<GitCommit> commits;
    for (auto record : GitText::splitDroppingEmpty(text, '\x1e'))
        if (auto commit = fromRecord(record))
            commits.push_back(std::move(*commit));
    return commits;
}

std::optional<GitCommit> GitCommit::fromHeader(std::string_view header)
{
    const auto pieces = TextScan::split(header, "\x1f");
    // A separator inside a field, such as the subject, raises the count and so rejects the record.
    if (pieces.size() != 6)
        return std::nullopt;
    GitCommit commit;
    commit.id = pieces[0];
    commit.author = pieces[1];
    commit.email = pieces[2];
    // A date the clock can't hold (past the year 2262 either way) is as unknown as no number.
    constexpr std::int64_t latest = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::duration::max()).count();
    const std::int64_t seconds = GitText::decimal(pieces[3]).value_or(0);
    // The range test comes before the conversion, because the clock's finer unit would overflow on
    // a larger number. Such a date, like an unreadable one, becomes 0, the start of 1970.
    commit.date = std::chrono::system_clock::time_point(std::chrono::seconds(seconds > latest || seconds < -latest ? 0 : seconds));
    // A root commit has an empty parents field; dropping empty pieces gives it no parents instead
    // of one blank one.
    for (auto parent : GitText::splitDroppingEmpty(pieces[4], ' '))
        commit.parents.emplace_back(parent);
    commit.summary = pieces[5];
    return commit;
}

std::optional<GitCommit> GitCommit::fromRecord(std::string_view record)
{
    auto lines = GitText::lines(record);
    if (lines.empty())
        return std::nullopt;
    auto commit = fromHeader(lines.front());
    // The paths are moved out only after the header has been read from the first line.
    if (commit)
        commit->files = std::vector<std::string>(std::make_move_iterator(lines.begin() + 1), std::make_move_iterator(lines.end()));
    return commit;
}

} // namespace TrevixKit

std::size_t std::hash<TrevixKit::GitCommit>::operator()(const TrevixKit::GitCommit& commit) const noexcept
{
    namespace Hashing = TrevixKit::Hashing;
    std::size_t seed = 0;
    Hashing::value(seed, commit.id);
    Hashing::value(seed, commit.author);
    Hashing::value(seed, commit.email);
    Hashing::value(seed, std::chrono::duration_cast<std::chrono::seconds>(commit.date.time_since_epoch()).count());
    Hashing::list(seed, commit.parents);
    Hashing::value(seed, commit.summary);
    // Hashes the paths and not the shared pointer, since equal lists may sit in separate
    // allocations.
    Hashing::list(seed, commit.files.list());
    return seed;
}
