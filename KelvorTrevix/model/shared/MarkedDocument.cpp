/*
 * Holds an exact text beside its shown form and makes the two change together. edited() maps a
 * change back through MarkedText but stores no step, so an undo can bring that text back exactly
 * only once remember() has been called for it. restored() looks the exact text up by step number.
 */
#include <KelvorTrevix/model/shared/MarkedDocument.h>
#include <KelvorTrevix/model/shared/OutsideText.h>

namespace KelvorTrevix {

bool MarkedDocument::needed(std::string_view text)
{
    for (std::size_t from = 0;;) {
        const std::size_t crlf = text.find("\r\n", from);
        if (showsMarks(text.substr(from, crlf == std::string_view::npos ? std::string_view::npos : crlf - from)))
            return true;
        if (crlf == std::string_view::npos)
            return false;
        from = crlf + 2;
    }
}

void MarkedDocument::reset(std::string exact, std::size_t step)
{
    m_exact = std::move(exact);
    m_shown = visibleText(m_exact);
    m_steps.clear();
    remember(step);
}

std::size_t MarkedDocument::edited(std::string_view now, std::size_t cursor, std::optional<MarkedText::Replaced> replaced)
{
    auto edit = MarkedText::edited(m_exact, now, cursor, replaced);
    m_exact = std::move(edit.exact);
    m_shown = visibleText(m_exact);
    return MarkedText::shownOffset(m_exact, edit.cursor);
}

bool MarkedDocument::changedByItsOwnLetters(MarkedText::Replaced part) const
{
    if (part.begin > part.end || part.end > m_shown.size())
        return false;
    return exactPart(part.begin, part.end) != std::string_view(m_shown).substr(part.begin, part.end - part.begin);
}

void MarkedDocument::restored(std::string_view now, std::size_t step, std::size_t cursor)
{
    const auto found = m_steps.find(step);
    // The number alone isn't enough: the remembered text must also show as `now`. Later steps stay
    // in the map, so a redo can still find them.
    if (found != m_steps.end() && visibleText(found->second) == now) {
        m_exact = found->second;
        m_shown = std::string(now);
        return;
    }
    edited(now, cursor);
}

void MarkedDocument::remember(std::size_t step)
{
    // After an undo from step 5 to 3, an edit remembered as 4 drops 5 and replaces the old 4.
    m_steps.erase(m_steps.upper_bound(step), m_steps.end());
    m_steps.insert_or_assign(step, m_exact);
    while (m_steps.size() > rememberedSteps)
        m_steps.erase(m_steps.begin());
}

std::string MarkedDocument::exactPart(std::size_t shownBegin, std::size_t shownEnd) const
{
    return MarkedText::exactPart(m_exact, shownBegin, shownEnd);
}

} // namespace KelvorTrevix
