#pragma once
// A text edited at one place at a time, held with a gap at the last edit: keys typed at one
// place cost what they insert, and the bytes after the place move only when the place moves
// or the whole text is read.
#include <cstddef>
#include <string>
#include <string_view>

namespace KelvorTrevix {

class GapText {
public:
    GapText() = default;
    explicit GapText(std::string text) : m_bytes(std::move(text)) {}
    // `text` with the room a gap would get already reserved, so that the first edits don't
    // move it to a larger block: for a text that is about to be typed into.
    static GapText withRoom(std::string_view text);
    // That room for a text of `length` bytes: a string reserved with it becomes such a text.
    static std::size_t roomFor(std::size_t length) { return room(length, 0); }

    std::size_t size() const { return m_bytes.size() - m_gap; }
    char operator[](std::size_t at) const { return m_bytes[at < m_at ? at : at + m_gap]; }
    // The whole text in one piece: closes the gap, which moves the bytes after it. A text read
    // so stays in one piece, unchanged, until the next edit.
    const std::string& str();
    // Whether `length` bytes from `start` are `bytes`, read across the gap.
    bool matches(std::size_t start, std::size_t length, std::string_view bytes) const;

    // Replaces `removed` bytes from `start` by `inserted`, and leaves the gap after them for
    // the next edit there.
    void edit(std::size_t start, std::size_t removed, std::string_view inserted);
    // The same, leaving the text in one piece when it was (one move of the bytes after).
    void replace(std::size_t start, std::size_t removed, std::string_view inserted);

private:
    // The gap opened for an edit of `inserted` bytes in a text of `length`: a long run of keys.
    static std::size_t room(std::size_t length, std::size_t inserted);
    void moveGap(std::size_t to);
    void widenGap(std::size_t atLeast);

    // The text before the gap, the gap, then the text after it.
    std::string m_bytes;
    std::size_t m_at = 0;
    std::size_t m_gap = 0;
};

} // namespace KelvorTrevix
