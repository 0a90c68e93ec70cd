#include <Davazure/JSONReader.h>

#include <json/JSONSource.h>
#include <json/JSONUTF8.h>
#include <platform/Translate.h>

#include <optional>

namespace Davazure {

namespace {

using KelvorPlatform::tr;
using KelvorJSON::JSONSource;
using ParseError = JSONSource::ParseError;

// The parser's reason in this reader's words.
std::string message(const ParseError& error, std::string_view bytes, std::int64_t maxValues)
{
    switch (error.kind()) {
    case ParseError::Kind::unexpectedEnd:
        return tr("unexpected end of the file");
    case ParseError::Kind::unexpectedCharacter:
        return tr("unexpected character");
    case ParseError::Kind::trailingText:
        return tr("unexpected text after the end of the JSON value");
    case ParseError::Kind::expectedDigit:
        return tr("expected a digit");
    case ParseError::Kind::expectedFractionDigit:
        return tr("expected a digit after «.»");
    case ParseError::Kind::expectedExponentDigit:
        return tr("expected a digit in the exponent");
    case ParseError::Kind::expectedKey:
        return tr("expected a key in quotes");
    case ParseError::Kind::expectedColon:
        return tr("expected «:» after a key");
    case ParseError::Kind::expectedCommaOrBracket:
        return tr("expected «,» or «]»");
    case ParseError::Kind::expectedCommaOrBrace:
        return tr("expected «,» or «}»");
    case ParseError::Kind::unterminatedString:
        return tr("unterminated string");
    case ParseError::Kind::controlCharacter:
        return tr("control character in a string");
    case ParseError::Kind::unknownEscape: {
        // The byte stands for the character of the same code, as the message names it.
        std::string character;
        const std::size_t letter = error.offset() - 1;
        KelvorJSON::jsonutf8::appendCodePoint(character, letter < bytes.size() ? static_cast<unsigned char>(bytes[letter]) : 0);
        return tr("unknown escape «\\") + character + "»";
    }
    case ParseError::Kind::shortUnicodeEscape:
        return tr("unterminated \\u escape");
    case ParseError::Kind::badUnicodeEscape:
        return tr("bad \\u escape");
    case ParseError::Kind::tooDeep:
        return tr("nesting deeper than ") + std::to_string(JSONReader::maxDepth) + tr(" levels");
    case ParseError::Kind::tooManyValues:
    case ParseError::Kind::tooLarge:
        return tooManyValuesMessage(maxValues);
    case ParseError::Kind::invalidUTF8:
    case ParseError::Kind::loneSurrogate:
    case ParseError::Kind::numberOutOfRange:
        break;   // not refused here: such text reads as U+FFFD, such numbers as written
    }
    return tr("unexpected character");
}

// The value tree of a parsed document; its depth is bounded by the parser's.
OpenAPIValue valueOf(const JSONSource::Node& node)
{
    switch (node.kind()) {
    case JSONSource::Kind::object: {
        const std::size_t count = node.size();
        OrderedObject object;
        object.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const JSONSource::Member member = node.memberAt(i);
            object.setMember(member.key(), valueOf(member.value));
        }
        return OpenAPIValue::object(std::move(object));
    }
    case JSONSource::Kind::array: {
        const std::size_t count = node.size();
        OpenAPIArray elements;
        elements.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            elements.push_back(valueOf(node.element(i)));
        return OpenAPIValue::array(std::move(elements));
    }
    case JSONSource::Kind::string:
        return OpenAPIValue::string(node.string());
    case JSONSource::Kind::number:
        return OpenAPIValue::number(std::string(node.number()));
    case JSONSource::Kind::boolean:
        return OpenAPIValue::boolean(node.boolean());
    case JSONSource::Kind::null:
        return OpenAPIValue::null();
    }
    return OpenAPIValue::null();
}

} // namespace

OpenAPIValue JSONReader::parse(std::string_view bytes, std::int64_t maxValues)
{
    std::int64_t valuesRead = 0;
    return parse(bytes, maxValues, valuesRead);
}

OpenAPIValue JSONReader::parse(std::string_view bytes, std::int64_t maxValues, std::int64_t& valuesRead)
{
    JSONSource::Options options;
    options.strict = true;
    options.scalarsCountTowardDepth = true;
    options.maxDepth = static_cast<std::size_t>(maxDepth);
    options.maxValues = static_cast<std::size_t>(std::max<std::int64_t>(0, maxValues));
    options.borrowBytes = true;   // the tree lives only for the walk below
    std::optional<JSONSource> source;
    try {
        source = JSONSource::parse(bytes, options);
    } catch (const ParseError& error) {
        const bool tooLarge = error.kind() == ParseError::Kind::tooManyValues || error.kind() == ParseError::Kind::tooLarge;
        throw Failure(static_cast<std::int64_t>(error.offset()), message(error, bytes, maxValues), tooLarge);
    }
    valuesRead = static_cast<std::int64_t>(source->valueCount());
    return valueOf(source->root());
}

std::string tooManyValuesMessage(std::int64_t maxValues)
{
    return tr("the document and its references pass the limit of ") + std::to_string(maxValues) + tr(" values");
}

JSONReader::Position JSONReader::position(std::int64_t offset, std::string_view bytes)
{
    const std::size_t end = offset < 0 ? 0 : std::min(static_cast<std::size_t>(offset), bytes.size());
    std::int64_t line = 1;
    std::int64_t column = 1;
    for (std::size_t i = 0; i < end; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if (c < 0x80 || c > 0xBF) {
            ++column;
        }
    }
    return {line, column};
}

} // namespace Davazure
