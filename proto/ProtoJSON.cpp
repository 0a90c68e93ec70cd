/*
 * Holds a JSON value as a tree, reads it from text and writes it back. parse gives the text to
 * JSONSource with strict options, and valueOf copies the resulting nodes into values that own
 * their data. If the parser refuses the text, failWith turns its error kind and byte offset into a
 * reason and a position, and fail converts the position to line and column and throws
 * ProtoJSONSyntaxError. In the other direction, text starts appendText, which calls itself for
 * nested values and collects everything in one string.
 */
#include <proto/ProtoJSON.h>

#include <proto/Texts.h>

#include <json/JSONSource.h>
#include <json/JSONWriter.h>

#include <platform/BracketedList.h>
#include <platform/PercentEncoding.h>
#include <platform/Translate.h>

#include <algorithm>
#include <optional>

namespace TrevixProto {

using KelvorPlatform::tr;

ProtoJSON ProtoJSON::boolean(bool value)
{
    ProtoJSON json;
    json.m_value = value;
    return json;
}

ProtoJSON ProtoJSON::number(std::string text)
{
    ProtoJSON json;
    // The text is stored unchecked and appendText writes it out unchanged, so the caller must pass
    // a valid JSON number.
    json.m_value = Number{std::move(text)};
    return json;
}

ProtoJSON ProtoJSON::string(std::string value)
{
    ProtoJSON json;
    json.m_value = std::move(value);
    return json;
}

ProtoJSON ProtoJSON::array() { return array(Array{}); }
ProtoJSON ProtoJSON::object() { return object(Object{}); }

ProtoJSON ProtoJSON::array(Array elements)
{
    ProtoJSON json;
    json.m_value = std::move(elements);
    return json;
}

ProtoJSON ProtoJSON::object(Object members)
{
    ProtoJSON json;
    json.m_value = std::move(members);
    return json;
}

bool ProtoJSON::operator==(const ProtoJSON& other) const { return m_value == other.m_value; }

std::string ProtoJSONSyntaxError::description() const
{
    return trFormat("The JSON isn’t valid: %1 (line %2, column %3).",
                    {reason, std::to_string(line), std::to_string(column)});
}

namespace {

using KelvorJSON::JSONSource;
using ParseError = JSONSource::ParseError;

// Turns a byte position into a line and column, both counted from 1, and throws.
[[noreturn]] void fail(std::string_view bytes, std::size_t position, std::string reason)
{
    // Some positions are worked out by adding to the parser's offset and can lie past the end.
    position = std::min(position, bytes.size());
    int line = 1;
    int column = 1;
    for (std::size_t i = 0; i < position; ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if (b == '\n') {
            ++line;
            // Columns count characters, not bytes: continuation bytes of the form 10xxxxxx are
            // skipped below. After "é", which is two bytes, the column is 2.
            column = 1;
        } else if ((b & 0xC0) != 0x80) {
            ++column;
        }
    }
    throw ProtoJSONSyntaxError(line, column, std::move(reason));
}

bool isDigit(std::string_view bytes, std::size_t i) { return i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; }

// Where the parser stopped inside true, false or null, the start of the word: a word that
// breaks off is one unexpected character where it begins.
std::optional<std::size_t> brokenLiteralStart(std::string_view bytes, std::size_t offset)
{
    // Walks back over lowercase letters from where the parser stopped. For "[tru]" with a stop at
    // 4, start goes to 1 and the word is "tru".
    std::size_t start = std::min(offset, bytes.size());
    while (start > 0 && bytes[start - 1] >= 'a' && bytes[start - 1] <= 'z')
        --start;
    const std::string_view word = bytes.substr(start, offset - start);
    // The word must be a true beginning of a literal. A complete "true" is no broken word, and an
    // empty one would match everything.
    for (std::string_view literal : {"true", "false", "null"})
        if (!word.empty() && word.size() < literal.size() && literal.starts_with(word))
            return start;
    return std::nullopt;
}

// The parser's reason in this reader's words, at the place this reader has always named.
[[noreturn]] void failWith(const ParseError& error, std::string_view bytes)
{
    const std::size_t at = error.offset();
    switch (error.kind()) {
    case ParseError::Kind::unexpectedEnd:
    case ParseError::Kind::unexpectedCharacter:
        // Tested before the two kinds are told apart, so "tru" at the end of the text is reported
        // as an unexpected character at its start and not as text that ends too early.
        if (auto start = brokenLiteralStart(bytes, at))
            fail(bytes, *start, tr("unexpected character"));
        if (error.kind() == ParseError::Kind::unexpectedEnd)
            fail(bytes, at, tr("it ends too early"));
        // No break is needed here or in the cases below that end in fail, because fail never
        // returns.
        fail(bytes, at, tr("unexpected character"));
    case ParseError::Kind::trailingText:
    case ParseError::Kind::expectedCommaOrBracket:
    case ParseError::Kind::expectedCommaOrBrace:
        // A digit right after a 0 that ended a number: a leading 0, named after all its digits.
        if (at > 0 && bytes[at - 1] == '0' && isDigit(bytes, at)) {
            // For "012" the parser stops at 1, after the 0. The loop moves end to 3, so column 4
            // is named.
            std::size_t end = at;
            while (isDigit(bytes, end))
                ++end;
            fail(bytes, end, tr("a number can’t start with 0"));
        }
        if (error.kind() == ParseError::Kind::trailingText)
            fail(bytes, at, tr("unexpected text after the end"));
        fail(bytes, at, error.kind() == ParseError::Kind::expectedCommaOrBracket ? tr("expected “,” or “]”") : tr("expected “,” or “}”"));
    case ParseError::Kind::expectedDigit:
        fail(bytes, at, tr("expected a digit"));
    case ParseError::Kind::expectedFractionDigit:
        fail(bytes, at, tr("expected a digit after “.”"));
    case ParseError::Kind::expectedExponentDigit:
        fail(bytes, at, tr("expected a digit in the exponent"));
    case ParseError::Kind::expectedKey:
        fail(bytes, at, tr("expected a key in quotes"));
    case ParseError::Kind::expectedColon:
        fail(bytes, at, tr("expected “:” after the key"));
    case ParseError::Kind::unterminatedString:
        fail(bytes, at, tr("a string isn’t closed"));
    case ParseError::Kind::controlCharacter:
        fail(bytes, at, tr("a control character must be escaped"));
    case ParseError::Kind::unknownEscape:
        fail(bytes, at - 1, tr("an invalid escape"));
    case ParseError::Kind::shortUnicodeEscape:
        fail(bytes, at, tr("an invalid \\u escape"));
    case ParseError::Kind::badUnicodeEscape: {
        // Named at the escape's first hex digit.
        std::size_t start = at;
        for (int k = 0; k < 3 && start > 0 && KelvorPlatform::hexDigitValue(bytes[start - 1]) >= 0; ++k)
            --start;
        fail(bytes, start, tr("an invalid \\u escape"));
    }
    case ParseError::Kind::loneSurrogate: {
        // Named past the escape that shows the surrogate unpaired: a high one's next escape when
        // one follows, else its own.
        std::size_t past = at + 6;
        if (const int first = KelvorPlatform::hexDigitValue(bytes[at + 2]), second = KelvorPlatform::hexDigitValue(bytes[at + 3]);
            first == 0xD && second >= 0x8 && second <= 0xB && bytes.substr(past).starts_with("\\u"))
            past += 6;
        fail(bytes, past, tr("a lone surrogate in \\u"));
    }
    case ParseError::Kind::invalidUTF8:
        // Named where the run of plain text holding it ends, unless the run breaks first.
        for (std::size_t i = at; i < bytes.size(); ++i) {
            // Unsigned, because bytes from 0x80 up could be negative as char and would then pass
            // the test for control characters.
            const auto b = static_cast<std::uint8_t>(bytes[i]);
            if (b == '"' || b == '\\')
                fail(bytes, i, tr("the text isn’t valid UTF-8"));
            if (b < 0x20)
                fail(bytes, i, tr("a control character must be escaped"));
        }
        // Neither a quote nor a backslash nor a control character followed, so the string runs to
        // the end of the text.
        fail(bytes, bytes.size(), tr("a string isn’t closed"));
    case ParseError::Kind::tooDeep:
        fail(bytes, at, tr("nested too deep"));
    case ParseError::Kind::tooManyValues:
    case ParseError::Kind::tooLarge:
    case ParseError::Kind::numberOutOfRange:
        // These three kinds share the message below, which also keeps the function from returning
        // if a kind has no case.
        break;
    }
    fail(bytes, at, tr("it’s too large"));
}

// The value of a parsed node; its depth is bounded by the parser's.
ProtoJSON valueOf(const JSONSource::Node& node)
{
    switch (node.kind()) {
    case JSONSource::Kind::object: {
        // Copies the node and everything under it, depth first. Members keep their order, and this
        // loop doesn't look for repeated keys.
        const std::size_t count = node.size();
        ProtoJSON::Object members;
        members.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const JSONSource::Member member = node.memberAt(i);
            members.push_back({member.key(), valueOf(member.value)});
        }
        return ProtoJSON::object(std::move(members));
    }
    case JSONSource::Kind::array: {
        const std::size_t count = node.size();
        ProtoJSON::Array elements;
        elements.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            elements.push_back(valueOf(node.element(i)));
        return ProtoJSON::array(std::move(elements));
    }
    case JSONSource::Kind::string:
        return ProtoJSON::string(node.string());
    case JSONSource::Kind::number:
        // Keeps the digits as text. As a double, 9007199254740993 would turn into
        // 9007199254740992.
        return ProtoJSON::number(std::string(node.number()));
    case JSONSource::Kind::boolean:
        return ProtoJSON::boolean(node.boolean());
    case JSONSource::Kind::null:
        break;
    }
    return ProtoJSON::null();
}

// Two spaces a level.
std::size_t indentOf(int level) { return static_cast<std::size_t>(level) * 2; }

} // namespace

ProtoJSON ProtoJSON::parse(std::string_view text, int maxDepth)
{
    // The protobuf JSON text has no byte-order mark.
    if (text.starts_with("\xEF\xBB\xBF"))
        fail(text, 0, tr("unexpected character"));
    JSONSource::Options options;
    options.strict = true;
    options.scalarsCountTowardDepth = true;
    // A negative limit becomes 0; cast directly, it would turn into a huge number and lift the
    // limit.
    options.maxDepth = static_cast<std::size_t>(std::max(maxDepth, 0));
    // This and the next option keep broken text out of the tree, which matters because
    // appendQuoted writes strings without repairing them.
    options.refuseInvalidUTF8 = true;
    options.refuseLoneSurrogates = true;
    options.borrowBytes = true;   // the tree lives only for the walk below
    // Declared outside the try so that it can be used after it. failWith never returns, so source
    // is set whenever the last line is reached.
    std::optional<JSONSource> source;
    try {
        source = JSONSource::parse(text, options);
    } catch (const ParseError& error) {
        failWith(error, text);
    }
    // The tree refers to the bytes of text, so the copying has to finish before this function
    // returns; the result then no longer depends on text.
    return valueOf(source->root());
}

void ProtoJSON::appendQuoted(std::string_view value, std::string& out)
{
    // The slash as it is, U+2028 and U+2029 escaped (they break JavaScript string literals), bytes
    // passed as they are: decoded strings are repaired already.
    KelvorJSON::JSONWriter::Escaping escaping;
    escaping.slashes = false;
    escaping.lineSeparators = true;
    escaping.repairUTF8 = false;
    KelvorJSON::JSONWriter::appendQuoted(out, value, escaping);
}

// Appends to out and never clears it. level matters only for the indentation and is 0 for the
// outermost value.
void ProtoJSON::appendText(bool pretty, std::string& out, int level) const
{
    switch (kind()) {
    case Kind::null:
        out += "null";
        return;
    case Kind::bool_:
        out += boolValue() ? "true" : "false";
        return;
    case Kind::number:
        // Written as it was read, so 1.50 stays 1.50 when parsed text is written again.
        out += numberText();
        return;
    case Kind::string:
        appendQuoted(stringValue(), out);
        return;
    case Kind::array:
        // The list gets the indent of the container itself, while the elements are written with
        // level + 1, so that containers inside them indent two spaces further. The callback writes
        // to the same out that holds the brackets.
        KelvorPlatform::appendBracketedList(out, '[', ']', arrayValue(), pretty, indentOf(level),
                                            [&](const ProtoJSON& element) { element.appendText(pretty, out, level + 1); });
        return;
    case Kind::object:
        KelvorPlatform::appendBracketedList(out, '{', '}', objectValue(), pretty, indentOf(level), [&](const auto& member) {
            appendQuoted(member.key, out);
            // Only the pretty form has a space after the colon.
            out += pretty ? ": " : ":";
            member.value.appendText(pretty, out, level + 1);
        });
        return;
    }
}

std::string ProtoJSON::text(bool pretty) const
{
    // One string is passed down through all levels, so nested values aren't built separately and
    // joined.
    std::string out;
    appendText(pretty, out, 0);
    return out;
}

} // namespace TrevixProto
