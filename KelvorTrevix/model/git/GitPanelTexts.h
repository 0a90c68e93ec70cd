#pragma once
// What the Changes panel and its rows say for the git model's state.
#include <KelvorTrevix/model/git/GitModel.h>
#include <TrevixKit/execution/WrittenSecrets.h>
#include <TrevixKit/git/CommitFile.h>
#include <TrevixKit/git/GitCommit.h>
#include <TrevixKit/merge/FieldDiff.h>
#include <TrevixKit/merge/LineMerge.h>
#include <TrevixKit/merge/PullState.h>
#include <TrevixKit/merge/SpaceFileKind.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace KelvorTrevix::GitPanelTexts {

// How the branch stands against the server, after "· " on the branch row: first what the last
// failed operation was, when one is kept; "not checked" instead of "up to date" when the last
// check failed or was cancelled.
std::string syncText(const TrevixKit::GitStatus& status, const std::optional<std::string>& server,
                     const std::optional<GitLink::Operation>& failed = std::nullopt, bool unchecked = false);
// The title of the stopped pull's banner.
std::string pullTitle(const TrevixKit::PullState& pull);
// The included count after "Not Committed" on its line, or on its own line under it where the
// sidebar is too narrow for both (no "·" then: nothing comes before it).
std::string includedText(std::size_t included, std::size_t rows);
std::string includedTextUnderTitle(std::size_t included, std::size_t rows);
std::string outsideText(std::int64_t count);
std::string codeCommitsText(std::int64_t count);
std::string hiddenCommitsText(std::int64_t count);
std::string commitsHeader(const std::optional<std::string>& branch);
std::string commitButton(bool published);

// A row's secret wording: a password when every finding is a basic password, else a token.
bool isPasswordWording(const std::vector<TrevixKit::WrittenSecrets::Finding>& findings);
std::string tokenHeadline(const std::string& name, bool password);
std::string tokenAllowedText(const std::string& name, bool password);
std::string tokenUndoButton(bool password);

struct Confirmation {
    std::string title;
    std::string button;
    std::string message;
    bool operator==(const Confirmation&) const = default;
};
Confirmation discardConfirmation(const ChangeRow& row);
// The question before the token or password written in a row goes into the commit as it is.
Confirmation tokenCommitConfirmation(const std::string& name, bool password);

// The row's context menu, by what it may offer.
struct RowActions {
    bool showChanges = false;
    bool open = false;
    bool showCommits = false;
    bool discard = false;        // "Delete…" for a new row, else "Discard Changes…"
    bool includeBox = false;     // the include checkbox
    bool operator==(const RowActions&) const = default;
};
RowActions rowActions(const ChangeRow& row, bool pullStopped, bool merging);
// A row's name, its place under it and its files (the tooltip) as the list shows them: names
// from the space's files, with their controls as marks.
std::string rowName(const ChangeRow& row);
std::string rowPlace(const ChangeRow& row);
std::string rowPaths(const ChangeRow& row);
std::string discardMenuText(const ChangeRow& row);

// The item lines under a row: its items that are not the collection, the first eight, and how
// many more there are.
struct ItemLines {
    std::vector<TrevixKit::ItemChange> shown;
    std::int64_t more = 0;
};
ItemLines itemLines(const ChangeRow& row);
std::string moreItemsText(std::int64_t more);

// Two letters of an author's name, upper-cased.
std::string initials(const std::string& name);
// "Ada · 2 hours ago · 3 items" (a merge: "· pull").
std::string commitDetail(const TrevixKit::GitCommit& commit, std::chrono::system_clock::time_point now);
// The same for a commit whose files were counted and left out.
std::string commitDetail(const TrevixKit::GitCommit& commit, std::size_t files, std::chrono::system_clock::time_point now);
std::string relativeTime(std::chrono::system_clock::time_point date, std::chrono::system_clock::time_point now);
std::string notPushedHelp(const std::string& server);

} // namespace KelvorTrevix::GitPanelTexts

namespace KelvorTrevix::GitPageTexts {

// The symbol of a row's item on its pages: by the kind of its first path's file.
std::string rowSymbol(const ChangeRow& row);
// "Open Request" / "Open Folder" for a request or folder row that still exists in a
// collection; none otherwise.
std::optional<std::string> openButton(const ChangeRow& row);
// Whether a row's changes may be discarded now.
bool canDiscard(const ChangeRow& row, bool pullStopped, bool merging);
std::string yourChangesTitle(const std::string& name);
// The prefix of a diff line: "", "+" or "−" (a minus sign).
std::string linePrefix(TrevixKit::DiffLine::Kind kind);
// A field of position only (its id ends in "/seq") shows its label alone.
bool showsValues(const TrevixKit::FieldChange& change);

// The card letter of a commit's file: the history page shows a deletion as a change (the item
// lived on after it in that history).
TrevixKit::GitChange::Kind commitLetter(TrevixKit::CommitFile::Status status, bool historyPage);
// The symbol of a file by its path.
std::string pathSymbol(const std::string& path);
// The history page's sentence: none while reading.
std::string historyMessage(std::optional<std::size_t> entries);
std::string showAllItems(std::size_t files);
std::string notOnServer(const std::string& server);
std::string mergeSentence(const std::string& server);

} // namespace KelvorTrevix::GitPageTexts

namespace KelvorTrevix::GitStripTexts {

// What the request git strip shows for an item, in order of precedence.
enum class State { none, conflict, changed, resolved, lastChange };

// Whether a stopped pull's conflict is about the item: the first of mine, theirs and base
// that is a JSON object with a string "id" decides.
bool concerns(const TrevixKit::PullConflict& conflict, const std::string& itemID);
// The author named in the conflict band: of the item's conflict, else "a teammate".
std::string conflictAuthor(const std::optional<TrevixKit::PullState>& pull, const std::string& itemID);
State state(const std::string& itemID, const std::vector<ChangeRow>& rows, const std::optional<TrevixKit::PullState>& pull,
            const std::map<std::string, std::string>& resolved, bool hasLast);
std::string conflictText(const std::string& author);
std::string changedText(TrevixKit::GitChange::Kind letter);
std::string discardButton(TrevixKit::GitChange::Kind letter);
std::string lastChangeText(const std::string& author, const std::string& date, const std::string& summary);

} // namespace KelvorTrevix::GitStripTexts

#include <TrevixKit/merge/FieldMerge.h>
#include <TrevixKit/merge/PullConflict.h>

namespace KelvorTrevix::ConflictTexts {

std::string pageTitle(const TrevixKit::PullState& pull);
std::string explanation(const TrevixKit::PullState& pull);
std::string finishButton(const TrevixKit::PullState& pull);
bool showsCancel(const TrevixKit::PullState& pull);
std::string help(const TrevixKit::PullState& pull, bool ready);
// The field card's sentence for its conflict and number of conflicting fields.
std::string fieldSentence(const TrevixKit::PullConflict& conflict, std::size_t fields);
std::string theirName(const TrevixKit::PullConflict& conflict);   // author or "Theirs"
std::string mineSubtitle(const TrevixKit::PullConflict& conflict);
std::string theirsSubtitle(const TrevixKit::PullConflict& conflict);
// An option's value: "(empty)", "Removed", else the value.
std::string valueLine(const std::optional<std::string>& value);
std::string combinedSource(TrevixKit::CombinedChange::Source source, const TrevixKit::PullConflict& conflict);
// The value a combined row shows; none for the order key or a change without values.
std::optional<std::string> combinedValue(const TrevixKit::FieldChange& change);
// "before:" shows for a set, non-empty base of a one-line field.
bool showsBase(const TrevixKit::FieldConflict& field);
// The starting text of "Edit…".
std::string startingText(const TrevixKit::FieldConflict& field);

} // namespace KelvorTrevix::ConflictTexts
