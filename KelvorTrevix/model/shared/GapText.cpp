/*
 * Keeps m_bytes as text, gap, text, and makes an edit by moving the gap to its place, letting it
 * swallow the removed bytes and copying the new ones into its front. Callers' offsets count text
 * only, so a read at or past m_at has to skip m_gap. str() pushes the gap to the end and cuts it
 * off; replace() then works on the plain string until edit() opens a gap again.
 */
#include <KelvorTrevix/model/shared/GapText.h>

#include <algorithm>
#include <cstring>

namespace KelvorTrevix {

GapText GapText::withRoom(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size() + room(text.size(), 0));
    bytes.assign(text);
    return GapText(std::move(bytes));
}

// A text of 160000 bytes gets 10000, one of 1000 gets 4096, and a larger insertion gets its own
// size.
std::size_t GapText::room(std::size_t length, std::size_t inserted)
{
    // A sixteenth of the text, and never less than a page.
    return std::max({inserted, length / 16, std::size_t(4096)});
}

const std::string& GapText::str()
{
    if (m_gap) {
        const std::size_t length = size();
        moveGap(length);
        m_bytes.resize(length);   // keeps the block: the gap's room stays for the next edit
        m_gap = 0;
    }
    return m_bytes;
}

bool GapText::matches(std::size_t start, std::size_t length, std::string_view bytes) const
{
    if (bytes.size() != length || start > size() || length > size() - start)
        return false;
    const std::string_view before(m_bytes.data(), m_at);
    const std::string_view after(m_bytes.data() + m_at + m_gap, m_bytes.size() - m_at - m_gap);
    // With the gap at 5, four bytes from 3 are two from before it and two from the start of what
    // follows it.
    const std::size_t head = start < m_at ? std::min(length, m_at - start) : 0;
    if (before.substr(std::min(start, m_at), head) != bytes.substr(0, head))
        return false;
    return head == length || after.substr(start + head - m_at, length - head) == bytes.substr(head);
}

// The caller keeps start + removed within size(), and `inserted` must not point into this text,
// whose bytes shift as the gap moves.
void GapText::edit(std::size_t start, std::size_t removed, std::string_view inserted)
{
    moveGap(start);
    m_gap += removed;   // the removed bytes follow the gap
    if (inserted.size() > m_gap)
        widenGap(inserted.size());
    std::memcpy(m_bytes.data() + m_at, inserted.data(), inserted.size());
    m_at += inserted.size();
    m_gap -= inserted.size();
}

void GapText::replace(std::size_t start, std::size_t removed, std::string_view inserted)
{
    if (m_gap)
        edit(start, removed, inserted);
    else
        m_bytes.replace(start, removed, inserted);
}

void GapText::moveGap(std::size_t to)
{
    char* bytes = m_bytes.data();
    if (to < m_at)
        std::memmove(bytes + to + m_gap, bytes + to, m_at - to);
    else if (to > m_at)
        std::memmove(bytes + m_at, bytes + m_at + m_gap, to - m_at);
    m_at = to;
}

void GapText::widenGap(std::size_t atLeast)
{
    const std::size_t text = size();
    const std::size_t wanted = room(text, atLeast);
    // Measured before the resize, as it needs the old block's size.
    const std::size_t after = m_bytes.size() - m_at - m_gap;
    m_bytes.resize(text + wanted);
    std::memmove(m_bytes.data() + m_at + wanted, m_bytes.data() + m_at + m_gap, after);
    m_gap = wanted;
}

} // namespace KelvorTrevix
