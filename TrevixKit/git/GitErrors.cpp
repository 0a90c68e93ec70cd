/*
 * Builds the messages shown for git operations that were refused, stalled or left half done. Each
 * description() is put together from the stored fields when it is called. IndexNotUpdated goes
 * furthest: it quotes its paths into a command the user can paste into a terminal.
 */
#include <TrevixKit/git/GitErrors.h>

#include <platform/Translate.h>

#include <utility>

namespace TrevixKit {

std::string MergeInProgress::description() const
{
    return KelvorPlatform::tr("A merge is still open: commit it in your editor or in a terminal first.");
}

IndexNotUpdated::IndexNotUpdated(std::vector<std::string> paths, std::string output)
    : m_paths(std::move(paths))
    , m_output(std::move(output))
{
}

namespace {

// The path as a shell word: plain when it holds only letters, digits and "._/-", else in
// single quotes (a quote inside written as '\''), so the command can be pasted as it is.
std::string shellWord(const std::string& path)
{
    // An empty path is not plain, so it becomes a pair of quotes and still counts as one word in
    // the command.
    const bool plain = !path.empty() && path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._/-")
        == std::string::npos;
    if (plain)
        return path;
    std::string word = "'";
    for (char c : path) {
        // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
        // added and the quoting opened again: it's becomes 'it'\''s'.
        if (c == '\'')
            word += "'\\''";
        else
            word += c;
    }
    return word + "'";
}

} // namespace

std::string IndexNotUpdated::description() const
{
    std::string text = KelvorPlatform::tr("The commit is made, but another program was using git, so git’s list of staged "
                                          "files still has the old versions. In a terminal, run: git reset -q -- %1");
    std::string list;
    for (const auto& path : m_paths) {
        if (!list.empty())
            list += ' ';
        list += shellWord(path);
    }
    // The marker is looked up once, before any path is in the text, so a path that itself holds
    // "%1" is left alone. A translation without the marker is returned without the list.
    if (auto at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, list);
    return text;
}

std::string NotOnABranch::description() const
{
    return KelvorPlatform::tr(
        "You aren’t on a branch, so the changes can’t wait on one. Bring them along, or commit them first.");
}

} // namespace TrevixKit

namespace TrevixKit {

GitStalled::GitStalled(std::vector<std::string> arguments, std::chrono::milliseconds idle)
    : m_arguments(std::move(arguments))
    , m_idle(idle)
{
}

std::string GitStalled::description() const
{
    return KelvorPlatform::tr("The server sent nothing for %1, so git was stopped.", {idleText(m_idle)});
}

std::string idleText(std::chrono::milliseconds idle)
{
    using namespace std::chrono;
    // Rounds up, so 1500 ms reads as 2 seconds and a wait under a second never reads as 0 unless
    // it is 0.
    const auto seconds = ceil<std::chrono::seconds>(idle).count();
    // Minutes are used only when they come out whole: 120 seconds gives "2 minutes", while 90
    // stays "90 seconds".
    if (seconds >= 60 && seconds % 60 == 0) {
        const auto minutes = seconds / 60;
        return minutes == 1 ? KelvorPlatform::tr("1 minute") : KelvorPlatform::tr("%1 minutes", {std::to_string(minutes)});
    }
    return seconds == 1 ? KelvorPlatform::tr("1 second") : KelvorPlatform::tr("%1 seconds", {std::to_string(seconds)});
}

} // namespace TrevixKit
