/*
 * Prepares large body text for display by laying JSON out again and by breaking lines that are too
 * long. The JSON path first runs the full parser with a builder that stores nothing, then lays the
 * text out in a second loop that relies on that check and does no error handling of its own. Line
 * breaking works on any text and can shift token ranges along with it. Offsets into the text are
 * bytes, but token ranges are UTF-16 units, so breaks are converted before the ranges move.
 */
#include <KelvorTrevix/model/request/ShownBodyText.h>

#include <json/JSONFormatter.h>
#include <json/JSONParser.h>
#include <json/JSONReader.h>

#include <algorithm>
#include <cstring>

namespace KelvorTrevix::ShownBodyText {

namespace {

using ParseError = KelvorJSON::JSONSource::ParseError;

// Checks the grammar and keeps nothing: the same rules as the JSON reader, without its tree.
struct NoTree {
    // Empty types: the parser passes them around as its results, so checking a large text
    // allocates nothing for values, members or elements.
    struct Value {};
    struct Array {};
    struct Object {};
    Value string(std::size_t, std::size_t, bool) { return {}; }
    Value number(std::size_t, std::size_t) { return {}; }
    Value boolean(std::size_t, std::size_t, bool) { return {}; }
    Value null(std::size_t, std::size_t) { return {}; }
    Array beginArray(std::size_t) { return {}; }
    void element(Array&, Value&&) {}
    Value endArray(Array&, std::size_t, std::size_t) { return {}; }
    Object beginObject(std::size_t) { return {}; }
    void member(Object&, std::size_t, std::size_t, bool, Value&&) {}
    Value endObject(Object&, std::size_t, std::size_t) { return {}; }
};

// Whether a parse that stopped with `error` read a text that only ends too soon.
bool endsTooSoon(std::string_view text, const ParseError& error)
{
    // The first three kinds can only come from a text that stops inside something. For the others
    // the place of the error decides: at the very end of the text it counts as a cut, anywhere
    // before it as a real mistake.
    switch (error.kind()) {
    case ParseError::Kind::unexpectedEnd:
    case ParseError::Kind::unterminatedString:
    case ParseError::Kind::shortUnicodeEscape:
        return true;
    case ParseError::Kind::unexpectedCharacter: {
        // A literal cut inside: "tr", "fals", "nul".
        if (error.offset() >= text.size())
            return true;
        // The rest must be shorter than the literal and match its start. For "[tr" the rest "tr"
        // begins "true", so the text was cut; for "[trx" the rest "trx" begins no literal, so the
        // text is wrong.
        const std::string_view rest = text.substr(error.offset());
        for (std::string_view literal : {"true", "false", "null"})
            if (rest.size() < literal.size() && literal.starts_with(rest))
                return true;
        return false;
    }
    default:
        return error.offset() >= text.size();
    }
}

bool isLayoutSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// In checked JSON a number or literal runs up to one of these characters or to the end of the
// text, so the layout loop needs no number syntax.
bool endsScalar(char c)
{
    return isLayoutSpace(c) || c == ',' || c == ':' || c == ']' || c == '}';
}

// Counts lead bytes and skips continuation bytes (10xxxxxx). A lead byte from 0xF0 up starts a
// four-byte character, which is a surrogate pair in UTF-16 and counts 2; "é" has two bytes and
// counts 1.
std::size_t utf16Units(std::string_view text)
{
    std::size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

} // namespace

std::optional<std::string> reindentedJSON(std::string_view input, std::size_t indentWidth, bool cutShort)
{
    const std::string_view text = KelvorJSON::JSONFormatter::trimmed(input);
    // A lone string, number or literal is turned down here, before any parsing.
    if (text.empty() || (text.front() != '{' && text.front() != '['))
        return std::nullopt;
    KelvorJSON::JSONSource::Options options;
    // Refusing everything doubtful now lets the loop below copy strings and numbers unchanged. The
    // depth limit is the JSON reader's own, so both give up at the same nesting.
    options.strict = true;
    options.maxDepth = KelvorJSON::JSONReader::maxDepth;
    options.refuseInvalidUTF8 = true;
    options.refuseLoneSurrogates = true;
    options.refuseNumbersOutOfRange = true;
    try {
        NoTree builder;
        KelvorJSON::jsonparse::Parser<NoTree>(text, options, builder).parseDocument();
    } catch (const ParseError& error) {
        // A complete text must parse without error. A partial one may fail, but only because it
        // ends; the layout loop then runs on what there is.
        if (!cutShort || !endsTooSoon(text, error))
            return std::nullopt;
    }

    // The formatter's layout, in one pass over text known to be JSON (or the start of it).
    std::string out;
    // A guess at the room for added line breaks and indentation, to save reallocations; the string
    // still grows if it is too small.
    out.reserve(text.size() + text.size() / 2);
    std::vector<bool> inObject;
    std::size_t depth = 0;
    // Uses the depth at the moment of the call, so openers raise `depth` before calling it and
    // closers lower it first.
    const auto lineBreak = [&] {
        out += '\n';
        out.append(depth * indentWidth, ' ');
    };
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (c == '"') {
            std::size_t j = i + 1;
            while (j < n) {
                // Jumps from quote to quote, so long strings are not looked at character by
                // character.
                const char* stop = static_cast<const char*>(std::memchr(text.data() + j, '"', n - j));
                const std::size_t quote = stop ? static_cast<std::size_t>(stop - text.data()) : n;
                // An escaped quote has an odd run of backslashes before it.
                std::size_t slashes = 0;
                // Counts backslashes back to `j` at most. In "a\"b" the first inner quote follows
                // one backslash, an odd number, so the search goes on; a quote after two
                // backslashes ends the string.
                while (quote < n && quote - slashes > j && text[quote - slashes - 1] == '\\')
                    ++slashes;
                j = quote + 1;
                if (quote >= n || slashes % 2 == 0)
                    break;
            }
            // With no closing quote `j` became `n + 1`; this brings it back so that a string cut
            // short is copied to the end.
            j = std::min(j, n);
            out.append(text.substr(i, j - i));
            i = j;
        } else if (c == '{' || c == '[') {
            const char closer = c == '{' ? '}' : ']';
            out += c;
            std::size_t j = i + 1;
            // Looks past white space so that "[ ]" comes out as "[]" on one line. At the end of a
            // cut text no closer is found and the container is treated as open.
            while (j < n && isLayoutSpace(text[j]))
                ++j;
            if (j < n && text[j] == closer) {
                out += closer;
                i = j + 1;
            } else {
                inObject.push_back(c == '{');
                ++depth;
                lineBreak();
                i = j;
            }
        } else if (isLayoutSpace(c)) {
            // White space of the original layout is dropped here; inside strings it was already
            // copied by the string branch.
            ++i;
        } else if (c == ',') {
            out += ',';
            lineBreak();
            ++i;
        } else if (c == ':') {
            out += ": ";
            ++i;
        } else if (c == '}' || c == ']') {
            if (depth > 0)
                --depth;
            if (!inObject.empty())
                inObject.pop_back();
            lineBreak();
            out += c;
            ++i;
        } else {
            std::size_t j = i;
            while (j < n && !endsScalar(text[j]))
                ++j;
            out.append(text.substr(i, j - i));
            i = j;
        }
    }
    return out;
}

bool hasLongLine(std::string_view text, std::size_t limit)
{
    std::size_t start = 0;
    while (start < text.size()) {
        // `find` gives `npos` on the last line, which `min` turns into the end of the text.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (end - start > limit)
            return true;
        start = end + 1;
    }
    return false;
}

void breakLongLines(std::string& text, std::vector<KelvorJSON::JSONFormatter::TokenRange>* tokens, std::size_t limit)
{
    // The early return leaves text and tokens untouched when nothing is too long. The minimum of 8
    // keeps each piece moving forward, even when the cut steps back over a character of four
    // bytes.
    if (limit < 8 || !hasLongLine(text, limit))
        return;
    std::string out;
    out.reserve(text.size() + text.size() / limit + 1);
    // Where the breaks went, as UTF-16 offsets of `text` they stand before.
    std::vector<std::size_t> breaks;
    std::size_t counted = 0;       // bytes of `text` counted in `units`
    std::size_t units = 0;
    const std::size_t n = text.size();
    std::size_t start = 0;
    while (start < n) {
        const std::size_t end = std::min(text.find('\n', start), n);
        std::size_t piece = start;
        while (end - piece > limit) {
            std::size_t cut = piece + limit;
            // After a "," or space late in the piece, so the pieces read as the text does.
            const std::string_view window(text.data() + piece + limit * 3 / 4, limit - limit * 3 / 4);
            // Finds the last comma or space, whichever comes later. With a limit of 16384 the
            // window covers bytes 12288 to 16383 of the piece, so a soft cut leaves at least 12289
            // bytes in it and at most the limit. Both separators are ASCII, so cutting after one
            // never splits a character.
            const std::size_t soft = window.find_last_of(", ");
            if (soft != std::string_view::npos)
                cut = piece + limit * 3 / 4 + soft + 1;
            else
                while (cut > piece + 1 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
                    --cut;   // not inside a character
            out.append(text, piece, cut - piece);
            out += '\n';
            if (tokens) {
                // Counts only the bytes since the previous cut, so the whole text is walked once
                // however many breaks there are.
                units += utf16Units(std::string_view(text).substr(counted, cut - counted));
                counted = cut;
                breaks.push_back(units);
            }
            piece = cut;
        }
        out.append(text, piece, end - piece);
        if (end < n)
            out += '\n';
        start = end + 1;
    }
    text = std::move(out);
    if (!tokens)
        return;
    // Each range moves by the breaks before it and takes in those inside it.
    std::size_t before = 0;
    std::size_t within = 0;
    // Both indexes only move forward, so the tokens must come in ascending order. With a break at
    // 10, a token from 8 to 12 stays at 8 and grows from 4 to 5. One from 10 to 12 moves to 11 and
    // keeps its length of 2.
    for (auto& token : *tokens) {
        const std::size_t from = token.range.location;
        const std::size_t to = from + token.range.length;
        while (before < breaks.size() && breaks[before] <= from)
            ++before;
        within = std::max(within, before);
        // The strict comparison leaves out a break exactly at the token's end, which belongs
        // between this token and the next.
        while (within < breaks.size() && breaks[within] < to)
            ++within;
        token.range.location = from + before;
        token.range.length = to + within - token.range.location;
    }
}

} // namespace KelvorTrevix::ShownBodyText
