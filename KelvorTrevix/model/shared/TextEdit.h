#pragma once
// One edit of a text: `removed` bytes from `start` replaced by `inserted` (UTF-8 offsets).
// A key in a large text is handed on as this, so that what follows the view moves the bytes
// after the edit instead of comparing and copying the whole text.
#include <cstddef>
#include <string>

namespace KelvorTrevix {

struct TextEdit {
    std::size_t start = 0;
    std::size_t removed = 0;
    std::string inserted;

    bool operator==(const TextEdit&) const = default;
};

// Whether `edit` lies within `text` and leaves a text of `size` bytes: an edit made against
// another text mostly doesn't.
inline bool editFits(const std::string& text, const TextEdit& edit, std::size_t size)
{
    return edit.start <= text.size() && edit.removed <= text.size() - edit.start
           && text.size() - edit.removed + edit.inserted.size() == size;
}

// Whether applying `edit` would leave `text` as it is.
inline bool editChangesNothing(const std::string& text, const TextEdit& edit)
{
    return edit.removed == edit.inserted.size() && text.compare(edit.start, edit.removed, edit.inserted) == 0;
}

} // namespace KelvorTrevix
