/*
 * Turns console lines into what the window shows: it masks secret text, picks a symbol and shade
 * per level, and keeps a filtered list of rows. `rebuild` sets the filter and fills both `m_rows`
 * and `m_seen`. After that `sync` compares `m_seen` with the console, brings `m_seen` up to date
 * and returns edits, while `m_rows` waits for `apply`. The edits of one `sync` must therefore all
 * be applied, in order, before the next one, because it counts row numbers from `m_rows`.
 */
#include <KelvorTrevix/model/app/ConsoleRows.h>
#include <KelvorTrevix/model/shared/OutsideText.h>

#include <TrevixKit/execution/SentCredentials.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace KelvorTrevix {

using TrevixKit::ConsoleLine;
using KelvorDesign::Shade;

ConsoleTexts consoleTexts()
{
    return {
        .windowTitle = KelvorPlatform::tr("Console"),
        .filter = KelvorPlatform::tr("Filter"),
        .clear = KelvorPlatform::tr("Clear"),
        .emptyTitle = KelvorPlatform::tr("Nothing logged yet"),
        .emptyMessage = KelvorPlatform::tr("Requests and console.log output from scripts appear here."),
    };
}

ConsoleLevelLook consoleLevelLook(ConsoleLine::Level level)
{
    switch (level) {
    case ConsoleLine::Level::log: return {"chevron.right", Shade::secondary};
    case ConsoleLine::Level::info: return {"info.circle", Shade::secondary};
    case ConsoleLine::Level::warn: return {"exclamationmark.triangle.fill", Shade::orange};
    case ConsoleLine::Level::error: return {"xmark.octagon.fill", Shade::red};
    case ConsoleLine::Level::network: return {"arrow.up.arrow.down", Shade::accent};
    }
    // Reached only by a value outside the enumerators. With no `default` above, a compiler can
    // warn when a new level has no case.
    return {"chevron.right", Shade::secondary};
}

namespace {

bool isASCII(std::string_view text)
{
    // Without the cast, bytes from 0x80 up are negative where `char` is signed, and would pass as
    // ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char lowerASCII(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `folded` is the filter already folded. ASCII messages against an ASCII filter skip ICU:
// their case fold is the ASCII lower case.
bool containsFolded(std::string_view message, std::string_view filter, std::string_view folded)
{
    if (isASCII(filter) && isASCII(message)) {
        const auto found = std::search(message.begin(), message.end(), filter.begin(), filter.end(),
                                       [](char a, char b) { return lowerASCII(a) == lowerASCII(b); });
        return found != message.end();
    }
    // One non-ASCII byte in either the message or the filter is enough to come here, where the
    // whole message is folded on each call.
    return KelvorPlatform::foldedKey(message).find(folded) != std::string::npos;
}

} // namespace

std::string consoleMasked(std::string_view line, const TrevixKit::VariableContext& context,
                          const std::vector<std::string>& credentials)
{
    std::vector<std::string> values;
    for (const auto* rows : {&context.environment, &context.collection, &context.globals}) {
        for (const auto& row : *rows) {
            if (!context.isSecret(row.key))
                continue;
            // The value comes from the lookup and not from the row, so a key that stands in
            // several of the three lists is masked by the value the context resolves it to.
            if (const auto found = context.lookup(row.key))
                values.push_back(found->value);
        }
    }
    values.insert(values.end(), credentials.begin(), credentials.end());
    return TrevixKit::SentCredentials::masked(line, values);
}

std::string consoleRequestLine(std::string_view method, std::string_view url, std::string_view rest,
                               const TrevixKit::VariableContext& context, const std::vector<std::string>& credentials)
{
    return consoleMasked(method, context, credentials) + " " + visibleText(consoleMasked(url, context, credentials))
        + consoleMasked(rest, context, credentials);
}

bool consoleLineMatches(std::string_view message, std::string_view filter)
{
    if (filter.empty())
        return true;
    // Folds the filter anew on each call; `ConsoleRows::matches` uses the fold that `rebuild`
    // stored, since it runs for many lines with one filter.
    return containsFolded(message, filter, KelvorPlatform::foldedKey(filter));
}

bool ConsoleRows::matches(std::string_view message) const
{
    return m_filter.empty() || containsFolded(message, m_filter, m_foldedFilter);
}

void ConsoleRows::rebuild(const std::deque<ConsoleLine>& console, std::string filter)
{
    // The filter and its fold have to be in place before the loop, as `matches` reads both. The
    // parameter is a copy, so passing the result of `filter()` works too.
    m_filter = std::move(filter);
    m_foldedFilter = m_filter.empty() ? std::string() : KelvorPlatform::foldedKey(m_filter);
    m_rows.clear();
    m_seen.clear();
    for (const ConsoleLine& line : console) {
        const bool shown = matches(line.message);
        // Hidden lines are recorded as well; otherwise `sync` would take them for new ones.
        m_seen.push_back({line.id, shown});
        if (shown)
            m_rows.push_back(line);
    }
}

std::vector<ConsoleRows::Edit> ConsoleRows::sync(const std::deque<ConsoleLine>& console)
{
    std::vector<Edit> edits;
    const std::size_t seen = m_seen.size();
    // How many seen lines left the front: the first console line's place among them.
    std::size_t gone = 0;
    if (!console.empty()) {
        // If the console's first line was never seen, this runs to the end: all rows count as gone
        // and the whole console as new.
        while (gone < seen && m_seen[gone].id != console.front().id)
            ++gone;
    } else {
        gone = seen;
    }
    const std::size_t kept = seen - gone;
    // Must come before the loop, which would otherwise read past the console's end. Both ways into
    // `generalSync` leave `m_seen` untouched, so it starts from the old state.
    if (kept > console.size())
        return generalSync(console);
    for (std::size_t index = 0; index < kept; ++index) {
        if (m_seen[gone + index].id != console[index].id)
            return generalSync(console);
    }

    std::size_t goneRows = 0;
    for (std::size_t index = 0; index < gone; ++index)
        goneRows += m_seen[index].shown ? 1 : 0;
    if (goneRows > 0)
        edits.push_back({Edit::Kind::remove, 0, goneRows, {}});
    m_seen.erase(m_seen.begin(), m_seen.begin() + static_cast<std::ptrdiff_t>(gone));

    // `m_rows` still holds the rows that the removal above will take away, so their number is
    // subtracted to get the end as it will be by then.
    Edit added {Edit::Kind::insert, m_rows.size() - goneRows, 0, {}};
    for (std::size_t index = kept; index < console.size(); ++index) {
        const ConsoleLine& line = console[index];
        const bool shown = matches(line.message);
        m_seen.push_back({line.id, shown});
        if (shown)
            added.lines.push_back(line);
    }
    if (!added.lines.empty()) {
        added.count = added.lines.size();
        edits.push_back(std::move(added));
    }
    return edits;
}

std::vector<ConsoleRows::Edit> ConsoleRows::generalSync(const std::deque<ConsoleLine>& console)
{
    std::vector<Edit> edits;
    std::unordered_set<KelvorPlatform::UUID> present;
    present.reserve(console.size());
    for (const ConsoleLine& line : console)
        present.insert(line.id);
    std::unordered_map<KelvorPlatform::UUID, bool> survivors;
    std::vector<KelvorPlatform::UUID> survivorOrder;
    for (const Seen& entry : m_seen) {
        if (present.contains(entry.id)) {
            // A line that stays keeps the flag it had; only new lines are matched against the
            // filter.
            survivors.emplace(entry.id, entry.shown);
            survivorOrder.push_back(entry.id);
        }
    }
    // The lines that stay must keep their order; otherwise every row goes and comes back.
    std::size_t next = 0;
    bool ordered = true;
    for (const ConsoleLine& line : console) {
        if (survivors.contains(line.id)) {
            // Example: seen 1, 2, 3 and console 2, 1, 3. The first survivor expected is 1 but 2
            // comes, so the order is broken.
            if (next >= survivorOrder.size() || survivorOrder[next] != line.id) {
                ordered = false;
                break;
            }
            ++next;
        }
    }
    if (!ordered) {
        // With no survivors left, the insertion pass below treats every console line as new.
        survivors.clear();
        if (!m_rows.empty())
            edits.push_back({Edit::Kind::remove, 0, m_rows.size(), {}});
    } else {
        // Removals from the back, so the earlier row numbers hold.
        std::size_t row = m_rows.size();
        std::size_t runEnd = 0;
        std::size_t runLength = 0;
        // `row` counts down over shown lines only. Example: of rows 0 to 4, rows 1, 2 and 4 are
        // gone. Row 3 closes the first run as one row at 4; row 0 closes the second, with end 2
        // and length 2, as two rows at 1.
        for (auto entry = m_seen.rbegin(); entry != m_seen.rend(); ++entry) {
            if (!entry->shown)
                continue;
            --row;
            if (!survivors.contains(entry->id)) {
                if (runLength == 0)
                    runEnd = row;
                ++runLength;
                continue;
            }
            if (runLength > 0)
                edits.push_back({Edit::Kind::remove, runEnd + 1 - runLength, runLength, {}});
            runLength = 0;
        }
        // A run that reaches row 0 has no surviving row before it to close it.
        if (runLength > 0)
            edits.push_back({Edit::Kind::remove, runEnd + 1 - runLength, runLength, {}});
    }

    // Insertions front to back, each run where the next surviving row stands.
    std::deque<Seen> seenNow;
    std::size_t row = 0;
    Edit run {Edit::Kind::insert, 0, 0, {}};
    // `row` is the position in the rows as they stand after the edits so far. Example: rows a, b
    // and console a, x, y, b, z give an insertion of two at 1, then one at 4, because x, y and b
    // have moved the end on.
    const auto flush = [&] {
        if (!run.lines.empty()) {
            run.count = run.lines.size();
            row += run.count;
            edits.push_back(std::move(run));
        }
        run = Edit {Edit::Kind::insert, row, 0, {}};
    };
    for (const ConsoleLine& line : console) {
        const auto survivor = survivors.find(line.id);
        if (survivor != survivors.end()) {
            flush();
            seenNow.push_back({line.id, survivor->second});
            if (survivor->second)
                ++row;
            run.first = row;
            continue;
        }
        const bool shown = matches(line.message);
        seenNow.push_back({line.id, shown});
        if (shown)
            run.lines.push_back(line);
    }
    flush();
    m_seen = std::move(seenNow);
    return edits;
}

// `first` counts in the rows as the earlier edits of the batch left them. `m_seen` isn't touched,
// as `sync` has already moved it on.
void ConsoleRows::apply(const Edit& edit)
{
    const auto first = m_rows.begin() + static_cast<std::ptrdiff_t>(edit.first);
    if (edit.kind == Edit::Kind::remove)
        m_rows.erase(first, first + static_cast<std::ptrdiff_t>(edit.count));
    else
        m_rows.insert(first, edit.lines.begin(), edit.lines.end());
}

} // namespace KelvorTrevix
