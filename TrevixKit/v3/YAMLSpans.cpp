/*
 * Finds the byte range of each key, value and list item in block-style YAML without building the
 * values. YAMLSpans holds the text and its line starts and answers where the next content lies.
 * YAMLSpanScanner starts at firstContent() and recurses through node(), list() and map() down to
 * scalar(); after each value it asks nextContent() from that value's end and compares the column
 * with its own indent to go on, stop or throw a Failure. A wrong end offset would therefore
 * misplace everything after it. YAMLSpan then follows a YAMLPath through the finished tree.
 */
#include <TrevixKit/v3/YAMLSpans.h>

#include <TrevixKit/v3/YAML.h>
#include <TrevixKit/v3/YAMLTree.h>
#include <platform/Text.h>

#include <algorithm>

namespace TrevixKit {

std::string YAMLStep::description() const
{
    return isKey() ? m_key : "[" + std::to_string(m_index) + "]";
}

// The key "a" followed by index 2 gives "[a, [2]]", and an empty path gives "[]".
std::string describe(const YAMLPath& path)
{
    std::string text = "[";
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += path[i].description();
    }
    return text + "]";
}

// Searches from the back so that the last of several equal keys wins. The pointer leads into
// members and is good only while that list is unchanged.
const YAMLSpan::Member* YAMLSpan::lastMember(std::string_view key) const
{
    if (kind != Kind::map)
        return nullptr;
    for (auto member = members.rbegin(); member != members.rend(); ++member) {
        if (member->key == key)
            return &*member;
    }
    return nullptr;
}

// Follows only the first steps of the path; zero steps give this span itself. The count must not
// exceed the path's size, as path[i] is unchecked. A step that doesn't match, such as a key on a
// list or an index out of range, gives null.
const YAMLSpan* YAMLSpan::span(const YAMLPath& path, std::size_t steps) const
{
    const YAMLSpan* current = this;
    for (std::size_t i = 0; i < steps && current; ++i) {
        const YAMLStep& step = path[i];
        if (step.isKey()) {
            const Member* member = current->lastMember(step.keyText());
            current = member ? &member->value : nullptr;
        } else if (current->kind == Kind::list && step.indexValue() >= 0
                   && std::size_t(step.indexValue()) < current->items.size()) {
            current = &current->items[std::size_t(step.indexValue())].value;
        } else {
            current = nullptr;
        }
    }
    return current;
}

const YAMLSpan* YAMLSpan::span(const YAMLPath& path) const
{
    return span(path, path.size());
}

std::string YAMLSpans::Failure::description() const
{
    return m_reason + " at byte " + std::to_string(m_offset);
}

// The text "a\nb\n" gives the starts 0, 2 and 4. The last one equals the size of the text, which
// is why loops over lines also check that a start lies before the end.
YAMLSpans::YAMLSpans(std::string bytes) : m_bytes(std::move(bytes))
{
    m_lineStarts.push_back(0);
    for (std::size_t i = m_bytes.find('\n'); i != std::string::npos; i = m_bytes.find('\n', i + 1))
        m_lineStarts.push_back(i + 1);
}

std::size_t YAMLSpans::line(std::size_t offset) const
{
    if (m_lineStarts.size() < 2)
        return 0;
    const auto after = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
    return std::size_t(after - m_lineStarts.begin()) - 1;
}

// Gives the first byte after the leading spaces, or nothing for a blank or comment line. The line
// must exist in m_lineStarts.
std::optional<std::size_t> YAMLSpans::contentStart(std::size_t line) const
{
    std::size_t i = m_lineStarts[line];
    while (i < m_bytes.size() && m_bytes[i] == ' ')
        ++i;
    if (i == m_bytes.size())
        return std::nullopt;
    const std::size_t start = i;
    // Tabs are passed over only to see whether the line is blank. The result stays at start, so
    // tabs never count as indentation.
    while (i < m_bytes.size() && (m_bytes[i] == ' ' || m_bytes[i] == '\t'))
        ++i;
    if (i == m_bytes.size() || m_bytes[i] == '\n' || m_bytes[i] == '\r' || m_bytes[i] == '#')
        return std::nullopt;
    return start;
}

// Begins on the line after the offset's own, so a comment trailing a value is passed over.
std::optional<std::size_t> YAMLSpans::nextContent(std::size_t offset) const
{
    for (std::size_t l = line(offset) + 1; l < m_lineStarts.size() && m_lineStarts[l] < m_bytes.size(); ++l) {
        if (auto start = contentStart(l))
            return start;
    }
    return std::nullopt;
}

namespace {

// The end of the text counts too, so a dash as the last byte opens an item with no value. In "-1"
// the dash is followed by a digit and belongs to a scalar.
bool isSeparator(std::string_view bytes, std::size_t i)
{
    return i >= bytes.size() || bytes[i] == '\0' || bytes[i] == '\n' || bytes[i] == '\r' || bytes[i] == ' ';
}

bool isDashWithSeparator(std::string_view bytes, std::size_t i)
{
    return i < bytes.size() && bytes[i] == '-' && isSeparator(bytes, i + 1);
}

} // namespace

std::optional<std::size_t> YAMLSpans::firstContent() const
{
    if (m_bytes.empty())
        return std::nullopt;
    const auto first = contentStart(0);
    if (!first)
        return nextContent(0);
    // A document marker is not content, so the scan starts on a later line. The separator test
    // keeps a word such as "---x" as content.
    if (std::string_view(m_bytes).substr(*first, 3) == "---" && isSeparator(m_bytes, *first + 3))
        return nextContent(*first);
    return first;
}

// One scan of a text's block structure. Recurses once per nesting level, up to YAML::maxDepth.
class YAMLSpanScanner {
public:
    explicit YAMLSpanScanner(const YAMLSpans& spans) : m_spans(spans), m_bytes(spans.m_bytes) {}

    std::optional<YAMLSpan> root()
    {
        const auto first = m_spans.firstContent();
        if (!first)
            return std::nullopt;
        // The parent indent of -1 lets content at column 0 count as deeper than its parent.
        YAMLSpan span = node(*first, -1, 0);
        // Catches whatever the root stopped at. In "- a\nb: 1" the list ends at b, which has no
        // dash, and b is reported here.
        if (const auto after = m_spans.nextContent(span.end))
            throw YAMLSpans::Failure(*after, "content after the root value");
        return span;
    }

private:
    // Signed so that it can be compared with the root's parent indent of -1.
    std::int64_t column(std::size_t offset) const { return std::int64_t(m_spans.column(offset)); }
    // A comment ends the line as well, so "key: # note" has no value on its own line.
    bool endsLine(std::size_t i) const { return i >= m_bytes.size() || m_bytes[i] == '\n' || m_bytes[i] == '\r' || m_bytes[i] == '#'; }

    // A value that starts a content line (or follows a dash): a list, a map or a scalar.
    YAMLSpan node(std::size_t at, std::int64_t parentIndent, std::size_t depth)
    {
        // Depth grows with each list or map, so this bounds the recursion and with it the stack.
        if (depth > YAML::maxDepth)
            throw YAMLSpans::Failure(at, "nesting too deep");
        if (isDashWithSeparator(m_bytes, at))
            return list(at, depth + 1);
        if (key(at))
            return map(at, depth + 1);
        return scalar(at, parentIndent);
    }

    YAMLSpan list(std::size_t dash, std::size_t depth)
    {
        YAMLSpan span;
        span.kind = YAMLSpan::Kind::list;
        span.start = dash;
        span.indent = column(dash);
        const std::int64_t n = span.indent;
        while (true) {
            std::size_t i = dash + 1;
            while (i < m_bytes.size() && m_bytes[i] == ' ')
                ++i;
            YAMLSpan value;
            if (!endsLine(i)) {
                // A map that starts behind the dash takes its own column as indent: in "- a: 1\n
                // b: 2" the map sits at column 2, and b joins it there.
                value = node(i, n, depth);
            } else {
                const auto next = m_spans.nextContent(dash);
                // A bare dash takes the next content as its value only when that is indented
                // deeper; a sibling dash or a shallower line leaves the item empty.
                if (!next || column(*next) <= n)
                    value = empty(dash + 1, n);
                else
                    value = node(*next, n, depth);
            }
            const std::size_t end = std::max(dash + 1, value.end);
            span.items.push_back({dash, std::move(value)});
            span.end = end;
            const auto after = m_spans.nextContent(end);
            if (!after || column(*after) < n)
                break;
            if (column(*after) > n)
                throw YAMLSpans::Failure(*after, "unexpected indent in a list");
            // Not an error, because a list may stand at the column of its parent key: in "a:\n-
            // 1\nb: 2" the list ends at b and the map goes on with it.
            if (!isDashWithSeparator(m_bytes, *after))
                break;
            dash = *after;
        }
        return span;
    }

    YAMLSpan map(std::size_t keyStart, std::size_t depth)
    {
        YAMLSpan span;
        span.kind = YAMLSpan::Kind::map;
        span.start = keyStart;
        span.indent = column(keyStart);
        const std::int64_t n = span.indent;
        while (true) {
            // Dereferenced without a check, so map() may only be entered, and the loop only
            // repeated, where key() has already matched.
            auto found = key(keyStart);
            auto& [keyText, colonEnd] = *found;
            std::size_t i = colonEnd;
            while (i < m_bytes.size() && (m_bytes[i] == ' ' || m_bytes[i] == '\t'))
                ++i;
            YAMLSpan value;
            if (!endsLine(i)) {
                // A value on the key's own line is read as a scalar or flow collection; nested
                // block maps and lists start on a later line.
                value = scalar(i, n);
            } else {
                const auto next = m_spans.nextContent(colonEnd);
                if (!next)
                    value = empty(colonEnd, n);
                else if (column(*next) > n)
                    value = node(*next, n, depth);
                else if (column(*next) == n && isDashWithSeparator(m_bytes, *next))
                    value = list(*next, depth + 1);
                else
                    value = empty(colonEnd, n);
            }
            const std::size_t end = std::max(colonEnd, value.end);
            // Equal keys are all kept, in file order; lastMember() picks among them.
            span.members.push_back({std::move(keyText), keyStart, colonEnd, std::move(value)});
            span.end = end;
            const auto after = m_spans.nextContent(end);
            if (!after || column(*after) < n)
                break;
            if (column(*after) > n)
                throw YAMLSpans::Failure(*after, "unexpected indent");
            if (isDashWithSeparator(m_bytes, *after))
                break;
            // Text indented deeper was already taken by the plain scalar before it, so a line here
            // without a key can't continue a value.
            if (!key(*after))
                throw YAMLSpans::Failure(*after, "expected a key");
            keyStart = *after;
        }
        return span;
    }

    // Zero width, placed right after the colon or dash, with the parent's indent as for scalars.
    static YAMLSpan empty(std::size_t at, std::int64_t indent)
    {
        YAMLSpan span;
        span.style = YAMLSpan::Style::empty;
        span.start = span.end = at;
        span.indent = indent;
        return span;
    }

    // The key text and the offset after its colon, when a key starts at `at`.
    std::optional<std::pair<std::string, std::size_t>> key(std::size_t at) const
    {
        if (at >= m_bytes.size())
            return std::nullopt;
        const char first = m_bytes[at];
        // These bytes open a comment, a block scalar or a flow collection, so no key starts here.
        if (first == '#' || first == '>' || first == '[' || first == '{' || first == '|')
            return std::nullopt;
        if (first == '-' && isDashWithSeparator(m_bytes, at))
            return std::nullopt;
        if (first == '"' || first == '\'') {
            // An unclosed quote is only "no key" at this point; from node(), scalar() then throws
            // for it.
            const auto end = quotedEndIfClosed(at);
            if (!end)
                return std::nullopt;
            std::size_t i = *end;
            while (i < m_bytes.size() && m_bytes[i] == ' ')
                ++i;
            // After a quoted key the colon needs no space behind it, unlike after a plain one.
            if (i >= m_bytes.size() || m_bytes[i] != ':')
                return std::nullopt;
            return std::pair {quotedKey(at, *end), i + 1};
        }
        for (std::size_t i = at; i < m_bytes.size(); ++i) {
            const char c = m_bytes[i];
            // A blank and a hash start a comment, so the colon in "a # b: c" makes no key.
            if ((c == ' ' || c == '\t') && i + 1 < m_bytes.size() && m_bytes[i + 1] == '#')
                return std::nullopt;
            if (c == '\n')
                return std::nullopt;
            if (c == ':') {
                const bool last = i + 1 == m_bytes.size();
                const char next = last ? ' ' : m_bytes[i + 1];
                // A colon inside a word doesn't end the key: "a:b: 1" passes the first colon, as b
                // follows it, and gives the key "a:b".
                if (next == ' ' || next == '\t' || next == '\n' || next == '\r') {
                    // Spaces before the colon are not part of the key, so "a : 1" gives "a".
                    std::size_t keyEnd = i;
                    while (keyEnd > at && m_bytes[keyEnd - 1] == ' ')
                        --keyEnd;
                    return std::pair {KelvorPlatform::repairedUTF8(std::string_view(m_bytes).substr(at, keyEnd - at)), i + 1};
                }
            }
        }
        return std::nullopt;
    }

    // The range includes both quotes. Single quotes are undone here, double quotes by the YAML
    // parser because of their escapes.
    std::string quotedKey(std::size_t start, std::size_t end) const
    {
        const std::string_view raw = std::string_view(m_bytes).substr(start, end - start);
        if (raw[0] == '\'') {
            std::string text;
            const auto inner = raw.substr(1, raw.size() - 2);
            for (std::size_t i = 0; i < inner.size(); ++i) {
                text += inner[i];
                // A doubled quote stands for one: the first is kept and its twin skipped, so
                // 'it''s' gives it's.
                if (inner[i] == '\'' && i + 1 < inner.size() && inner[i + 1] == '\'')
                    ++i;
            }
            return text;
        }
        // A key that can't be parsed doesn't stop the scan; its text is then the raw bytes with
        // the quotes.
        try {
            if (auto tree = YAMLTree::parse(raw); tree && tree->isScalar())
                return tree->scalarValue();
        } catch (const KelvorPlatform::Error&) {
        }
        return std::string(raw);
    }

    // Gives the offset after the closing quote, which may be lines further down. In double quotes
    // a backslash takes the next byte with it, so an escaped quote doesn't close; this may step
    // past the end, where the loop stops.
    std::optional<std::size_t> quotedEndIfClosed(std::size_t quote) const
    {
        const char q = m_bytes[quote];
        for (std::size_t i = quote + 1; i < m_bytes.size();) {
            const char c = m_bytes[i];
            if (q == '"' && c == '\\') {
                i += 2;
            } else if (c != q) {
                ++i;
            } else if (q == '\'' && i + 1 < m_bytes.size() && m_bytes[i + 1] == '\'') {
                i += 2;
            } else {
                return i + 1;
            }
        }
        return std::nullopt;
    }

    std::size_t quotedEnd(std::size_t quote) const
    {
        if (auto end = quotedEndIfClosed(quote))
            return *end;
        throw YAMLSpans::Failure(quote, "unclosed quote");
    }

    // Counts open brackets and skips quoted text whole. In "[a, {b: ']'}]" the depth goes 1, 2, 1,
    // 0, and the quoted bracket has no effect.
    std::size_t flowEnd(std::size_t open) const
    {
        std::size_t depth = 0;
        for (std::size_t i = open; i < m_bytes.size();) {
            const char c = m_bytes[i];
            if (c == '"' || c == '\'') {
                i = quotedEnd(i);
                continue;
            }
            if (c == '[' || c == '{') {
                ++depth;
            } else if (c == ']' || c == '}') {
                // Can't drop below zero: open is itself a bracket, so the depth is at least 1
                // until this returns.
                if (--depth == 0)
                    return i + 1;
            }
            ++i;
        }
        throw YAMLSpans::Failure(open, "unclosed flow collection");
    }

    // A hash ends the text only after a blank, so "a#b" stays whole. "a b  # c" stops before the
    // comment, and the trimming then leaves "a b".
    std::size_t plainEnd(std::size_t from) const
    {
        std::size_t i = from;
        while (i < m_bytes.size()) {
            const char c = m_bytes[i];
            if ((c == ' ' || c == '\t') && i + 1 < m_bytes.size() && m_bytes[i + 1] == '#')
                break;
            if (c == '\n' || c == '\r')
                break;
            ++i;
        }
        while (i > from && (m_bytes[i - 1] == ' ' || m_bytes[i - 1] == '\t'))
            --i;
        return i;
    }

    // The end of a line's text: its line feed, or the carriage return before it.
    std::size_t lineEnd(std::size_t from) const
    {
        std::size_t end = m_bytes.find('\n', from);
        if (end == std::string::npos)
            return m_bytes.size();
        if (end > from && m_bytes[end - 1] == '\r')
            --end;
        return end;
    }

    std::size_t blockEnd(std::size_t indicator, std::int64_t parentIndent) const
    {
        std::size_t headerEnd = m_bytes.find('\n', indicator);
        if (headerEnd == std::string::npos)
            headerEnd = m_bytes.size();
        std::optional<std::int64_t> explicitIndent;
        bool keep = false;
        for (std::size_t i = indicator + 1; i < headerEnd && m_bytes[i] != ' ' && m_bytes[i] != '\t'; ++i) {
            const char c = m_bytes[i];
            // An explicit digit counts from the parent's indent, with the root's -1 taken as 0:
            // "|2" under a key at column 2 means column 4.
            if (c >= '1' && c <= '9' && !explicitIndent)
                explicitIndent = std::max<std::int64_t>(parentIndent, 0) + (c - '0');
            if (c == '+')
                keep = true;
        }
        // A block without body lines ends with its header.
        std::size_t end = headerEnd;
        std::optional<std::int64_t> blockIndent = explicitIndent;
        const auto& starts = m_spans.m_lineStarts;
        std::size_t l = headerEnd < m_bytes.size() ? m_spans.line(headerEnd) + 1 : starts.size();
        // Lines are measured here instead of through nextContent(), because a line starting with a
        // hash is text inside a block scalar.
        for (; l < starts.size() && starts[l] < m_bytes.size(); ++l) {
            std::size_t i = starts[l];
            while (i < m_bytes.size() && m_bytes[i] == ' ')
                ++i;
            if (i == m_bytes.size())
                break;
            // Blank lines don't move the end. Those between text lines fall inside once a later
            // line moves it past them, and trailing ones stay outside.
            if (m_bytes[i] == '\n' || m_bytes[i] == '\r')
                continue;
            const std::int64_t d = std::int64_t(i - starts[l]);
            // The first line with text sets the indent when the header didn't. Under a key at
            // column 0, a first line at column 2 sets 2, and a later line at column 1 ends the
            // block.
            if (!blockIndent) {
                if (d <= parentIndent)
                    break;
                blockIndent = d;
            } else if (d < *blockIndent) {
                break;
            }
            end = lineEnd(i);
        }
        // With "+" the trailing blank lines belong to the value. The end stops on the last one's
        // line feed, not after it, so nextContent() still goes on from the right line.
        if (keep) {
            for (std::size_t next = m_spans.line(end) + 1; next < starts.size() && starts[next] < m_bytes.size(); ++next) {
                std::size_t i = starts[next];
                while (i < m_bytes.size() && m_bytes[i] == ' ')
                    ++i;
                if (i == m_bytes.size() || m_bytes[i] != '\n')
                    break;
                end = i;
            }
        }
        return end;
    }

    YAMLSpan scalar(std::size_t at, std::int64_t parentIndent) const
    {
        YAMLSpan span;
        span.start = at;
        // The indent of the parent, not the scalar's own column, unlike for lists and maps.
        span.indent = parentIndent;
        switch (m_bytes[at]) {
        case '!':
        case '&':
        case '*':
            // The scanner doesn't resolve these, so it refuses them instead of taking them for
            // plain text.
            throw YAMLSpans::Failure(at, "anchor, alias or tag");
        case '"':
            span.style = YAMLSpan::Style::double_;
            span.end = quotedEnd(at);
            break;
        case '\'':
            span.style = YAMLSpan::Style::single;
            span.end = quotedEnd(at);
            break;
        case '|':
            span.style = YAMLSpan::Style::literal;
            span.end = blockEnd(at, parentIndent);
            break;
        case '>':
            span.style = YAMLSpan::Style::folded;
            span.end = blockEnd(at, parentIndent);
            break;
        case '[':
        case '{':
            span.style = YAMLSpan::Style::flow;
            span.end = flowEnd(at);
            break;
        default:
            span.style = YAMLSpan::Style::plain;
            span.end = plainEnd(at);
            // A plain scalar runs on over deeper lines: in "a: b\n  c\nd: 1" the value ends after
            // c, since d is back at column 0.
            for (auto next = m_spans.nextContent(span.end); next && column(*next) > parentIndent;
                 next = m_spans.nextContent(span.end))
                span.end = plainEnd(*next);
        }
        return span;
    }

    // Both refer to the YAMLSpans being scanned, which must outlive the scanner.
    const YAMLSpans& m_spans;
    const std::string& m_bytes;
};

// Scans anew on each call. Text with no content gives nothing, while a Failure passes through to
// the caller.
std::optional<YAMLSpan> YAMLSpans::root() const
{
    return YAMLSpanScanner(*this).root();
}

} // namespace TrevixKit
