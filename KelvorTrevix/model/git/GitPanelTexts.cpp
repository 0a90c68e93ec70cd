/*
 * Turns statuses, change rows, commits and stopped pulls into the sentences, button labels and
 * small choices of the git pages. The functions keep no state between calls and work from their
 * arguments, which is why the current time is passed in too. Each namespace serves one part of the
 * interface, and some rules appear in more than one of them, so a change to one often needs its
 * twin changed as well. Singular and plural are separate whole sentences, because a translation
 * can't be pieced together from word endings.
 */
#include <KelvorTrevix/model/git/GitPanelTexts.h>

#include <KelvorTrevix/model/shared/OutsideText.h>
#include <platform/Translate.h>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace KelvorTrevix::GitPanelTexts {

using KelvorPlatform::tr;
using Kind = TrevixKit::GitChange::Kind;

namespace {

std::string n(std::int64_t value)
{
    return std::to_string(value);
}

} // namespace

namespace {

// Says how the branch compares with its server. The counts mean nothing without an upstream, so
// that case is settled first. Then 2 behind and 3 ahead gives “2 to pull · 3 to push”, while 0
// behind and 1 ahead gives “1 commit to push”.
std::string standing(const TrevixKit::GitStatus& status, const std::optional<std::string>& server, bool unchecked)
{
    if (!status.upstream)
        return server ? tr("not on %1 yet", {shownName(*server)}) : tr("not on the server yet");
    const auto ahead = status.ahead;
    const auto behind = status.behind;
    // Being unchecked matters only when both counts are zero: known commits to pull or push are
    // worth showing even when the server wasn't reached.
    if (behind <= 0 && ahead <= 0 && unchecked)
        return server ? tr("not checked with %1", {shownName(*server)}) : tr("not checked with the server");
    if (behind <= 0 && ahead <= 0)
        return server ? tr("up to date with %1", {shownName(*server)}) : tr("up to date with the server");
    // Both counts at zero has returned already, so ahead is at least 1 here.
    if (behind <= 0)
        return ahead == 1 ? tr("1 commit to push") : tr("%1 commits to push", {n(ahead)});
    if (ahead >= 1)
        return tr("%1 to pull · %2 to push", {n(behind), n(ahead)});
    return behind == 1 ? tr("1 commit to pull") : tr("%1 commits to pull", {n(behind)});
}

std::string failedText(GitLink::Operation operation)
{
    using Operation = GitLink::Operation;
    // There is no default case, so a compiler can warn when an operation is added without a text.
    // The empty string after the switch covers values outside the enum.
    switch (operation) {
    case Operation::fetch: return tr("the check failed");
    case Operation::pull:
    case Operation::finishPull:
    case Operation::cancelPull: return tr("the pull failed");
    case Operation::push: return tr("the push failed");
    case Operation::commit: return tr("the commit failed");
    case Operation::discard: return tr("the discard failed");
    case Operation::switchBranch: return tr("the switch failed");
    case Operation::newBranch:
    case Operation::deleteBranch: return tr("the branch change failed");
    }
    return {};
}

} // namespace

// Puts the failed step before the standing. A failed fetch with nothing to pull or push reads “the
// check failed · not checked with the server”; a failed commit in the same place keeps “up to date
// with the server”, because it says nothing about the server.
std::string syncText(const TrevixKit::GitStatus& status, const std::optional<std::string>& server,
                     const std::optional<GitLink::Operation>& failed, bool unchecked)
{
    // A failed step that talks to the server leaves its standing unknown.
    using Operation = GitLink::Operation;
    // Comparing an empty optional with a value gives false, so no failure needs no test of its
    // own.
    const bool network = failed == Operation::fetch || failed == Operation::pull || failed == Operation::push;
    const std::string stand = standing(status, server, unchecked || network);
    return failed ? failedText(*failed) + " · " + stand : stand;
}

// A branch switch and a merge from the editor are tested before the count, since the last two
// sentences blame a pull. ConflictTexts::pageTitle makes the same choice in the same order.
std::string pullTitle(const TrevixKit::PullState& pull)
{
    if (pull.switchedTo)
        return tr("Your changes meet changes on %1.", {shownName(*pull.switchedTo)});
    if (pull.byEditor.value_or(false))
        return tr("A merge in your editor stopped on a conflict.");
    // Conflicts outside the space count as well: 1 in the space and 2 outside give “3 conflicts”.
    const auto count = static_cast<std::int64_t>(pull.conflicts.size() + pull.outside.size());
    return count == 1 ? tr("Pull stopped on a conflict.") : tr("Pull stopped on %1 conflicts.", {n(count)});
}

std::string includedText(std::size_t included, std::size_t rows)
{
    return tr("· %1 of %2 included", {n(static_cast<std::int64_t>(included)), n(static_cast<std::int64_t>(rows))});
}

std::string includedTextUnderTitle(std::size_t included, std::size_t rows)
{
    return tr("%1 of %2 included", {n(static_cast<std::int64_t>(included)), n(static_cast<std::int64_t>(rows))});
}

std::string outsideText(std::int64_t count)
{
    if (count == 1)
        return tr("1 other file changed in this repository. It’s not part of the space: not shown here and not included in the commit.");
    return tr("%1 other files changed in this repository. They’re not part of the space: not shown here and not included in the "
              "commit.",
              {n(count)});
}

std::string codeCommitsText(std::int64_t count)
{
    return count == 1 ? tr("The push also sends 1 code commit made in your editor.")
                      : tr("The push also sends %1 code commits made in your editor.", {n(count)});
}

std::string hiddenCommitsText(std::int64_t count)
{
    return count == 1 ? tr("1 code commit not shown") : tr("%1 code commits not shown", {n(count)});
}

std::string commitsHeader(const std::optional<std::string>& branch)
{
    return tr("Commits on %1", {shownName(branch ? *branch : tr("No Branch"))});
}

std::string commitButton(bool published)
{
    return published ? tr("Commit and Push") : tr("Commit and Publish");
}

// True only when every finding is the password of basic auth. A single token among them switches
// the whole text to the token wording, and so does an empty list. The result fits the password
// parameter of the functions below.
bool isPasswordWording(const std::vector<TrevixKit::WrittenSecrets::Finding>& findings)
{
    if (findings.empty())
        return false;
    for (const auto& finding : findings) {
        // get_if gives null when the finding sits in another kind of place, which also rules out
        // the password wording.
        const auto* auth = std::get_if<TrevixKit::WrittenSecrets::Finding::Auth>(&finding.place);
        if (!auth || auth->type != "basic" || auth->key != "password")
            return false;
    }
    return true;
}

std::string tokenHeadline(const std::string& name, bool password)
{
    return password ? tr("“%1” has a password written in it.", {shownName(name)}) : tr("“%1” has a token written in it.", {shownName(name)});
}

std::string tokenAllowedText(const std::string& name, bool password)
{
    return password ? tr("The password in “%1” will be committed as it is.", {shownName(name)})
                    : tr("The token in “%1” will be committed as it is.", {shownName(name)});
}

std::string tokenUndoButton(bool password)
{
    return password ? tr("Don’t Commit the Password") : tr("Don’t Commit the Token");
}

// The texts are the question, the button and the consequence, in that order. An added file has no
// committed version to go back to, so discarding it means deleting it; discardMenuText makes the
// same distinction.
Confirmation discardConfirmation(const ChangeRow& row)
{
    if (row.letter == Kind::added)
        return {tr("Delete “%1”?", {shownName(row.name)}), tr("Delete Request"), tr("It was never committed, so it can’t be recovered.")};
    return {tr("Discard your changes to “%1”?", {shownName(row.name)}), tr("Discard Changes"), tr("This can’t be undone.")};
}

Confirmation tokenCommitConfirmation(const std::string& name, bool password)
{
    return {password ? tr("Commit the password in “%1”?", {shownName(name)}) : tr("Commit the token in “%1”?", {shownName(name)}),
            tr("Commit Anyway"),
            tr("Everyone who can open the repository will be able to read it, also in the history after you change it.")};
}

// Each action needs something to work on: a deleted row has no file to open and an added one has
// no commits to show. For a deleted request with no pull or merge under way, everything but open
// is offered.
RowActions rowActions(const ChangeRow& row, bool pullStopped, bool merging)
{
    RowActions actions;
    const bool other = row.kind == ChangeRow::Kind::other;
    actions.showChanges = !other;
    actions.open = !other && row.letter != Kind::deleted;
    actions.showCommits = !other && row.letter != Kind::added;
    actions.discard = row.letter != Kind::conflicted && !pullStopped && !merging;
    // Unlike discard, the box stays available while merging; only a conflict or a stopped pull
    // takes it away.
    actions.includeBox = row.letter != Kind::conflicted && !pullStopped;
    return actions;
}

std::string discardMenuText(const ChangeRow& row)
{
    return row.letter == Kind::added ? tr("Delete…") : tr("Discard Changes…");
}

// Keeps the first 8 items and counts the rest. Of 11 items with one collection among them, 8 are
// shown and more becomes 2.
ItemLines itemLines(const ChangeRow& row)
{
    ItemLines lines;
    for (const auto& item : row.items) {
        // Skipped before the limit is tested, so a collection neither takes up a line nor adds to
        // the rest.
        if (item.kind == TrevixKit::ItemChange::Kind::collection)
            continue;
        if (lines.shown.size() < 8)
            lines.shown.push_back(item);
        else
            ++lines.more;
    }
    return lines;
}

std::string moreItemsText(std::int64_t more)
{
    return tr("and %1 more", {n(more)});
}

// Takes the first character of the first two parts separated by spaces: “ada  von berg” gives
// “AV”. Repeated spaces make no empty parts, and a name that is empty or all spaces gives an empty
// string.
std::string initials(const std::string& name)
{
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
    icu::UnicodeString letters;
    int parts = 0;
    bool inPart = false;
    for (int32_t i = 0; i < text.length() && parts < 2;) {
        // Reads a whole code point, so a character stored as two UTF-16 units is not cut in half.
        // The step at the end of the loop advances by the same width.
        const UChar32 c = text.char32At(i);
        if (c == ' ') {
            inPart = false;
        } else if (!inPart) {
            inPart = true;
            letters.append(c);
            ++parts;
        }
        i += U16_LENGTH(c);
    }
    // Upper case can be longer than the source: “ß” becomes “SS”, so the result may hold more than
    // two letters.
    letters.toUpper();
    std::string result;
    letters.toUTF8String(result);
    return result;
}

// Measures elapsed time, not calendar days: 90000 seconds is 25 hours and reads “yesterday”
// whatever the clock says. Each division rounds down, so 119 seconds is still “1 minute ago”. A
// month counts as 30 days, which makes 364 days “12 months ago”.
std::string relativeTime(std::chrono::system_clock::time_point date, std::chrono::system_clock::time_point now)
{
    using namespace std::chrono;
    const auto seconds = duration_cast<std::chrono::seconds>(now - date).count();
    // The texts reach tr through variables here, so the literals are wrapped in KT_TR_NOOP where
    // they are written.
    const auto ago = [](std::int64_t count, const char* one, const char* many) {
        return count == 1 ? tr(one) : tr(many, {n(count)});
    };
    // A date later than now gives a negative number and lands here too, so a commit from a clock
    // that runs ahead reads “now”.
    if (seconds < 60)
        return tr("now");
    if (seconds < 3600)
        return ago(seconds / 60, KT_TR_NOOP("1 minute ago"), KT_TR_NOOP("%1 minutes ago"));
    if (seconds < 86400)
        return ago(seconds / 3600, KT_TR_NOOP("1 hour ago"), KT_TR_NOOP("%1 hours ago"));
    if (seconds < 7 * 86400)
        return ago(seconds / 86400, KT_TR_NOOP("yesterday"), KT_TR_NOOP("%1 days ago"));
    if (seconds < 30 * 86400)
        return ago(seconds / (7 * 86400), KT_TR_NOOP("last week"), KT_TR_NOOP("%1 weeks ago"));
    if (seconds < 365 * 86400)
        return ago(seconds / (30 * 86400), KT_TR_NOOP("last month"), KT_TR_NOOP("%1 months ago"));
    return ago(seconds / (365 * 86400), KT_TR_NOOP("last year"), KT_TR_NOOP("%1 years ago"));
}

std::string commitDetail(const TrevixKit::GitCommit& commit, std::chrono::system_clock::time_point now)
{
    return commitDetail(commit, commit.files.size(), now);
}

// The file count is separate from the commit, so a caller can give a number other than the length
// of its file list. A merge shows “pull” in place of a count.
std::string commitDetail(const TrevixKit::GitCommit& commit, std::size_t files, std::chrono::system_clock::time_point now)
{
    std::string detail = shownName(commit.author) + " · " + relativeTime(commit.date, now);
    if (commit.isMerge())
        return detail + " · " + tr("pull");
    if (files == 1)
        return detail + " · " + tr("1 item");
    return detail + " · " + tr("%1 items", {n(static_cast<std::int64_t>(files))});
}

std::string rowName(const ChangeRow& row)
{
    return shownName(row.name);
}

std::string rowPlace(const ChangeRow& row)
{
    return shownName(row.place);
}

// One path on each line, with no break before the first; a row without paths gives an empty
// string.
std::string rowPaths(const ChangeRow& row)
{
    std::string joined;
    for (const auto& path : row.paths)
        joined += (joined.empty() ? "" : "\n") + shownName(path);
    return joined;
}

std::string notPushedHelp(const std::string& server)
{
    return tr("Not on %1 yet", {shownName(server)});
}

} // namespace KelvorTrevix::GitPanelTexts

namespace KelvorTrevix::GitPageTexts {

using KelvorPlatform::tr;

// Only the first path decides the symbol. The results are symbol names for the interface to look
// up, so they are not translated.
std::string rowSymbol(const ChangeRow& row)
{
    const auto kind = TrevixKit::spaceFileKindOfPath(row.paths.empty() ? std::string() : row.paths.front());
    if (kind == TrevixKit::SpaceFileKind::folder)
        return "folder";
    if (kind == TrevixKit::SpaceFileKind::collection)
        return "square.stack.3d.up";
    if (kind == TrevixKit::SpaceFileKind::environment)
        return "server.rack";
    return "doc.text";
}

// A row needs a collectionID as well as a file that still exists. Kinds other than request and
// folder get no button, even when both are there.
std::optional<std::string> openButton(const ChangeRow& row)
{
    if (row.letter == TrevixKit::GitChange::Kind::deleted || !row.collectionID)
        return std::nullopt;
    if (row.kind == ChangeRow::Kind::request)
        return tr("Open Request");
    if (row.kind == ChangeRow::Kind::folder)
        return tr("Open Folder");
    return std::nullopt;
}

// The same rule as the discard flag in GitPanelTexts::rowActions; change the two together, or the
// pages will disagree on what can be discarded.
bool canDiscard(const ChangeRow& row, bool pullStopped, bool merging)
{
    return row.letter != TrevixKit::GitChange::Kind::conflicted && !pullStopped && !merging;
}

std::string yourChangesTitle(const std::string& name)
{
    return tr("Your changes to %1", {shownName(name)});
}

std::string linePrefix(TrevixKit::DiffLine::Kind kind)
{
    switch (kind) {
    case TrevixKit::DiffLine::Kind::same: return "";
    case TrevixKit::DiffLine::Kind::added: return "+";
    // This is the minus sign U+2212, not the ASCII hyphen, so a comparison with "-" fails.
    case TrevixKit::DiffLine::Kind::removed: return "\u2212";
    }
    return "";
}

// The values stay hidden for a change whose id ends in “/seq”. ConflictTexts::combinedValue tests
// for the same ending.
bool showsValues(const TrevixKit::FieldChange& change)
{
    return !change.id.ends_with("/seq");
}

// The history page shows a deletion as a modification, and a rename counts as one on either page.
TrevixKit::GitChange::Kind commitLetter(TrevixKit::CommitFile::Status status, bool historyPage)
{
    using Status = TrevixKit::CommitFile::Status;
    using Kind = TrevixKit::GitChange::Kind;
    switch (status) {
    case Status::added: return Kind::added;
    case Status::deleted: return historyPage ? Kind::modified : Kind::deleted;
    case Status::modified:
    case Status::renamed: return Kind::modified;
    }
    return Kind::modified;
}

// The temporary row carries nothing but the path. That is enough only as long as rowSymbol reads
// no other field.
std::string pathSymbol(const std::string& path)
{
    ChangeRow row;
    row.paths = {path};
    return rowSymbol(row);
}

// No value means the history is still being read, which differs from a finished reading that found
// 0 commits.
std::string historyMessage(std::optional<std::size_t> entries)
{
    if (!entries)
        return tr("Reading the history…");
    if (*entries == 0)
        return tr("No commit has this item yet.");
    if (*entries == 1)
        return tr("1 commit changed it. The list follows renames; commits that close a pull are left out.");
    return tr("%1 commits changed it. The list follows renames; commits that close a pull are left out.", {std::to_string(*entries)});
}

std::string showAllItems(std::size_t files)
{
    return tr("Show All %1 Items in This Commit", {std::to_string(files)});
}

std::string notOnServer(const std::string& server)
{
    return tr("Not on %1 yet", {shownName(server)});
}

std::string mergeSentence(const std::string& server)
{
    return tr("A pull: it combines the commits that came from %1 with the ones on this computer.", {shownName(server)});
}

} // namespace KelvorTrevix::GitPageTexts

#include <json/JSONValue.h>

namespace KelvorTrevix::GitStripTexts {

using KelvorPlatform::tr;

// Finds which item a conflict is about from the JSON of its sides. The first side that yields a
// string id decides, even when the ids differ, and later sides are not asked. When mine is absent
// because of a deletion, theirs answers instead.
bool concerns(const TrevixKit::PullConflict& conflict, const std::string& itemID)
{
    for (const auto* data : {&conflict.mine, &conflict.theirs, &conflict.base}) {
        if (!*data)
            continue;
        try {
            const auto value = KelvorJSON::JSONValue::parse(**data);
            if (!value.asObject())
                continue;
            const auto* id = value.member("id");
            if (!id || !id->asString())
                continue;
            return *id->asString() == itemID;
        } catch (const std::exception&) {
            // Text that doesn't parse counts as a side without an id, and the next side gets its
            // turn.
            continue;
        }
    }
    return false;
}

// The first matching conflict decides. An unknown author and an item without a conflict both give
// “a teammate”. The name comes back as stored; conflictText passes it through shownName.
std::string conflictAuthor(const std::optional<TrevixKit::PullState>& pull, const std::string& itemID)
{
    if (pull)
        for (const auto& conflict : pull->conflicts)
            if (concerns(conflict, itemID))
                return conflict.theirAuthor ? *conflict.theirAuthor : tr("a teammate");
    return tr("a teammate");
}

// The first row with the item's id settles the answer before resolved is looked at. An item that
// was resolved but still has a changed row therefore shows as changed, or as a conflict, and only
// without a row as resolved.
State state(const std::string& itemID, const std::vector<ChangeRow>& rows, const std::optional<TrevixKit::PullState>& pull,
            const std::map<std::string, std::string>& resolved, bool hasLast)
{
    for (const auto& row : rows) {
        if (row.id != itemID)
            continue;
        if (row.letter == TrevixKit::GitChange::Kind::conflicted)
            return State::conflict;
        // A row may carry another letter while the stopped pull still lists the item, so the
        // pull's own conflicts are searched too.
        if (pull)
            for (const auto& conflict : pull->conflicts)
                if (concerns(conflict, itemID))
                    return State::conflict;
        return State::changed;
    }
    if (resolved.contains(itemID))
        return State::resolved;
    return hasLast ? State::lastChange : State::none;
}

std::string conflictText(const std::string& author)
{
    return tr("You and %1 both changed this request. The pull is waiting for you.", {shownName(author)});
}

std::string changedText(TrevixKit::GitChange::Kind letter)
{
    return letter == TrevixKit::GitChange::Kind::added ? tr("New on this computer, never committed.")
                                                       : tr("Changed on this computer, not committed yet.");
}

std::string discardButton(TrevixKit::GitChange::Kind letter)
{
    return letter == TrevixKit::GitChange::Kind::added ? tr("Delete…") : tr("Discard…");
}

std::string lastChangeText(const std::string& author, const std::string& date, const std::string& summary)
{
    // The author and the summary come from the repository: neither reorders the words after it.
    return tr("Last changed by %1 · %2 · “%3”", {shownName(author), date, shownName(summary)});
}

} // namespace KelvorTrevix::GitStripTexts

namespace KelvorTrevix::ConflictTexts {

using KelvorPlatform::tr;

std::string pageTitle(const TrevixKit::PullState& pull)
{
    if (pull.switchedTo)
        return tr("Your changes meet changes on %1", {shownName(*pull.switchedTo)});
    if (pull.byEditor.value_or(false))
        return tr("A merge in your editor stopped on a conflict");
    const auto n = pull.conflicts.size() + pull.outside.size();
    return n == 1 ? tr("Pull stopped on a conflict") : tr("Pull stopped on %1 conflicts", {std::to_string(n)});
}

// The last two texts differ in what the user stands to keep: a merge commit joins commits from
// both sides, while otherwise the user's side is work not yet committed and stays so.
std::string explanation(const TrevixKit::PullState& pull)
{
    if (pull.switchedTo)
        return tr("The branch changed the same fields as your changes not committed. Choose which to keep: they stay not committed.");
    if (pull.byEditor.value_or(false))
        return tr("A pull or merge started in your editor or in a terminal stopped here. Choose a version for each field: "
                  "KelvorTrevix writes the file and marks it resolved. The commit stays with your editor.");
    if (pull.needsMergeCommit())
        return tr("You and a teammate both changed these items. Choose a version for each field: nothing is lost until you finish.");
    return tr("The pull changed items you hadn’t committed yet. Choose a version for each field: yours stays not committed.");
}

std::string finishButton(const TrevixKit::PullState& pull)
{
    return pull.switchedTo ? tr("Finish Switching") : tr("Finish Pull");
}

// A merge begun in the editor gets no cancel here, in line with the explanation that its commit
// stays with the editor.
bool showsCancel(const TrevixKit::PullState& pull)
{
    return pull.needsMergeCommit() && !pull.byEditor.value_or(false);
}

// Missing choices come first, because none of the later sentences hold until every field has a
// version.
std::string help(const TrevixKit::PullState& pull, bool ready)
{
    if (!ready)
        return tr("Pick a version for each field.");
    if (pull.byEditor.value_or(false))
        return tr("Saves your choices and marks the file resolved. Then commit the merge in your editor.");
    if (pull.switchedTo)
        return tr("Saves your choices. They stay not committed.");
    return tr("Saves your choices and completes the pull. Then push to share it.");
}

std::string fieldSentence(const TrevixKit::PullConflict& conflict, std::size_t fields)
{
    const std::string other = conflict.theirAuthor ? *conflict.theirAuthor : tr("a teammate");
    // This translated piece becomes the start of the sentences below, so it has to read well
    // before “both changed this”. The reapply stage concerns work not committed yet and gets its
    // own subject.
    const std::string subject = conflict.stage == TrevixKit::PullConflict::Stage::reapply
                                    ? tr("Your change not committed yet and %1’s", {shownName(other)})
                                    : tr("You and %1", {shownName(other)});
    if (fields == 1)
        return tr("%1 both changed this. KelvorTrevix combined what doesn’t overlap. Choose a version for the field you both changed.",
                  {subject});
    return tr("%1 both changed this. KelvorTrevix combined what doesn’t overlap. Choose a version for the %2 fields you both changed.",
              {subject, std::to_string(fields)});
}

std::string theirName(const TrevixKit::PullConflict& conflict)
{
    return conflict.theirAuthor ? shownName(*conflict.theirAuthor) : tr("Theirs");
}

std::string mineSubtitle(const TrevixKit::PullConflict& conflict)
{
    return conflict.mine ? tr("The version on this computer") : tr("Deleted on this computer");
}

// A missing text means the pull deleted the file. That is tested before the summary, so a deletion
// is named even when a summary exists.
std::string theirsSubtitle(const TrevixKit::PullConflict& conflict)
{
    if (!conflict.theirs)
        return tr("Deleted in the pull");
    return conflict.theirSummary ? shownName(*conflict.theirSummary) : tr("The version that came with the pull");
}

// Keeps two cases apart that would both look blank: no value reads “Removed”, an empty one reads
// “(empty)”.
std::string valueLine(const std::optional<std::string>& value)
{
    if (!value)
        return tr("Removed");
    return value->empty() ? tr("(empty)") : visibleText(*value);
}

std::string combinedSource(TrevixKit::CombinedChange::Source source, const TrevixKit::PullConflict& conflict)
{
    switch (source) {
    case TrevixKit::CombinedChange::Source::mine: return tr("from you");
    case TrevixKit::CombinedChange::Source::theirs:
        return tr("from %1", {shownName(conflict.theirAuthor ? *conflict.theirAuthor : tr("a teammate"))});
    case TrevixKit::CombinedChange::Source::both: return tr("from both");
    }
    return {};
}

// Prefers the new value and falls back to the old one, so a removed field shows what was taken
// out: before “a” and no after gives “a”. Ids ending in “/seq” give none, as in
// GitPageTexts::showsValues.
std::optional<std::string> combinedValue(const TrevixKit::FieldChange& change)
{
    if (change.id.ends_with("/seq"))
        return std::nullopt;
    return change.after ? change.after : change.before;
}

// The base is shown only for a single-line field that had some text; an absent and an empty base
// are treated alike.
bool showsBase(const TrevixKit::FieldConflict& field)
{
    return field.base && !field.base->empty() && !field.isMultiline;
}

// Gives the first text for a field. Several lines start from both versions, mine above theirs: “a”
// and “b” become “a”, a line break, “b”. Unlike valueLine, it returns the text without passing it
// through visibleText.
std::string startingText(const TrevixKit::FieldConflict& field)
{
    if (field.isMultiline) {
        std::string text;
        for (const auto* side : {&field.mine, &field.theirs}) {
            if (!*side || (*side)->empty())
                continue;
            // The break is added only between two texts, so a single non-empty side comes back
            // unchanged.
            if (!text.empty())
                text += "\n";
            text += **side;
        }
        return text;
    }
    // Tests for presence, not content: an empty mine wins over a filled theirs, and theirs is used
    // only when mine is absent.
    if (field.mine)
        return *field.mine;
    return field.theirs ? *field.theirs : std::string();
}

} // namespace KelvorTrevix::ConflictTexts
