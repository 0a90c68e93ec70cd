#include <KelvorTrevix/model/shared/OutsideText.h>
#include <platform/BidiIsolation.h>
#include <platform/OutsideMarks.h>
#include <platform/UTF8Scalars.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace KelvorTrevix {
namespace {

bool invisible(char32_t c)
{
    return KelvorPlatform::isInvisible(c);
}

void appendEscape(std::string& out, char32_t c)
{
    KelvorPlatform::appendMark(out, c);
}

// Where the shown text of visibleText differs from the exact text: an escape for an invisible
// character, U+FFFD for a byte of invalid UTF-8. Everything between is the same bytes.
struct Mark {
    std::size_t shownBegin, shownEnd, exactBegin, exactEnd;
};

std::vector<Mark> marksOf(std::string_view text)
{
    std::vector<Mark> marks;
    std::size_t shown = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const char32_t c = KelvorPlatform::nextScalar(text, at);
        std::size_t length = at - start;
        if (invisible(c)) {
            std::string escape;
            appendEscape(escape, c);
            marks.push_back({shown, shown + escape.size(), start, at});
            length = escape.size();
        } else if (c == 0xFFFD && length == 1) {
            marks.push_back({shown, shown + 3, start, at});
            length = 3;
        }
        shown += length;
    }
    return marks;
}

// The mark that `shown` falls strictly inside, if any.
const Mark* markAround(const std::vector<Mark>& marks, std::size_t shown)
{
    const auto found = std::find_if(marks.begin(), marks.end(), [shown](const Mark& mark) { return mark.shownEnd > shown; });
    return found != marks.end() && found->shownBegin < shown ? &*found : nullptr;
}

// A shown offset that falls inside no mark, as an offset of the exact text.
std::size_t exactAt(const std::vector<Mark>& marks, std::size_t shown)
{
    std::size_t exact = shown;
    for (const Mark& mark : marks) {
        if (mark.shownEnd > shown)
            break;
        exact = mark.exactEnd + (shown - mark.shownEnd);
    }
    return exact;
}

bool continuationByte(std::string_view text, std::size_t at)
{
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

} // namespace

std::string visibleText(std::string_view text)
{
    return KelvorPlatform::markedText(text);
}

bool showsMarks(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            ++at;   // printable ASCII, most of any text
            continue;
        }
        const std::size_t start = at;
        const char32_t c = KelvorPlatform::nextScalar(text, at);
        if (invisible(c) || (c == 0xFFFD && at - start == 1))
            return true;
    }
    return false;
}

std::string isolated(std::string_view text)
{
    return KelvorPlatform::bidiIsolated(text);
}

std::string shownName(std::string_view text)
{
    return isolated(visibleText(text));
}

namespace MarkedText {

Edit edited(std::string_view exact, std::string_view shown, std::size_t cursor, std::optional<Replaced> replaced)
{
    const std::string before = visibleText(exact);
    const auto marks = marksOf(exact);
    cursor = std::min(cursor, shown.size());
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string_view inserted;
    // The field's own account, where the text bears it out: the part replaced, and what the
    // user put there, ending at the caret. A deletion without a selection doesn't fit it (it
    // removed what the caret stood beside) and is told from what changed.
    const auto fits = [&](const Replaced& part) {
        if (part.begin > part.end || part.end > before.size())
            return false;
        const std::size_t tail = before.size() - part.end;
        return shown.size() >= part.begin + tail && cursor == shown.size() - tail
            && shown.substr(0, part.begin) == std::string_view(before).substr(0, part.begin)
            && shown.substr(shown.size() - tail) == std::string_view(before).substr(part.end)
            && (part.begin != part.end || shown.size() > before.size());
    };
    if (replaced && fits(*replaced)) {
        begin = replaced->begin;
        end = replaced->end;
        inserted = shown.substr(begin, cursor - begin);
    } else {
        const std::size_t shorter = std::min(before.size(), shown.size());
        std::size_t prefix = 0;
        while (prefix < shorter && before[prefix] == shown[prefix])
            ++prefix;
        std::size_t suffix = 0;
        while (suffix < shorter && before[before.size() - 1 - suffix] == shown[shown.size() - 1 - suffix])
            ++suffix;
        // The change ends at the caret: what is typed twice in a row, or next to the same
        // characters, is placed where the user put it.
        suffix = std::min(suffix, shown.size() - cursor);
        prefix = std::min(prefix, shorter - suffix);
        while (prefix > 0 && continuationByte(shown, prefix))
            --prefix;
        while (suffix > 0 && continuationByte(shown, shown.size() - suffix))
            --suffix;
        begin = prefix;
        end = before.size() - suffix;
        inserted = shown.substr(prefix, shown.size() - suffix - prefix);
    }
    if (begin == end) {
        // Only an insertion: inside a mark it goes after the mark.
        if (const Mark* mark = markAround(marks, begin))
            begin = end = mark->shownEnd;
    } else {
        if (const Mark* mark = markAround(marks, begin))
            begin = mark->shownBegin;
        if (const Mark* mark = markAround(marks, end))
            end = mark->shownEnd;
    }
    const std::size_t exactBegin = exactAt(marks, begin);
    const std::size_t exactEnd = exactAt(marks, end);
    Edit edit;
    edit.exact.reserve(exact.size() + inserted.size());
    edit.exact.append(exact.substr(0, exactBegin));
    edit.exact.append(inserted);
    edit.exact.append(exact.substr(exactEnd));
    edit.cursor = exactBegin + inserted.size();
    return edit;
}

std::size_t shownOffset(std::string_view exact, std::size_t exactOffset)
{
    exactOffset = std::min(exactOffset, exact.size());
    std::size_t shown = exactOffset;
    for (const Mark& mark : marksOf(exact)) {
        if (mark.exactEnd > exactOffset)
            break;
        shown = mark.shownEnd + (exactOffset - mark.exactEnd);
    }
    return shown;
}

std::string exactPart(std::string_view exact, std::size_t shownBegin, std::size_t shownEnd)
{
    const auto marks = marksOf(exact);
    const std::size_t shownSize = shownOffset(exact, exact.size());
    shownEnd = std::min(shownEnd, shownSize);
    shownBegin = std::min(shownBegin, shownEnd);
    if (const Mark* mark = markAround(marks, shownBegin))
        shownBegin = mark->shownBegin;
    if (const Mark* mark = markAround(marks, shownEnd))
        shownEnd = mark->shownEnd;
    const std::size_t begin = exactAt(marks, shownBegin);
    return std::string(exact.substr(begin, exactAt(marks, shownEnd) - begin));
}

} // namespace MarkedText

} // namespace KelvorTrevix
