/*
 * Reads a request's target and its Prefer and Accept headers, and turns a value into body bytes or
 * header text. The query items from splitTarget() feed MockPreferences, which applies the Prefer
 * headers first and the control items over them. MockAccept::read() yields the ranges that
 * chooseMediaType() weighs against the document's entries, and encodeBody() writes a value as a
 * given type. The splitting and trimming helpers return views of the caller's text, so that text
 * must outlive the pieces.
 */
#include <mock/MockPreferences.h>

#include <Davazure/ValueTexts.h>
#include <platform/NumberText.h>
#include <platform/PercentEncoding.h>
#include <platform/Text.h>

#include <boost/algorithm/string/join.hpp>

#include <algorithm>
#include <charconv>

namespace TrevixMock {

using Davazure::OpenAPIMediaType;
using Davazure::OpenAPIValue;

namespace {

// The length of the horizontal space character at the start of `text`, or 0.
std::size_t horizontalSpaceAt(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto byte = static_cast<unsigned char>(text[0]);
    if (byte == ' ' || byte == '\t')
        return 1;
    if (byte == 0xC2 && text.size() >= 2 && static_cast<unsigned char>(text[1]) == 0xA0)
        return 2;   // U+00A0
    if (text.size() >= 3) {
        const auto b1 = static_cast<unsigned char>(text[1]);
        const auto b2 = static_cast<unsigned char>(text[2]);
        if (byte == 0xE1 && b1 == 0x9A && b2 == 0x80)
            return 3;   // U+1680
        if (byte == 0xE2 && b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xAF))
            return 3;   // U+2000…U+200A, U+202F
        if (byte == 0xE2 && b1 == 0x81 && b2 == 0x9F)
            return 3;   // U+205F
        if (byte == 0xE3 && b1 == 0x80 && b2 == 0x80)
            return 3;   // U+3000
    }
    return 0;
}

std::size_t horizontalSpaceBefore(std::string_view text)
{
    // Tries the last 1, 2 and 3 bytes and takes a suffix only when one space fills it. For text
    // ending in U+00A0, the single byte A0 gives 0, then C2 A0 gives 2.
    for (std::size_t length : {std::size_t(1), std::size_t(2), std::size_t(3)})
        if (text.size() >= length && horizontalSpaceAt(text.substr(text.size() - length)) == length)
            return length;
    return 0;
}

// The text split at every one of `separators`, empty pieces dropped.
std::vector<std::string_view> nonEmptyPieces(std::string_view text, std::string_view separators)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // Runs one step past the last character so that the final piece is closed too; "a,,b" split at
    // "," gives "a" and "b".
    for (std::size_t index = 0; index <= text.size(); ++index) {
        if (index == text.size() || separators.find(text[index]) != std::string_view::npos) {
            if (index > start)
                pieces.push_back(text.substr(start, index - start));
            start = index + 1;
        }
    }
    return pieces;
}

// Split at the first "/", an empty piece before it dropped; both pieces must be there.
std::optional<std::pair<std::string, std::string>> typeAndSubtype(std::string_view text)
{
    // "/json" loses its slash and has none left, so it is refused, as is "text/"; "a/b/c" gives
    // "a" and "b/c".
    while (text.starts_with('/'))
        text.remove_prefix(1);
    const auto slash = text.find('/');
    if (slash == std::string_view::npos || slash + 1 == text.size())
        return std::nullopt;
    // Copies, not views: quality() passes a temporary string that is gone after the call.
    return std::pair{std::string(text.substr(0, slash)), std::string(text.substr(slash + 1))};
}

std::optional<double> readDouble(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "0.5x" is refused, though from_chars reads its 0.5.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::string_view trimmedHorizontalSpace(std::string_view text)
{
    while (auto length = horizontalSpaceAt(text))
        text.remove_prefix(length);
    while (auto length = horizontalSpaceBefore(text))
        text.remove_suffix(length);
    return text;
}

std::string decodedQueryText(std::string_view text)
{
    std::string spaced(text);
    // Done before the decoding, so an encoded plus survives: "a+b%2Bc" becomes "a b+c".
    std::replace(spaced.begin(), spaced.end(), '+', ' ');
    if (auto decoded = KelvorPlatform::percentDecoded(spaced))
        return *decoded;
    return spaced;
}

SplitTarget splitTarget(std::string_view target)
{
    std::string_view text = target;
    if (!text.starts_with('/')) {
        if (const auto scheme = text.find("://"); scheme != std::string_view::npos) {
            const auto slash = text.find('/', scheme + 3);
            text = slash == std::string_view::npos ? std::string_view("/") : text.substr(slash);
        }
    }
    // Cut before the search for "?", so a question mark inside the fragment starts no query.
    if (const auto hash = text.find('#'); hash != std::string_view::npos)
        text = text.substr(0, hash);
    SplitTarget split;
    const auto question = text.find('?');
    split.path = std::string(text.substr(0, question));
    if (split.path.empty())
        split.path = "/";
    if (question == std::string_view::npos)
        return split;
    // Split first and decoded after, so an encoded "&" or "=" stays inside its name or value. Only
    // the first "=" divides: "a=b=c" gives "a" and "b=c".
    for (auto piece : nonEmptyPieces(text.substr(question + 1), "&")) {
        const auto equals = piece.find('=');
        if (equals == std::string_view::npos)
            split.query.push_back({decodedQueryText(piece), ""});
        else
            split.query.push_back({decodedQueryText(piece.substr(0, equals)), decodedQueryText(piece.substr(equals + 1))});
    }
    return split;
}

std::optional<std::string> queryValue(std::string_view name, const std::vector<QueryItem>& query)
{
    for (const auto& item : query)
        if (item.name == name)
            return item.value;
    return std::nullopt;
}

const std::set<std::string>& MockPreferences::controlParameters()
{
    // The constructor's controls table repeats these names, and the two must match.
    static const std::set<std::string> names{"__code", "__example", "__dynamic"};
    return names;
}

MockPreferences::MockPreferences(const MockRequest& request, const std::vector<QueryItem>& query)
{
    // Later pieces overwrite earlier ones, across headers too: "code=404, code=500" leaves 500. A
    // piece with nothing after its "=" is skipped and leaves the earlier value.
    for (const auto& header : request.headerValues("Prefer")) {
        for (auto piece : nonEmptyPieces(header, ",;")) {
            while (piece.starts_with('='))
                piece.remove_prefix(1);
            const auto equals = piece.find('=');
            if (equals == std::string_view::npos || equals + 1 == piece.size())
                continue;
            const auto key = KelvorPlatform::asciiLowercased(trimmedHorizontalSpace(piece.substr(0, equals)));
            auto value = trimmedHorizontalSpace(piece.substr(equals + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            apply(key, value);
        }
    }
    // Applied after the headers so that the query wins, even with an unusable value: "__code=700"
    // clears a 404 set by Prefer.
    const std::pair<const char*, const char*> controls[] = {{"__code", "code"}, {"__example", "example"}, {"__dynamic", "dynamic"}};
    for (const auto& [name, key] : controls)
        if (auto value = queryValue(name, query))
            apply(key, *value);
}

void MockPreferences::apply(std::string_view key, std::string_view value)
{
    if (key == "code") {
        const auto number = KelvorPlatform::NumberText::decimalInteger(value);
        if (number && *number >= 200 && *number <= 599)
            code = static_cast<int>(*number);
        else
            code.reset();
    } else if (key == "example") {
        if (value.empty())
            example.reset();
        else
            example = std::string(value);
    } else if (key == "dynamic") {
        // Anything but "true", in whatever case, sets false rather than none, so it also overrides
        // an earlier true.
        dynamic = KelvorPlatform::asciiLowercased(value) == "true";
    }
}

std::optional<MockAccept> MockAccept::read(const MockRequest& request)
{
    MockAccept accept;
    for (const auto& header : request.headerValues("Accept")) {
        for (auto item : nonEmptyPieces(header, ",")) {
            auto pieces = nonEmptyPieces(item, ";");
            if (pieces.empty())
                continue;
            for (auto& piece : pieces)
                piece = trimmedHorizontalSpace(piece);
            auto kind = typeAndSubtype(KelvorPlatform::asciiLowercased(pieces.front()));
            if (!kind)
                continue;
            Range range{std::move(kind->first), std::move(kind->second), 1};
            for (std::size_t index = 1; index < pieces.size(); ++index) {
                if (KelvorPlatform::asciiLowercased(pieces[index].substr(0, 2)) == "q=")
                    range.quality = readDouble(pieces[index].substr(2)).value_or(1);
            }
            accept.ranges.push_back(std::move(range));
        }
    }
    if (accept.ranges.empty())
        return std::nullopt;
    return accept;
}

double MockAccept::quality(std::string_view mediaType) const
{
    const auto kind = typeAndSubtype(mediaTypeEssence(mediaType));
    if (!kind)
        return 0;
    const auto& [type, subtype] = *kind;
    const Range* taken = nullptr;
    int takenSpecificity = -1;
    for (const auto& range : ranges) {
        int specificity = 0;
        if (range.type != "*") {
            if (range.type != type && type != "*")
                continue;
            if (range.subtype == "*" || subtype == "*")
                specificity = 1;
            else if (range.subtype == subtype)
                specificity = 2;
            else
                continue;
        }
        if (!taken || specificity > takenSpecificity) {
            taken = &range;
            takenSpecificity = specificity;
        }
    }
    return taken ? taken->quality : 0;
}

std::string mediaTypeEssence(std::string_view mediaType)
{
    return KelvorPlatform::asciiLowercased(trimmedHorizontalSpace(mediaType.substr(0, mediaType.find(';'))));
}

bool isJSONMediaType(std::string_view mediaType)
{
    const auto essence = mediaTypeEssence(mediaType);
    // The two wildcards count as JSON, so preferredMediaType() puts them ahead of text types and
    // encodeBody() writes them as JSON.
    return essence == "application/json" || essence.ends_with("+json") || essence == "*/*" || essence == "application/*";
}

const OpenAPIMediaType* preferredMediaType(const std::vector<OpenAPIMediaType>& content)
{
    for (const auto& entry : content)
        if (isJSONMediaType(entry.type))
            return &entry;
    for (const auto& entry : content)
        if (mediaTypeEssence(entry.type).starts_with("text/"))
            return &entry;
    return content.empty() ? nullptr : &content.front();
}

const OpenAPIMediaType* chooseMediaType(const std::vector<OpenAPIMediaType>& content, const std::optional<MockAccept>& accept)
{
    if (!accept)
        return preferredMediaType(content);
    const OpenAPIMediaType* chosen = nullptr;
    double chosenQuality = 0;
    int chosenPreference = -1;
    for (const auto& entry : content) {
        const double quality = accept->quality(entry.type);
        // Written as a negation so that NaN, which from_chars reads from "nan", is skipped as
        // well.
        if (!(quality > 0))
            continue;
        const int preference = isJSONMediaType(entry.type) ? 2 : mediaTypeEssence(entry.type).starts_with("text/") ? 1 : 0;
        if (!chosen || quality > chosenQuality || (quality == chosenQuality && preference > chosenPreference)) {
            chosen = &entry;
            chosenQuality = quality;
            chosenPreference = preference;
        }
    }
    return chosen;
}

std::optional<EncodedBody> encodeBody(const OpenAPIValue& value, std::string_view mediaType)
{
    const bool wildcard = mediaType.find('*') != std::string_view::npos;
    // JSON is tested before the string case: a string needs its quotes in a JSON body but goes out
    // bare under other types.
    if (isJSONMediaType(mediaType))
        return EncodedBody{bytesOf(value.jsonText(true)), wildcard ? "application/json" : std::string(mediaType)};
    if (const auto* text = value.stringValue())
        return EncodedBody{bytesOf(*text), wildcard ? "text/plain" : std::string(mediaType)};
    if (mediaTypeEssence(mediaType).starts_with("text/"))
        return EncodedBody{bytesOf(value.jsonText(true)), wildcard ? "text/plain" : std::string(mediaType)};
    return std::nullopt;
}

std::optional<std::string> headerText(const OpenAPIValue& value)
{
    switch (value.kind()) {
    case OpenAPIValue::Kind::string:
    case OpenAPIValue::Kind::number:
    case OpenAPIValue::Kind::boolean:
    case OpenAPIValue::Kind::null:
        return Davazure::scalarText(value);
    case OpenAPIValue::Kind::array: {
        std::vector<std::string> texts;
        // Elements without text are left out: ["a", null, "b"] gives "a,b". An empty array gives
        // an empty text, not none.
        for (const auto& element : *value.arrayValue())
            if (auto text = headerText(element))
                texts.push_back(std::move(*text));
        return boost::algorithm::join(texts, ",");
    }
    case OpenAPIValue::Kind::object: {
        std::string joined;
        bool first = true;
        for (const auto& entry : *value.objectValue()) {
            // A null member keeps its key with nothing after the comma: {"a": null, "b": "x"}
            // gives "a,,b,x".
            joined += (first ? "" : ",") + entry.key + "," + headerText(entry.value).value_or("");
            first = false;
        }
        return joined;
    }
    }
    return std::nullopt;
}

} // namespace TrevixMock
