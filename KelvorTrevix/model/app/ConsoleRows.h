#pragma once
// The console window's rows: the lines of AppModel::console that the filter lets through,
// kept in step with the console by row edits (removals and insertions) instead of a rebuild,
// so a view over them moves only the rows that changed. Qt-free. Main thread.
#include <TrevixKit/execution/ScriptOutput.h>
#include <TrevixKit/execution/VariableContext.h>
#include <design/Shade.h>

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorTrevix {

struct ConsoleTexts {
    std::string windowTitle;    // "Console"
    std::string filter;         // the filter field's placeholder
    std::string clear;
    std::string emptyTitle;     // "Nothing logged yet"
    std::string emptyMessage;
};
ConsoleTexts consoleTexts();

// The symbol (a name of the icon table) and colour a level is shown with.
struct ConsoleLevelLook {
    std::string symbol;
    KelvorDesign::Shade shade;
    bool operator==(const ConsoleLevelLook&) const = default;
};
ConsoleLevelLook consoleLevelLook(TrevixKit::ConsoleLine::Level);

// Whether a message passes the filter: an empty filter passes everything; otherwise the
// message contains the filter, as typed (spaces count), ignoring case but not diacritics.
bool consoleLineMatches(std::string_view message, std::string_view filter);

// A line about a request as the console shows it: every character that came from a secret
// variable's value, or from one of the `credentials` the request carries (the values
// TrevixKit::SentCredentials finds, such as an API key in the query), is "•". A value is found
// as written and as a URL carries it (percent-encoded in the path or in a query value); the
// line the request sends is never changed.
std::string consoleMasked(std::string_view line, const TrevixKit::VariableContext&,
                          const std::vector<std::string>& credentials = {});
// The line about a request to `url`: the method, the URL masked and then with its invisible
// and bidi characters as marks (visibleText), and `rest`, which is ours, masked. Masking comes
// first so that a secret holding such a character still shows as dots only, one per character.
std::string consoleRequestLine(std::string_view method, std::string_view url, std::string_view rest,
                               const TrevixKit::VariableContext&, const std::vector<std::string>& credentials = {});

class ConsoleRows {
public:
    // One step from the rows as they are toward the console's: `count` rows removed at
    // `first`, or `lines` inserted before row `first`.
    struct Edit {
        enum class Kind { remove, insert };
        Kind kind = Kind::remove;
        std::size_t first = 0;
        std::size_t count = 0;
        std::vector<TrevixKit::ConsoleLine> lines;
    };

    const std::deque<TrevixKit::ConsoleLine>& rows() const { return m_rows; }
    const std::string& filter() const { return m_filter; }

    // Makes the rows the console's lines that pass `filter`, at once (the view resets).
    void rebuild(const std::deque<TrevixKit::ConsoleLine>& console, std::string filter);

    // Follows the console: returns the edits that turn the rows into the console's lines
    // passing the filter, in the order to apply them with apply(). Lines leave only from the
    // front of the console and arrive at its end (or it is cleared), which this finds with a
    // pass of identity comparisons; any other change is found by identity as well. At most
    // one removal and one insertion per run of rows.
    std::vector<Edit> sync(const std::deque<TrevixKit::ConsoleLine>& console);
    // Applies one edit of sync(), in order.
    void apply(const Edit&);

private:
    std::vector<Edit> generalSync(const std::deque<TrevixKit::ConsoleLine>& console);
    bool matches(std::string_view message) const;

    std::string m_filter;
    std::string m_foldedFilter;
    std::deque<TrevixKit::ConsoleLine> m_rows;
    // Every console line seen, by identity in console order, and whether it is a row.
    struct Seen {
        KelvorPlatform::UUID id;
        bool shown = false;
    };
    std::deque<Seen> m_seen;
};

} // namespace KelvorTrevix
