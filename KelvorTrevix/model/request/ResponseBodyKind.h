#pragma once
#include <KelvorTrevix/model/request/CodeLanguage.h>
#include <TrevixKit/execution/HTTPResponse.h>
#include <json/JSONFormatter.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorPlatform {
class MimeTypes;
}

namespace KelvorTrevix {

// How the Body section of a response shows the body.
enum class BodyMode { pretty, raw, preview };
inline constexpr std::array allBodyModes {BodyMode::pretty, BodyMode::raw, BodyMode::preview};
std::string_view rawValue(BodyMode);
std::optional<BodyMode> bodyMode(std::string_view rawValue);
std::string title(BodyMode);   // "Pretty", "Raw", "Preview"

// What a response body is, read from its Content-Type and, where that is silent, from the
// bytes; and what each mode of the Body section shows of it. Pure functions of the response.
namespace ResponseBodyKind {

// An untyped body is text when this many first bytes are UTF-8.
inline constexpr std::size_t textProbeBytes = 4096;
// JSON is parsed and formatted, and HTML and XML coloured, only below this size.
inline constexpr std::size_t formattingLimit = 2'000'000;
// A text view is given at most this much of a body; copy and save take it whole.
inline constexpr std::size_t shownLimit = 16 * 1024 * 1024;

// The first Content-Type as received ("" when absent), and lower-cased for the tests below.
std::string contentType(const TrevixKit::HTTPResponse&);
std::string lowercasedContentType(const TrevixKit::HTTPResponse&);

// Whether bytes read as UTF-8 text. The probe takes the first textProbeBytes; a character
// that this cut splits (a valid but incomplete sequence of at most three bytes at the cut)
// does not make the bytes binary, while one that ends the body does.
bool looksLikeText(std::span<const std::uint8_t> body);

bool isJSON(const TrevixKit::HTTPResponse&);
bool isText(const TrevixKit::HTTPResponse&);
bool isImageType(const TrevixKit::HTTPResponse&);   // Content-Type begins with "image/"
// "JSON", "HTML", "XML", "Image", "Text" or "Binary".
std::string kindLabel(const TrevixKit::HTTPResponse&);

// The name the save panel proposes: the last path component of the response URL, with the
// preferred extension of the response's media type when that component has no "." ("txt"
// when the type has none); "response" when the URL has no such component. Every "/" is
// replaced by "-".
std::string suggestedFileName(const TrevixKit::HTTPResponse&, const KelvorPlatform::MimeTypes&);
std::string suggestedFileName(const TrevixKit::HTTPResponse&);   // the system's catalogue

// The body cut to at most `limit` bytes on a character boundary and shown as UTF-8 (each
// ill-formed sequence as U+FFFD); the whole body's text when it is not larger.
std::string shownText(const TrevixKit::HTTPResponse&, std::size_t limit = shownLimit);
// "Showing the first 16 MB of <size>. Save the response to see all of it." above the limit.
std::optional<std::string> truncationNote(const TrevixKit::HTTPResponse&);

// What the Body section shows for a mode.
struct Content {
    enum class Kind {
        code,          // a read-only code view of `text`
        image,         // the body decoded as an image
        htmlPreview,   // a web view of `text`, against the response URL
        note,          // an empty note
    };
    Kind kind = Kind::note;
    std::string text;
    CodeLanguage language = CodeLanguage::plain;
    std::vector<KelvorJSON::JSONFormatter::TokenRange> tokens;   // UTF-16 ranges of `text`
    std::optional<std::string> truncationNote;                   // code and preview of large bodies
    std::string symbol;                                          // note
    std::string title;                                           // note
    std::optional<std::string> message;                          // note
};
// `imageDecodes`: whether the platform makes an image of the bytes (asked only of image types).
Content content(const TrevixKit::HTTPResponse&, BodyMode, bool imageDecodes);

} // namespace ResponseBodyKind

} // namespace KelvorTrevix
