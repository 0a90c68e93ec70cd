/*
 * Decides what a paste into a one-line field becomes. Text that command() recognises can go to
 * apply(), which imports it and overwrites the tab's request; other text can go through
 * singleLine(), which flattens it for the field. Only apply() changes a tab.
 */
#include <KelvorTrevix/model/request/CurlPaste.h>

#include <TrevixKit/connections/ConnectionText.h>
#include <TrevixKit/importing/Importer.h>
#include <platform/Text.h>

namespace KelvorTrevix::CurlPaste {

std::optional<std::string> command(std::string_view pasted)
{
    std::string trimmed = TrevixKit::trimWhitespace(pasted);
    // substr stops at the end of shorter text, so a short paste is no error. A lone "curl " is
    // trimmed to "curl" and therefore gives none.
    if (!KelvorPlatform::asciiLowercased(std::string_view(trimmed).substr(0, 5)).starts_with("curl "))
        return std::nullopt;
    return trimmed;
}

std::string singleLine(std::string_view pasted)
{
    std::string result;
    // Each replacement is no longer than the bytes it stands for, so this capacity is enough for
    // the whole result.
    result.reserve(pasted.size());
    for (std::size_t i = 0; i < pasted.size(); ++i) {
        const auto byte = static_cast<unsigned char>(pasted[i]);
        if (byte >= 0x0A && byte <= 0x0D) {
            result += ' ';
        } else if (byte == 0xC2 && i + 1 < pasted.size() && static_cast<unsigned char>(pasted[i + 1]) == 0x85) {
            result += ' ';   // U+0085 NEXT LINE
            ++i;
        } else if (byte == 0xE2 && i + 2 < pasted.size() && static_cast<unsigned char>(pasted[i + 1]) == 0x80
                   && (static_cast<unsigned char>(pasted[i + 2]) == 0xA8 || static_cast<unsigned char>(pasted[i + 2]) == 0xA9)) {
            result += ' ';   // U+2028 LINE SEPARATOR, U+2029 PARAGRAPH SEPARATOR
            // Skips the two remaining bytes of the sequence, which would otherwise be copied as
            // broken UTF-8.
            i += 2;
        } else {
            result += pasted[i];
        }
    }
    return result;
}

std::optional<std::string> apply(RequestTab& tab, std::string_view command)
{
    std::optional<TrevixKit::ImportedItem> imported;
    // The import finishes before the tab is touched, which is what keeps a failed command from
    // leaving it half changed.
    try {
        imported = TrevixKit::Importer::importText(command);
    } catch (const KelvorPlatform::Error& error) {
        return error.description();
    }
    const TrevixKit::Item* item = imported->request();
    // Returns the same as a success, so the caller can't tell from the result that nothing was
    // applied.
    if (!item || !item->request)
        return std::nullopt;
    tab.request.set(*item->request);
    tab.behavior.set(item->behavior);
    if (!tab.itemID().get())
        tab.name().set(item->name);
    tab.section.set(item->request->body.mode != TrevixKit::RequestBody::Mode::none ? RequestSection::body
                                                                                   : RequestSection::params);
    return std::nullopt;
}

} // namespace KelvorTrevix::CurlPaste
