/*
 * Replaces secret values in text with placeholders, also where a value appears percent-encoded or
 * JSON-escaped. The constructor does the costly part once: it expands each secret into its encoded
 * forms and keeps them as a list of byte targets, longest first. mask() then only reads that list,
 * claims the places where targets occur, and rebuilds the text around them, reporting the labels
 * of what it hid. The order of the list decides which target wins an overlap, so the two must be
 * changed together.
 */
#include <TrevixKit/execution/SecretMask.h>
#include <TrevixKit/model/JSONWriter.h>
#include <platform/PercentEncoding.h>
#include <platform/Text.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>

namespace TrevixKit {
namespace {

constexpr std::size_t minimumCharacters = 4;

// Keeps letters, marks and digits of every script and "-._~"; every other UTF-8 byte
// becomes %XX.
std::string percentEncodedAlphanumerics(std::string_view value)
{
    std::string out;
    out.reserve(value.size() * 3);
    const auto* bytes = reinterpret_cast<const uint8_t*>(value.data());
    const int32_t length = int32_t(value.size());
    int32_t index = 0;
    while (index < length) {
        const int32_t start = index;
        UChar32 c;
        U8_NEXT(bytes, index, length, c);
        // U8_NEXT yields a negative value for ill-formed UTF-8, so such bytes fail this test and
        // are escaped one by one. "pä s/1" becomes "pä%20s%2F1".
        const bool keep = c >= 0
            && ((U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0 || c == '-' || c == '.'
                || c == '_' || c == '~');
        if (keep)
            out.append(value.substr(std::size_t(start), std::size_t(index - start)));
        else
            for (int32_t i = start; i < index; ++i)
                KelvorPlatform::appendPercentEscape(out, bytes[i]);
    }
    return out;
}

// Resumes the search after the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, or the search would never advance.
std::string replacingAll(std::string text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Code points above 127 as \uXXXX per UTF-16 code unit, lower-case hex.
std::string unicodeEscaped(std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = int32_t(text.size());
    int32_t index = 0;
    while (index < length) {
        UChar32 c;
        U8_NEXT(bytes, index, length, c);
        if (c >= 0 && c < 128) {
            out += char(c);
            continue;
        }
        if (c < 0)
            c = 0xFFFD;
        char16_t units[2];
        int count = 0;
        if (c > 0xFFFF) {
            units[count++] = char16_t(U16_LEAD(c));
            units[count++] = char16_t(U16_TRAIL(c));
        } else {
            units[count++] = char16_t(c);
        }
        for (int i = 0; i < count; ++i) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(units[i] >> shift) & 0xF];
        }
    }
    return out;
}

// The JSON string form of a value without its quotation marks; none when it cannot be
// written (a quoted form always has at least the two marks).
std::optional<std::string> jsonStringBody(std::string_view value, bool escapeSlashes)
{
    try {
        const std::string quoted = JSONWriter::quoted(value, escapeSlashes);
        if (quoted.size() < 2)
            return std::nullopt;
        return quoted.substr(1, quoted.size() - 2);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

// The spellings of one value to search for, without duplicates and with the plain value first.
// "abcd" yields one form, as no encoding changes it; "a bcd" yields "a bcd", "a%20bcd" and
// "a+bcd".
std::vector<std::string> SecretMask::encodedForms(std::string_view value)
{
    std::vector<std::string> forms;
    auto add = [&forms](std::string form) {
        if (std::find(forms.begin(), forms.end(), form) == forms.end())
            forms.push_back(std::move(form));
    };
    add(std::string(value));
    const std::string percent = percentEncodedAlphanumerics(value);
    add(percent);
    // The form-encoded spelling. A plus sign in the value is already %2B here, so each "+"
    // produced stands for a space.
    add(replacingAll(percent, "%20", "+"));
    if (auto json = jsonStringBody(value, true)) {
        add(*json);
        // Applied to the JSON body, not the raw value, so quotes and backslashes are already
        // escaped and pass through as ASCII.
        add(unicodeEscaped(*json));
    }
    if (auto json = jsonStringBody(value, false)) {
        add(*json);
        add(unicodeEscaped(*json));
    }
    return forms;
}

SecretMask::SecretMask(std::vector<Secret> secrets, std::string unnamed)
    : m_secrets(std::move(secrets))
{
    // Named secrets first, so that a value both named and unnamed is shown as a reference.
    std::vector<const Secret*> ordered;
    for (const auto& secret : m_secrets)
        if (secret.name)
            ordered.push_back(&secret);
    for (const auto& secret : m_secrets)
        if (!secret.name)
            ordered.push_back(&secret);

    for (const Secret* secret : ordered) {
        // Shorter values are left unmasked, as they would match ordinary text. This also keeps out
        // the empty value, on which the search loop in mask() would never advance.
        if (KelvorPlatform::characterCount(secret->value, minimumCharacters) < minimumCharacters)
            continue;
        const std::string replacement = secret->name ? "{{" + *secret->name + "}}" : unnamed;
        const std::string label = secret->name ? *secret->name : unnamed;
        for (auto& form : encodedForms(secret->value)) {
            // The first secret to claim a spelling keeps it, which is what makes the named-first
            // order above take effect.
            const bool known = std::any_of(m_targets.begin(), m_targets.end(),
                                           [&form](const Target& target) { return target.bytes == form; });
            if (!known)
                m_targets.push_back({std::move(form), replacement, label});
        }
    }
    // Longest first; equally long targets keep the order in which they were added.
    std::vector<std::size_t> order(m_targets.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // mask() lets earlier targets claim text first. With secrets "abcd" and "abcdef", the text
    // "abcdef" must go to the longer one; otherwise "ef" would stay readable. The index breaks
    // ties because std::sort is not stable.
    std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        const std::size_t lengthA = m_targets[a].bytes.size();
        const std::size_t lengthB = m_targets[b].bytes.size();
        return lengthA != lengthB ? lengthA > lengthB : a < b;
    });
    std::vector<Target> sorted;
    sorted.reserve(order.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(m_targets[i]));
    m_targets = std::move(sorted);
}

SecretMask::Masked SecretMask::mask(std::string_view text) const
{
    if (m_targets.empty() || text.empty())
        return {std::string(text), {}};

    struct Occurrence {
        std::size_t start;
        const Target* target;
    };
    std::vector<Occurrence> accepted;
    // One flag per byte of the input, set once an accepted occurrence owns it.
    std::vector<bool> covered(text.size(), false);
    for (const auto& target : m_targets) {
        const std::size_t length = target.bytes.size();
        for (std::size_t at = text.find(target.bytes); at != std::string_view::npos;
             at = text.find(target.bytes, at + length)) {
            const auto first = covered.begin() + std::ptrdiff_t(at);
            // An occurrence touching a byte already claimed is dropped whole, so accepted ones
            // never overlap and the rebuild below can copy the gaps between them.
            if (std::find(first, first + std::ptrdiff_t(length), true) != first + std::ptrdiff_t(length))
                continue;
            std::fill(first, first + std::ptrdiff_t(length), true);
            accepted.push_back({at, &target});
        }
    }
    if (accepted.empty())
        return {std::string(text), {}};

    // Occurrences were gathered target by target; the rebuild needs them in text order. Their
    // starts are distinct, so ties cannot arise.
    std::sort(accepted.begin(), accepted.end(),
              [](const Occurrence& a, const Occurrence& b) { return a.start < b.start; });
    Masked result;
    std::size_t position = 0;
    // Copies from the original text, so inserted placeholders are never searched themselves. With
    // "abcd" named "key", "x=abcd;" gives "x=", then "{{key}}", and position moves from 0 to 6,
    // leaving ";" for the final append.
    for (const auto& occurrence : accepted) {
        result.text.append(text.substr(position, occurrence.start - position));
        result.text += occurrence.target->replacement;
        result.hidden.insert(occurrence.target->label);
        position = occurrence.start + occurrence.target->bytes.size();
    }
    result.text.append(text.substr(position));
    // Matching works on bytes, so the joined pieces are repaired as a whole. The early returns
    // above hand the text back unchanged instead.
    result.text = KelvorPlatform::repairedUTF8(result.text);
    return result;
}

} // namespace TrevixKit
