/*
 * Turns a value tree into JSON text by walking it recursively and appending to one output string.
 * Writer handles structure, commas and line breaks, and passes keys and string values to
 * appendQuoted, which copies unescaped stretches whole and replaces only the bytes that need it. A
 * number that JSON can't hold ends the walk with an exception, and the partial text is dropped
 * with the local string in write.
 */
#include <json/JSONWriter.h>

#include <json/JSONBytes.h>
#include <json/JSONUTF8.h>
#include <platform/Translate.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace KelvorJSON {

std::string JSONWriteError::description() const
{
    return KelvorPlatform::tr("A number that JSON can’t hold (not a number or infinite) can’t be written.");
}

std::string JSONWriter::numberText(double number)
{
    // 32 bytes hold any double: the longest shortest form has 24 characters, as in
    // -2.2250738585072014e-308. The text gets no terminating zero, so result.ptr marks its end.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

namespace {

const char hexDigits[] = "0123456789abcdef";

void appendQuoted(std::string& out, std::string_view text, bool escapeSlashes)
{
    // Only the slash option is passed on; ill-formed UTF-8 is repaired and line separators stay
    // unescaped, by the defaults of Escaping.
    JSONWriter::Escaping escaping;
    escaping.slashes = escapeSlashes;
    JSONWriter::appendQuoted(out, text, escaping);
}

// Keeps references to the options and the output, so both must outlive it. JSONWriter::write uses
// it as a temporary within one statement.
class Writer {
public:
    Writer(const JSONWriter::Options& options, std::string& out)
        : m_options(options)
        , m_out(out)
        , m_colon(options.colon ? *options.colon : (options.prettyPrinted ? " : " : ":"))
    {
    }

    // The level is the number of enclosing containers and serves only for indentation.
    // Pretty-printed with the default options, an array holding 1 at level 0 gives "[", a line
    // with two spaces and 1, then "]" at the margin.
    void write(const JSONValue& value, std::size_t level)
    {
        switch (value.kind()) {
        case JSONValue::Kind::null:
            m_out += "null";
            return;
        case JSONValue::Kind::boolean:
            m_out += *value.asBool() ? "true" : "false";
            return;
        case JSONValue::Kind::number: {
            // A literal skips the finite check below, relying on the rule that it was checked
            // before being stored.
            if (const std::string* literal = value.numberLiteral()) {
                m_out += *literal;   // the digits as read
                return;
            }
            double x = *value.asNumber();
            if (!std::isfinite(x))
                throw JSONWriteError();
            char buffer[32];
            auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
            m_out.append(buffer, result.ptr);
            return;
        }
        case JSONValue::Kind::string:
            appendQuoted(m_out, *value.asString(), m_options.escapeSlashes);
            return;
        case JSONValue::Kind::array: {
            const JSONArray& elements = *value.asArray();
            // Empty containers return early; otherwise pretty-printing would put a line break
            // between the brackets.
            if (elements.empty()) {
                m_out += "[]";
                return;
            }
            m_out += '[';
            bool first = true;
            for (const auto& element : elements) {
                if (!first)
                    m_out += ',';
                first = false;
                lineBreak(level + 1);
                write(element, level + 1);
            }
            lineBreak(level);
            m_out += ']';
            return;
        }
        case JSONValue::Kind::object: {
            const JSONObject& object = *value.asObject();
            if (object.empty()) {
                m_out += "{}";
                return;
            }
            // Sorting works on pointers, so the members are neither copied nor reordered in the
            // value itself.
            std::vector<const JSONObject::Member*> members;
            members.reserve(object.size());
            for (const auto& member : object)
                members.push_back(&member);
            if (m_options.sortedKeys) {
                // Byte order of UTF-8 is code point order.
                std::sort(members.begin(), members.end(),
                                 [](const auto* a, const auto* b) { return a->first < b->first; });
            }
            m_out += '{';
            bool first = true;
            for (const auto* member : members) {
                if (!first)
                    m_out += ',';
                first = false;
                lineBreak(level + 1);
                appendQuoted(m_out, member->first, m_options.escapeSlashes);
                m_out += m_colon;
                write(member->second, level + 1);
            }
            lineBreak(level);
            m_out += '}';
            return;
        }
        }
    }

private:
    // Called before each element at the inner level and before the closing bracket at the outer
    // one. Compact output gets nothing from it.
    void lineBreak(std::size_t level)
    {
        if (!m_options.prettyPrinted)
            return;
        m_out += m_options.newline;
        for (std::size_t i = 0; i < level; ++i)
            m_out += m_options.indent;
    }

    const JSONWriter::Options& m_options;
    std::string& m_out;
    std::string m_colon;
};

} // namespace

std::string JSONWriter::write(const JSONValue& value, const Options& options)
{
    std::string out;
    Writer(options, out).write(value, 0);
    return out;
}

std::string JSONWriter::quoted(std::string_view text, bool escapeSlashes)
{
    std::string out;
    Escaping escaping;
    escaping.slashes = escapeSlashes;
    appendQuoted(out, text, escaping);
    return out;
}

void JSONWriter::appendQuoted(std::string& out, std::string_view text, const Escaping& escaping)
{
    out += '"';
    const char* data = text.data();
    const std::size_t n = text.size();
    const bool stopAtNonASCII = escaping.repairUTF8 || escaping.lineSeparators;
    // The bytes from runStart up to i are accepted but not yet copied; everything before runStart
    // is already in out, as is or replaced. Each replacement must therefore flush first and then
    // set runStart past the bytes it replaced.
    std::size_t runStart = 0;
    auto flush = [&](std::size_t i) { out.append(data + runStart, i - runStart); };
    std::size_t i = 0;
    while (true) {
        // Skip eight bytes that need no escape at a time.
        while (i + 8 <= n) {
            std::uint64_t v;
            // Copying through memcpy allows a read at any alignment.
            std::memcpy(&v, data + i, 8);
            std::uint64_t mask = jsonbytes::equal(v, '"') | jsonbytes::equal(v, '\\') | jsonbytes::below(v, 0x20);
            if (escaping.slashes)
                mask |= jsonbytes::equal(v, '/');
            // Bytes from 0x80 up stop the scan only when an option needs to look at them;
            // otherwise they pass through with the run.
            if (stopAtNonASCII)
                mask |= v & jsonbytes::highs;
            if (mask) {
                // The first byte in memory is the lowest one on a little-endian machine, so the
                // lowest set bit gives the position: a bit from 16 to 23 means byte 2. The mask
                // must not be zero, as the builtin is undefined there.
                i += static_cast<std::size_t>(__builtin_ctzll(mask)) / 8;
                break;
            }
            i += 8;
        }
        // Reached with a byte to examine, with fewer than eight bytes left, or at the end. A short
        // tail is handled one byte per turn.
        if (i >= n)
            break;
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c >= 0x80) {
            if (!stopAtNonASCII) {
                ++i;
                continue;
            }
            const std::size_t length = jsonutf8::sequenceLength(text, i);
            // Length 3 guarantees that the next two bytes exist. The two separators are E2 80 A8
            // and E2 80 A9, and masking the lowest bit matches both final bytes.
            if (length == 3 && escaping.lineSeparators && c == 0xE2 && static_cast<unsigned char>(data[i + 1]) == 0x80
                && (static_cast<unsigned char>(data[i + 2]) & 0xFE) == 0xA8) {
                flush(i);
                out += static_cast<unsigned char>(data[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                i += 3;
                runStart = i;
            } else if (length || !escaping.repairUTF8) {
                // A well-formed sequence stays in the run as a whole. With repair off, an
                // ill-formed byte also stays, and the scan moves on by one.
                i += length ? length : 1;
            } else {
                // The ill-formed stretch through the shared repair.
                flush(i);
                // The stretch runs to the next ASCII byte, well-formed sequence or the end.
                // Handing it over whole matters: the cut-off sequence E2 82 becomes one U+FFFD,
                // while byte by byte it would give two.
                std::size_t j = i + 1;
                while (j < n && static_cast<unsigned char>(data[j]) >= 0x80 && !jsonutf8::sequenceLength(text, j))
                    ++j;
                jsonutf8::appendRepaired(out, text.substr(i, j - i));
                i = j;
                runStart = i;
            }
            continue;
        }
        const char* escape = nullptr;
        switch (c) {
        case '"':
            escape = "\\\"";
            break;
        case '\\':
            escape = "\\\\";
            break;
        case '/':
            // The tail of the text gets here without the mask, so the slash option has to be
            // checked again.
            escape = escaping.slashes ? "\\/" : nullptr;
            break;
        case '\b':
            escape = "\\b";
            break;
        case '\f':
            escape = "\\f";
            break;
        case '\n':
            escape = "\\n";
            break;
        case '\r':
            escape = "\\r";
            break;
        case '\t':
            escape = "\\t";
            break;
        default:
            break;
        }
        if (escape) {
            flush(i);
            out += escape;
            runStart = ++i;
        } else if (c < 0x20) {
            flush(i);
            out += "\\u00";
            out += hexDigits[c >> 4];
            out += hexDigits[c & 0xF];
            runStart = ++i;
        } else {
            ++i;   // the lookalike of a byte that needs an escape
        }
    }
    // Copies what follows the last replacement, or the whole text when nothing needed one.
    flush(n);
    out += '"';
}

std::string JSONWriter::spaceFileData(const JSONValue& value)
{
    Options options;
    options.prettyPrinted = true;
    options.sortedKeys = true;
    options.escapeSlashes = false;
    return write(value, options) + "\n";
}

} // namespace KelvorJSON
