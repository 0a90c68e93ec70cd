/*
 * Converts a request between JSON and memory, and parses header text into rows. Decoding takes a
 * bare string as a GET of that URL; from an object it reads the members one at a time, so a
 * header, body, auth or URL that fails to decode falls back on its own and the others survive.
 * Encoding writes an object, with the method, headers and URL present even when empty. Equality
 * and hashing cover the same members and must stay in step.
 */
#include <TrevixKit/model/Request.h>

#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/Hashing.h>
#include <TrevixKit/model/TextScan.h>
#include <platform/Text.h>

namespace TrevixKit {

const std::vector<std::string>& Request::methods()
{
    static const std::vector<std::string> list {"GET", "POST", "PUT", "PATCH", "DELETE", "HEAD", "OPTIONS"};
    return list;
}

// Keeps the method's case as given, unlike decode, which uppercases it. Building the URL from text
// also derives its query and path-variable rows.
Request::Request(std::string method, std::string_view url, std::vector<KeyValue> headers, RequestBody body,
                 std::optional<Auth> auth, std::optional<std::string> description)
    : method(std::move(method))
    , url(url)
    , headers(std::move(headers))
    , body(std::move(body))
    , auth(std::move(auth))
    , description(std::move(description))
{
}

// An absent description and an empty one compare unequal, although encode writes neither.
bool Request::operator==(const Request& other) const
{
    return KelvorPlatform::textEqual(method, other.method) && url == other.url && headers == other.headers
        && body == other.body && auth == other.auth && description.has_value() == other.description.has_value()
        && (!description || KelvorPlatform::textEqual(*description, *other.description));
}

// Splits at the first colon, so a value may hold more of them: "Host: a:80" gives "Host" and
// "a:80". A line without a colon gives no row.
std::optional<KeyValue> Request::parseHeaderLine(std::string_view line)
{
    auto colon = line.find(':');
    if (line.empty() || colon == std::string_view::npos)
        return std::nullopt;
    return KeyValue(TextScan::trimSpacesAndTabs(line.substr(0, colon)), TextScan::trimSpacesAndTabs(line.substr(colon + 1)));
}

std::vector<KeyValue> Request::parseHeaders(std::string_view text)
{
    std::vector<KeyValue> rows;
    // Lines are gathered as whole scalars because some of the separators below take several bytes
    // in UTF-8.
    std::u32string line;
    auto flush = [&] {
        if (!line.empty()) {
            if (auto row = parseHeaderLine(TextScan::utf8(line)))
                rows.push_back(std::move(*row));
        }
        line.clear();
    };
    for (char32_t scalar : TextScan::scalars(text)) {
        switch (scalar) {
        case U'\n': case U'\r': case U'\v': case U'\f': case U'\u0085': case U'\u2028': case U'\u2029':
            flush();   // empty pieces (the middle of "\r\n") are dropped
            break;
        default:
            line.push_back(scalar);
        }
    }
    // The last line may have no terminator, so it is flushed here.
    flush();
    return rows;
}

// Turns a missing, null or undecodable member into an absent value. Exceptions other than
// DecodingError still reach the caller.
template<class T, class Read>
static std::optional<T> lenient(const JSONValue* value, Read read)
{
    if (Coding::isNull(value))
        return std::nullopt;
    try {
        return read(*value);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

Request Request::decode(const JSONValue& json, const CodingOptions& options)
{
    if (auto text = Coding::string(&json))
        return Request("GET", *text);
    Coding::requireObject(json);
    Request request;

    // Rows are tried first; a header stored as one string is then parsed line by line.
    const JSONValue* header = Coding::member(json, "header");
    if (auto rows = lenient<std::vector<KeyValue>>(header, [&](const JSONValue& value) { return decodeRows(value, options); }))
        request.headers = std::move(*rows);
    else if (auto text = Coding::string(header))
        request.headers = parseHeaders(*text);

    auto method = Coding::string(Coding::member(json, "method"));
    request.method = KelvorPlatform::asciiUppercased(method ? *method : "GET");
    if (auto body = lenient<RequestBody>(Coding::member(json, "body"), [&](const JSONValue& value) { return RequestBody::decode(value, options); }))
        request.body = std::move(*body);
    // A failed auth ends up absent, which means it is inherited.
    request.auth = lenient<Auth>(Coding::member(json, "auth"), [&](const JSONValue& value) { return Auth::decode(value, options); });
    request.description = Coding::decodeDescription(json, "description");
    if (auto url = lenient<RequestURL>(Coding::member(json, "url"), [&](const JSONValue& value) { return RequestURL::decode(value, options); }))
        request.url = std::move(*url);
    else
        request.url = RequestURL("");
    return request;
}

JSONValue Request::encode(const CodingOptions& options) const
{
    JSONObject members;
    members.set("method", Coding::string(method));
    members.set("header", encodeRows(headers, options));
    // The default test compares the whole body, so text left over from another mode is still
    // written while the mode is none.
    if (!body.isDefault())
        members.set("body", body.encode(options));
    members.set("url", url.encode(options));
    if (auth)
        members.set("auth", auth->encode(options));
    if (description && !description->empty())
        members.set("description", Coding::string(*description));
    return Coding::object(std::move(members));
}

} // namespace TrevixKit

std::size_t std::hash<TrevixKit::Request>::operator()(const TrevixKit::Request& request) const noexcept
{
    std::size_t seed = 0;
    TrevixKit::Hashing::text(seed, request.method);
    TrevixKit::Hashing::value(seed, request.url);
    TrevixKit::Hashing::list(seed, request.headers);
    TrevixKit::Hashing::value(seed, request.body);
    TrevixKit::Hashing::optional(seed, request.auth);
    TrevixKit::Hashing::text(seed, request.description);
    return seed;
}
