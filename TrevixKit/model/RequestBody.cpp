/*
 * Converts a request body between JSON and memory, and maps modes, languages and file names to
 * their text forms. Decoding reads the content of each mode whichever one is chosen, and encoding
 * writes a mode's content when it is filled or its mode is selected, so unselected content
 * survives a save. The rawValue switches hold the names, and the reverse lookups search the lists
 * through them, so both directions share one spelling.
 */
#include <TrevixKit/model/RequestBody.h>

#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/Hashing.h>
#include <TrevixKit/model/TextScan.h>
#include <platform/MimeTypes.h>
#include <platform/Text.h>


namespace TrevixKit {

std::string_view RequestBody::rawValue(Mode mode)
{
    switch (mode) {
    case Mode::none: return "none";
    case Mode::formdata: return "formdata";
    case Mode::urlencoded: return "urlencoded";
    case Mode::raw: return "raw";
    case Mode::file: return "file";
    case Mode::graphql: return "graphql";
    }
    // Reached only by a value outside the enumerators.
    return "none";
}

// The match is exact, so "RAW" finds nothing. A new mode must also join allModes, or its name
// could be written but not read back.
std::optional<RequestBody::Mode> RequestBody::modeFrom(std::string_view text)
{
    for (auto candidate : allModes) {
        if (rawValue(candidate) == text)
            return candidate;
    }
    return std::nullopt;
}

std::string_view RequestBody::rawValue(Language language)
{
    switch (language) {
    case Language::text: return "text";
    case Language::javascript: return "javascript";
    case Language::json: return "json";
    case Language::html: return "html";
    case Language::xml: return "xml";
    }
    return "text";
}

std::optional<RequestBody::Language> RequestBody::languageFrom(std::string_view text)
{
    for (auto candidate : allLanguages) {
        if (rawValue(candidate) == text)
            return candidate;
    }
    return std::nullopt;
}

std::string_view RequestBody::contentType(Language language)
{
    switch (language) {
    case Language::text: return "text/plain";
    case Language::javascript: return "application/javascript";
    case Language::json: return "application/json";
    case Language::html: return "text/html";
    case Language::xml: return "application/xml";
    }
    return "text/plain";
}

// The folder part is cut off first, so the dot in "/a.b/file" is not taken for an extension. The
// last dot counts: "x.tar.gz" looks up "gz". A name without a dot, or ending in one, gets the
// fallback without a lookup.
std::string RequestBody::mimeType(std::string_view path)
{
    auto slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size())
        return "application/octet-stream";
    return KelvorPlatform::MimeTypes::system().typeForExtension(name.substr(dot + 1)).value_or("application/octet-stream");
}

// A list that fails to decode becomes empty as a whole, and the rest of the body is still read.
static std::vector<KeyValue> lenientRows(const JSONValue* value, const CodingOptions& options)
{
    if (Coding::isNull(value))
        return {};
    try {
        return decodeRows(*value, options);
    } catch (const DecodingError&) {
        return {};
    }
}

RequestBody RequestBody::decode(const JSONValue& json, const CodingOptions& options)
{
    Coding::requireObject(json);
    RequestBody body;
    // An unknown mode name becomes none, but the contents below are read all the same.
    if (auto text = Coding::string(Coding::member(json, "mode")))
        body.mode = modeFrom(*text).value_or(Mode::none);
    if (const JSONValue* raw = Coding::member(json, "raw"); !Coding::isNull(raw))
        body.raw = Coding::linesText(*raw);
    body.urlencoded = lenientRows(Coding::member(json, "urlencoded"), options);
    body.formdata = lenientRows(Coding::member(json, "formdata"), options);
    if (const JSONValue* file = Coding::member(json, "file"); Coding::isObject(file)) {
        if (auto src = Coding::string(Coding::member(*file, "src")))
            body.file = *src;
    }
    if (const JSONValue* graphql = Coding::member(json, "graphql"); Coding::isObject(graphql)) {
        if (const JSONValue* query = Coding::member(*graphql, "query"))
            body.graphQLQuery = Coding::linesText(*query);
        if (const JSONValue* variables = Coding::member(*graphql, "variables"))
            body.graphQLVariables = Coding::linesText(*variables);
    }
    std::optional<Language> language;
    // Within this block, options is the JSON member and hides the coding options parameter.
    if (const JSONValue* options = Coding::member(json, "options"); Coding::isObject(options)) {
        if (const JSONValue* raw = Coding::member(*options, "raw"); Coding::isObject(raw)) {
            if (const JSONValue* name = Coding::member(*raw, "language"))
                language = RequestBody::languageFrom(Coding::text(*name)).value_or(Language::text);
        }
    }
    // A language that is named but unknown has already become text. With none named, raw mode
    // gives text and the other modes give json, the field's own default; thus an object holding
    // just the mode "none" decodes to a body that isDefault accepts.
    body.language = language.value_or(body.mode == Mode::raw ? Language::text : Language::json);
    return body;
}

// When splitting, "a\nb" becomes the array "a", "b". Text without a line break stays a plain
// string either way.
JSONValue RequestBody::lineValue(const std::string& text, bool splitLines)
{
    if (splitLines && text.find('\n') != std::string::npos) {
        std::vector<JSONValue> lines;
        for (auto& line : TextScan::split(text, "\n"))
            lines.push_back(Coding::string(std::move(line)));
        return Coding::array(std::move(lines));
    }
    return Coding::string(text);
}

JSONValue RequestBody::encode(const CodingOptions& options) const
{
    const bool split = options.isSpaceFile;
    JSONObject members;
    members.set("mode", Coding::string(std::string(rawValue(mode))));
    if (!raw.empty() || mode == Mode::raw)
        members.set("raw", lineValue(raw, split));
    if (!urlencoded.empty() || mode == Mode::urlencoded)
        members.set("urlencoded", encodeRows(urlencoded, options));
    if (!formdata.empty() || mode == Mode::formdata)
        members.set("formdata", encodeRows(formdata, options));
    // The path is tested for presence, not content, so an empty path is still written as "src".
    // File mode without a path writes an empty object.
    if (file || mode == Mode::file) {
        JSONObject reference;
        if (file)
            reference.set("src", Coding::string(*file));
        members.set("file", Coding::object(std::move(reference)));
    }
    // Both texts are written together, even if one of them is empty.
    if (!graphQLQuery.empty() || !graphQLVariables.empty() || mode == Mode::graphql) {
        members.set("graphql", Coding::object({{"query", lineValue(graphQLQuery, split)},
                                                   {"variables", lineValue(graphQLVariables, split)}}));
    }
    // The language goes along with the raw text. Without it, a raw body in JSON would be decoded
    // as text, because that is what raw mode assumes when no language is named. When no raw text
    // is written, the language is not saved either.
    if (!raw.empty() || mode == Mode::raw) {
        auto languageObject = Coding::object({{"language", Coding::string(std::string(rawValue(language)))}});
        members.set("options", Coding::object({{"raw", languageObject}}));
    }
    return Coding::object(std::move(members));
}

} // namespace TrevixKit

std::size_t std::hash<TrevixKit::RequestBody>::operator()(const TrevixKit::RequestBody& body) const noexcept
{
    // Takes in the same fields as the defaulted equality; equal bodies must give equal hashes.
    std::size_t seed = 0;
    TrevixKit::Hashing::combine(seed, static_cast<std::size_t>(body.mode));
    TrevixKit::Hashing::text(seed, body.raw);
    TrevixKit::Hashing::combine(seed, static_cast<std::size_t>(body.language));
    TrevixKit::Hashing::list(seed, body.urlencoded);
    TrevixKit::Hashing::list(seed, body.formdata);
    TrevixKit::Hashing::text(seed, body.file);
    TrevixKit::Hashing::text(seed, body.graphQLQuery);
    TrevixKit::Hashing::text(seed, body.graphQLVariables);
    return seed;
}
