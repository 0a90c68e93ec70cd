#include <KelvorTrevix/model/request/ResponseBodyKind.h>

#include <KelvorTrevix/model/request/ResponseMetricsText.h>
#include <KelvorTrevix/model/request/ShownBodyText.h>
#include <platform/MimeTypes.h>
#include <platform/PercentEncoding.h>
#include <platform/Text.h>
#include <platform/Translate.h>

using KelvorPlatform::tr;
using TrevixKit::HTTPResponse;

namespace KelvorTrevix {

std::string_view rawValue(BodyMode mode)
{
    switch (mode) {
    case BodyMode::pretty: return "pretty";
    case BodyMode::raw: return "raw";
    case BodyMode::preview: return "preview";
    }
    return "pretty";
}

std::optional<BodyMode> bodyMode(std::string_view text)
{
    for (auto mode : allBodyModes) {
        if (rawValue(mode) == text)
            return mode;
    }
    return std::nullopt;
}

std::string title(BodyMode mode)
{
    switch (mode) {
    case BodyMode::pretty: return tr("Pretty");
    case BodyMode::raw: return tr("Raw");
    case BodyMode::preview: return tr("Preview");
    }
    return {};
}

namespace ResponseBodyKind {

namespace {

std::string_view bytesText(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The number of bytes a UTF-8 sequence with this lead byte has; 0 for a byte that leads none.
std::size_t sequenceLength(std::uint8_t lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// How many bytes at the end of `bytes` are the valid start of a character that continues
// past them (0 when the bytes end on a character boundary or in a broken sequence).
std::size_t incompleteTail(std::span<const std::uint8_t> bytes)
{
    for (std::size_t taken = 1; taken <= 3 && taken <= bytes.size(); ++taken) {
        const std::uint8_t lead = bytes[bytes.size() - taken];
        if (lead >= 0x80 && lead < 0xC0)
            continue;   // a continuation byte: look further back for the lead
        const std::size_t length = sequenceLength(lead);
        if (length <= taken)
            return 0;   // ASCII, a complete sequence or a byte that leads nothing
        // Valid so far when some continuation completes it: the second byte's range depends
        // on the lead (E0 A0.., ED ..9F, F0 90.., F4 ..8F); one of these fillers always fits.
        for (std::uint8_t filler : {std::uint8_t(0x80), std::uint8_t(0x90), std::uint8_t(0xA0)}) {
            std::string candidate(bytesText(bytes.subspan(bytes.size() - taken)));
            candidate.append(length - taken, static_cast<char>(filler));
            if (KelvorPlatform::isValidUTF8(candidate))
                return taken;
        }
        return 0;
    }
    return 0;
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

std::optional<KelvorJSON::JSONFormatter::Result> formatted(const HTTPResponse& response)
{
    return KelvorJSON::JSONFormatter::format(response.bodyText(), 2);
}

// The last path component of a URL as a file manager reads it (percent escapes decoded,
// a trailing "/" ignored, "/" for the root); empty when there is no path or no URL.
std::string lastPathComponent(std::string_view url)
{
    for (char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F)
            return {};   // not a URL
    }
    url = url.substr(0, url.find_first_of("?#"));
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos || scheme == 0)
        return {};
    const auto pathStart = url.find('/', scheme + 3);
    if (pathStart == std::string_view::npos)
        return {};
    std::string_view path = url.substr(pathStart);
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    if (path == "/")
        return "/";
    const std::string_view component = path.substr(path.rfind('/') + 1);
    // Decoded when that gives plain text; escapes of control bytes or broken UTF-8 stay as
    // written, so no name carries them.
    if (auto decoded = KelvorPlatform::percentDecoded(component)) {
        bool plain = true;
        for (char c : *decoded)
            plain = plain && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
        if (plain)
            return *decoded;
    }
    return std::string(component);
}

Content note(std::string symbol, std::string title, std::optional<std::string> message = std::nullopt)
{
    Content content;
    content.kind = Content::Kind::note;
    content.symbol = std::move(symbol);
    content.title = std::move(title);
    content.message = std::move(message);
    return content;
}

Content code(const HTTPResponse& response, CodeLanguage language)
{
    Content content;
    content.kind = Content::Kind::code;
    content.text = shownText(response);
    content.language = language;
    content.truncationNote = truncationNote(response);
    return content;
}

} // namespace

std::string contentType(const HTTPResponse& response)
{
    return response.contentType().value_or("");
}

std::string lowercasedContentType(const HTTPResponse& response)
{
    return KelvorPlatform::asciiLowercased(contentType(response));
}

bool looksLikeText(std::span<const std::uint8_t> body)
{
    auto probe = body.first(std::min(body.size(), textProbeBytes));
    if (body.size() > textProbeBytes)
        probe = probe.first(probe.size() - incompleteTail(probe));
    return KelvorPlatform::isValidUTF8(bytesText(probe));
}

bool isJSON(const HTTPResponse& response)
{
    const auto type = lowercasedContentType(response);
    if (contains(type, "json"))
        return true;
    if (!type.empty())
        return false;
    return response.body.size() < formattingLimit && formatted(response).has_value();
}

bool isText(const HTTPResponse& response)
{
    const auto type = lowercasedContentType(response);
    if (type.empty())
        return looksLikeText(response.body);
    if (type.starts_with("text/"))
        return true;
    for (std::string_view part : {"json", "xml", "javascript", "html", "x-www-form-urlencoded", "graphql", "yaml"}) {
        if (contains(type, part))
            return true;
    }
    return false;
}

bool isImageType(const HTTPResponse& response)
{
    return lowercasedContentType(response).starts_with("image/");
}

std::string kindLabel(const HTTPResponse& response)
{
    const auto type = lowercasedContentType(response);
    if (isJSON(response))
        return "JSON";
    if (contains(type, "html"))
        return "HTML";
    if (contains(type, "xml"))
        return "XML";
    if (type.starts_with("image/"))
        return tr("Image");
    if (isText(response))
        return tr("Text");
    return tr("Binary");
}

std::string suggestedFileName(const HTTPResponse& response, const KelvorPlatform::MimeTypes& types)
{
    // The media type: the first non-empty piece before a ";".
    std::string mediaType;
    const std::string type = contentType(response);
    std::string_view rest = type;
    while (!rest.empty() && mediaType.empty()) {
        const auto end = rest.find(';');
        std::string_view piece = rest.substr(0, end);
        while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t'))
            piece.remove_prefix(1);
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t'))
            piece.remove_suffix(1);
        mediaType = piece;
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    const std::string extension = types.preferredExtension(mediaType).value_or("txt");
    const std::string last = lastPathComponent(response.url);
    // "." and ".." name folders, not files.
    const bool usable = !last.empty() && last != "/" && last != "." && last != "..";
    std::string name = usable ? last : "response";
    if (!usable || last.find('.') == std::string::npos)
        name += "." + extension;
    for (char& c : name) {
        if (c == '/')
            c = '-';
    }
    return name;
}

std::string suggestedFileName(const HTTPResponse& response)
{
    return suggestedFileName(response, KelvorPlatform::MimeTypes::system());
}

std::string shownText(const HTTPResponse& response, std::size_t limit)
{
    if (response.body.size() <= limit)
        return response.bodyText();
    auto shown = std::span<const std::uint8_t>(response.body).first(limit);
    shown = shown.first(shown.size() - incompleteTail(shown));
    return KelvorPlatform::repairedUTF8(bytesText(shown));
}

std::optional<std::string> truncationNote(const HTTPResponse& response)
{
    if (response.body.size() <= shownLimit)
        return std::nullopt;
    return tr("Showing the first 16 MB of %1. Save the response to see all of it.",
              {ResponseMetricsText::sizeText(static_cast<std::int64_t>(response.body.size()))});
}

namespace {

Content shownContent(const HTTPResponse& response, BodyMode mode, bool imageDecodes);

} // namespace

Content content(const HTTPResponse& response, BodyMode mode, bool imageDecodes)
{
    Content content = shownContent(response, mode, imageDecodes);
    // A text view lays out each line whole: a very long one (a compact body) is broken for
    // display, so no line takes long to lay out.
    if (content.kind == Content::Kind::code)
        ShownBodyText::breakLongLines(content.text, &content.tokens);
    return content;
}

namespace {

Content shownContent(const HTTPResponse& response, BodyMode mode, bool imageDecodes)
{
    const auto type = lowercasedContentType(response);
    const std::size_t size = response.body.size();
    const bool image = type.starts_with("image/") && imageDecodes;
    const bool text = isText(response);

    if (mode == BodyMode::preview) {
        if (image) {
            Content content;
            content.kind = Content::Kind::image;
            return content;
        }
        if (contains(type, "html") || text) {
            Content content = code(response, CodeLanguage::plain);
            content.kind = Content::Kind::htmlPreview;
            return content;
        }
        return note("eye.slash", tr("No preview for this content"));
    }

    // An untyped body is JSON when it formats: format it once for the test and the view.
    std::optional<KelvorJSON::JSONFormatter::Result> formattedJSON;
    bool json = contains(type, "json");
    if (type.empty() && size < formattingLimit && (mode == BodyMode::pretty || !text)) {
        formattedJSON = formatted(response);
        json = formattedJSON.has_value();
    }
    if (text || json) {
        if (mode == BodyMode::pretty && size < formattingLimit && json) {
            if (!formattedJSON)
                formattedJSON = formatted(response);
            if (formattedJSON) {
                Content content;
                content.kind = Content::Kind::code;
                content.text = std::move(formattedJSON->text);
                content.language = CodeLanguage::json;
                content.tokens = std::move(formattedJSON->tokens);
                return content;
            }
        }
        if (mode == BodyMode::pretty && size >= formattingLimit && json) {
            // Too large for the formatter's tree: laid out in one pass, uncoloured, as far as
            // it is shown.
            if (auto reindented = ShownBodyText::reindentedJSON(shownText(response), 2, size > shownLimit)) {
                Content content;
                content.kind = Content::Kind::code;
                content.text = std::move(*reindented);
                content.truncationNote = truncationNote(response);
                return content;
            }
        }
        CodeLanguage language = CodeLanguage::plain;
        if (mode == BodyMode::pretty && size < formattingLimit) {
            if (contains(type, "html"))
                language = CodeLanguage::html;
            else if (contains(type, "xml"))
                language = CodeLanguage::xml;
        }
        return code(response, language);
    }

    if (mode == BodyMode::pretty && image) {
        Content content;
        content.kind = Content::Kind::image;
        return content;
    }
    const std::string shownType = contentType(response).empty() ? tr("unknown type") : contentType(response);
    return note("doc.zipper", tr("Binary response"),
                tr("%1 of %2. Save it to a file to open it.",
                   {ResponseMetricsText::sizeText(static_cast<std::int64_t>(size)), shownType}));
}

} // namespace

} // namespace ResponseBodyKind

} // namespace KelvorTrevix
