/*
 * Turns strict JSON text into a JSONValue, or throws a JSONReadError that names the place and the
 * reason. read() runs JSONSource's parse over the caller's bytes without copying them, and
 * valueOf() builds the result from the finished tree while that tree still exists. A ParseError on
 * the way goes to failWith(), which picks this reader's kind, and then to fail(), which works out
 * line and column from the byte offset. description() turns the stored numbers into one translated
 * sentence.
 */
#include <json/JSONReader.h>

#include <json/JSONSource.h>
#include <platform/Translate.h>

#include <algorithm>

namespace KelvorJSON {

JSONReadError::JSONReadError(Kind kind, std::size_t offset, std::size_t line, std::size_t column)
    : m_kind(kind)
    , m_offset(offset)
    , m_line(line)
    , m_column(column)
{
}

std::string JSONReadError::description() const
{
    using KelvorPlatform::tr;
    std::string reason;
    switch (m_kind) {
    // Returns early with a whole sentence, since a line and column would say nothing about a text
    // without content.
    case Kind::empty:
        return tr("The text is empty where JSON was expected.");
    case Kind::unexpectedEnd:
        reason = tr("the text ends too early");
        break;
    case Kind::unexpectedCharacter:
        reason = tr("unexpected character");
        break;
    case Kind::invalidNumber:
        reason = tr("invalid number");
        break;
    case Kind::numberOutOfRange:
        reason = tr("number too large");
        break;
    case Kind::invalidEscape:
        reason = tr("invalid escape sequence");
        break;
    case Kind::invalidUnicode:
        reason = tr("invalid Unicode text");
        break;
    case Kind::controlCharacter:
        reason = tr("control character inside a string");
        break;
    case Kind::tooDeep:
        reason = tr("nested too deeply");
        break;
    case Kind::trailingText:
        reason = tr("unexpected text after the JSON value");
        break;
    case Kind::tooLarge:
        reason = tr("the text is too large");
        break;
    }
    std::string sentence = tr("The JSON isn’t valid at line {line}, column {column}: {reason}.");
    // Tokens are found by name, so a translation may order them freely; one that it leaves out is
    // skipped, and only the first occurrence is replaced.
    auto put = [&](std::string_view token, const std::string& value) {
        if (auto at = sentence.find(token); at != std::string::npos)
            sentence.replace(at, token.size(), value);
    };
    put("{line}", std::to_string(m_line));
    put("{column}", std::to_string(m_column));
    put("{reason}", reason);
    return sentence;
}

namespace {

using Kind = JSONReadError::Kind;
using ParseError = JSONSource::ParseError;

[[noreturn]] void fail(std::string_view text, Kind kind, std::size_t offset)
{
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    throw JSONReadError(kind, offset, line, offset - lineStart + 1);
}

bool onlyWhitespace(std::string_view text)
{
    // The byte-order mark goes first because its three bytes are not in the whitespace set. An
    // empty text counts as only whitespace.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The parser's reason as this reader's kind, at this reader's place.
[[noreturn]] void failWith(const ParseError& error, std::string_view text)
{
    const std::size_t at = error.offset();
    const bool atEnd = at >= text.size();
    // No case falls through into the next group, because fail() never returns; the size kinds
    // break out to the last call.
    switch (error.kind()) {
    case ParseError::Kind::unexpectedEnd:
        fail(text, onlyWhitespace(text) ? Kind::empty : Kind::unexpectedEnd, at);
    case ParseError::Kind::unexpectedCharacter:
    case ParseError::Kind::expectedCommaOrBracket:
    case ParseError::Kind::expectedCommaOrBrace:
        fail(text, Kind::unexpectedCharacter, at);
    case ParseError::Kind::expectedKey:
    case ParseError::Kind::expectedColon:
        // The parser has one kind for a missing key or colon; the position tells a text that
        // stopped from a wrong byte.
        fail(text, atEnd ? Kind::unexpectedEnd : Kind::unexpectedCharacter, at);
    case ParseError::Kind::trailingText:
        fail(text, Kind::trailingText, at);
    case ParseError::Kind::expectedDigit:
    case ParseError::Kind::expectedFractionDigit:
    case ParseError::Kind::expectedExponentDigit:
        fail(text, atEnd ? Kind::unexpectedEnd : Kind::invalidNumber, at);
    case ParseError::Kind::numberOutOfRange:
        fail(text, Kind::numberOutOfRange, at);
    case ParseError::Kind::unterminatedString:
        fail(text, Kind::unexpectedEnd, at);
    case ParseError::Kind::controlCharacter:
        fail(text, Kind::controlCharacter, at);
    case ParseError::Kind::unknownEscape:
        // scanString() reports this kind just past the letter: with the backslash at 5 and the
        // letter at 6 it gives 7, and 7 - 2 is 5 again.
        fail(text, Kind::invalidEscape, at - 2);   // at the backslash
    case ParseError::Kind::shortUnicodeEscape:
        fail(text, atEnd ? Kind::unexpectedEnd : Kind::invalidEscape, at);
    case ParseError::Kind::badUnicodeEscape:
        fail(text, Kind::invalidEscape, at);
    case ParseError::Kind::invalidUTF8:
    case ParseError::Kind::loneSurrogate:
        fail(text, Kind::invalidUnicode, at);
    case ParseError::Kind::tooDeep:
        fail(text, Kind::tooDeep, at);
    case ParseError::Kind::tooManyValues:
    case ParseError::Kind::tooLarge:
        break;
    }
    fail(text, Kind::tooLarge, std::min(at, text.size()));
}

// The value of a parsed node; its depth is bounded by the parser's.
JSONValue valueOf(const JSONSource::Node& node)
{
    switch (node.kind()) {
    case JSONSource::Kind::object: {
        const std::size_t count = node.size();
        if (count == 0)
            return JSONValue(JSONObject());
        // Members are gathered in text order with repeated keys still among them; fromMembers()
        // receives them all at once.
        std::vector<JSONObject::Member> members;
        members.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const JSONSource::Member member = node.memberAt(i);
            members.emplace_back(member.key(), valueOf(member.value));
        }
        return JSONValue(JSONObject::fromMembers(std::move(members)));
    }
    case JSONSource::Kind::array: {
        const std::size_t count = node.size();
        JSONArray elements;
        elements.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            elements.push_back(valueOf(node.element(i)));
        return JSONValue(std::move(elements));
    }
    case JSONSource::Kind::string:
        return JSONValue(node.string());
    case JSONSource::Kind::number:
        // The number's own spelling is passed on instead of a double, so no digits are lost to
        // rounding here.
        return JSONValue::numberLiteral(std::string(node.number()));
    case JSONSource::Kind::boolean:
        return JSONValue(node.boolean());
    case JSONSource::Kind::null:
        break;
    }
    return JSONValue();
}

} // namespace

JSONValue JSONReader::read(std::string_view text)
{
    JSONSource::Options options;
    options.strict = true;
    options.maxDepth = maxDepth;
    options.refuseInvalidUTF8 = true;
    options.refuseLoneSurrogates = true;
    options.refuseNumbersOutOfRange = true;
    options.borrowBytes = true;   // the tree lives only while the value is built from it
    try {
        // The temporary source lives until this full expression ends, which keeps the nodes valid
        // throughout valueOf(). Nodes must not be kept beyond it.
        return valueOf(JSONSource::parse(text, options).root());
    } catch (const ParseError& error) {
        failWith(error, text);
    }
}

JSONValue JSONReader::read(const std::vector<std::uint8_t>& bytes)
{
    return read(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace KelvorJSON
