/*
 * Turns the output of a failed git run into a reason, a short summary and a message for the user.
 * The constructor only stores the arguments, status and output; reason() and summary() read that
 * output anew at each call through the static classify() and summarize(). description() prefers
 * the summary and falls back to a translated sentence made from the first argument and the status,
 * so a run that printed nothing still has a message.
 */
#include <TrevixKit/git/GitFailure.h>

#include <TrevixKit/model/TextScan.h>
#include <platform/Translate.h>

#include <algorithm>
#include <array>
#include <utility>

namespace TrevixKit {

GitFailure::GitFailure(std::vector<std::string> arguments, std::int32_t status, std::string output)
    : m_arguments(std::move(arguments))
    , m_status(status)
    , m_output(std::move(output))
{
}

std::string GitFailure::description() const
{
    auto text = summary();
    if (!text.empty())
        return text;
    // Each placeholder is searched for before it is replaced, so a translation may leave one out
    // or put them in the other order. With arguments "push", "origin" and status 1 the English
    // text becomes "git push failed with status 1."
    text = KelvorPlatform::tr("git %1 failed with status %2.");
    const std::string first = m_arguments.empty() ? std::string() : m_arguments.front();
    const std::string status = std::to_string(m_status);
    if (auto at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, first);
    if (auto at = text.find("%2"); at != std::string::npos)
        text.replace(at, 2, status);
    return text;
}

// Matching is by plain substring on a lower-cased copy, so an entry of the table must be in lower
// case or it can never match. A text that holds both "returned error: 403" and "[rejected]" gives
// authentication, because that row stands before behind.
GitFailure::Reason GitFailure::classify(std::string_view text)
{
    struct Row {
        Reason reason;
        std::vector<std::string_view> matches;
    };
    // Order decides when several rows match. Texts come from git, ssh and curl (whose Linux
    // wordings for a timed-out or refused connection differ from other systems').
    static const std::array<Row, 7> rows = {{
        {Reason::hostKey, {"host key verification failed", "remote host identification has changed"}},
        {Reason::authentication,
         {"permission denied (publickey", "authentication failed", "could not read username", "could not read password",
          "invalid username or password", "http basic: access denied", "returned error: 403", "returned error: 401"}},
        {Reason::protectedBranch, {"protected branch", "gh006", "not allowed to push", "pre-receive hook declined"}},
        {Reason::behind, {"[rejected]", "fetch first", "non-fast-forward"}},
        {Reason::offline,
         {"could not resolve host", "network is unreachable", "operation timed out", "connection refused",
          "could not connect", "connection timed out", "couldn't connect to server"}},
        {Reason::identity, {"please tell me who you are", "author identity unknown", "empty ident name"}},
        {Reason::localChanges, {"would be overwritten"}},
    }};
    std::string lower(text);
    // Only A to Z change, whatever the locale is; other bytes, such as those of UTF-8 sequences,
    // pass through as they are.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c); });
    for (const auto& row : rows)
        for (auto match : row.matches)
            if (lower.find(match) != std::string::npos)
                return row.reason;
    return Reason::other;
}

namespace {

// A line of git's transfer progress ("Receiving objects:  40% (2/5)", "remote: Counting
// objects: 5, done."), as a terminal would show it: the text after its last carriage return.
bool isProgressLine(std::string_view line)
{
    if (const auto at = line.rfind('\r'); at != std::string_view::npos)
        line = line.substr(at + 1);
    if (line.starts_with("remote: "))
        line.remove_prefix(8);
    for (std::string_view start : {"Enumerating objects:", "Counting objects:", "Compressing objects:", "Receiving objects:",
                                   "Resolving deltas:", "Writing objects:", "Unpacking objects:", "Delta compression",
                                   "Total "}) {
        if (line.starts_with(start))
            return true;
    }
    return false;
}

} // namespace

std::string GitFailure::summarize(std::string_view text)
{
    std::string summary;
    int kept = 0;
    for (const auto& line : TextScan::split(text, "\n")) {
        if (kept == 6)
            break;
        if (line.starts_with("hint:") || TextScan::trimSpacesAndTabs(line).empty() || isProgressLine(line))
            continue;
        // The line feed goes in front of each kept line but the first, so the summary never ends
        // with an added one.
        if (kept++)
            summary += '\n';
        summary += line;
    }
    return summary;
}

} // namespace TrevixKit
