/*
 * Keeps undo and redo as two stacks of whole texts, with m_current as the text between them.
 * Callers pass the field's present text; when it isn't m_current, an edit, undo or redo first
 * empties both stacks, while canUndo() and canRedo() just answer no. edited() compares the two
 * texts to spot a single typed or deleted character, which can extend the last step instead of
 * adding one. Undo and redo share stepOver() with the stacks swapped.
 */
#include <KelvorTrevix/model/shared/MarkedHistory.h>

#include <algorithm>

namespace KelvorTrevix {
namespace {

bool continuationByte(const std::string& text, std::size_t at)
{
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

// The part of `before` and of `after` that differs, as offsets: [begin, beforeEnd) became
// [begin, afterEnd). Whole characters.
struct Change {
    std::size_t begin, beforeEnd, afterEnd;
};

Change changeBetween(const std::string& before, const std::string& after)
{
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    // Limiting the suffix to what the prefix left keeps the two from overlapping: "aa" to "aaa"
    // gives prefix 2 and suffix 0, so the insertion is [2, 3).
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    // é (C3 A9) and è (C3 A8) share their first byte; stepping back to 0 makes the change cover
    // the whole character.
    while (prefix > 0 && (continuationByte(before, prefix) || continuationByte(after, prefix)))
        --prefix;
    while (suffix > 0 && (continuationByte(before, before.size() - suffix) || continuationByte(after, after.size() - suffix)))
        --suffix;
    return {prefix, before.size() - suffix, after.size() - suffix};
}

// Whether [begin, end) of `text` is one character.
bool oneCharacter(const std::string& text, std::size_t begin, std::size_t end)
{
    if (end <= begin)
        return false;
    std::size_t next = begin + 1;
    while (continuationByte(text, next))
        ++next;
    return next == end;
}

} // namespace

void MarkedHistory::restart(const std::string& current)
{
    m_undo.clear();
    m_redo.clear();
    m_current = current;
    // Tells a history that ends at an empty text from one that hasn't started.
    m_known = true;
    m_run = Run::none;
}

void MarkedHistory::edited(const std::string& before, const std::string& after, std::size_t cursor, bool joined)
{
    if (!follows(before))
        restart(before);
    if (after == before)
        return;
    const Change change = changeBetween(before, after);
    const bool typed = change.beforeEnd == change.begin && oneCharacter(after, change.begin, change.afterEnd) && cursor == change.afterEnd;
    const bool deleted = change.afterEnd == change.begin && oneCharacter(before, change.begin, change.beforeEnd);
    // A key that goes on from where the last one left the caret joins its step.
    const bool goesOn = (typed && m_run == Run::typing && change.begin == m_runEnd)
        || (deleted && m_run == Run::deleting && (change.begin == m_runEnd || change.beforeEnd == m_runEnd));
    // While a run goes on, the text from before its first key is already the top undo step, so
    // `before` isn't stored. A joined edit with no step to join gets its own.
    if (!(joined && !m_undo.empty()) && !goesOn) {
        m_undo.push_back(before);
        if (m_undo.size() > keptSteps)
            m_undo.erase(m_undo.begin());
    }
    m_redo.clear();
    m_current = after;
    m_run = typed ? Run::typing : deleted ? Run::deleting : Run::none;
    // Backspace leaves the caret at `begin`, where the next one's beforeEnd falls; with forward
    // Delete the next change begins there again.
    m_runEnd = typed ? change.afterEnd : change.begin;
}

std::optional<MarkedHistory::Step> MarkedHistory::undo(const std::string& current)
{
    return stepOver(current, m_undo, m_redo);
}

std::optional<MarkedHistory::Step> MarkedHistory::redo(const std::string& current)
{
    return stepOver(current, m_redo, m_undo);
}

std::optional<MarkedHistory::Step> MarkedHistory::stepOver(const std::string& current, std::vector<std::string>& from,
                                                           std::vector<std::string>& to)
{
    if (!follows(current))
        restart(current);
    if (from.empty())
        return std::nullopt;
    std::string restored = std::move(from.back());
    from.pop_back();
    to.push_back(current);
    m_current = restored;
    // The next key starts a step of its own, even where the old run stopped.
    m_run = Run::none;
    const std::size_t cursor = changeBetween(current, restored).afterEnd;
    return Step {std::move(restored), cursor};
}

bool MarkedHistory::canUndo(const std::string& current) const
{
    return follows(current) && !m_undo.empty();
}

bool MarkedHistory::canRedo(const std::string& current) const
{
    return follows(current) && !m_redo.empty();
}

} // namespace KelvorTrevix
