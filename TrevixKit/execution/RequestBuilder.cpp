/*
 * Turns a saved request into one ready to send, with variables replaced, authorization applied,
 * the body prepared and the URL encoded. The steps in build share one header list and depend on
 * their order: the user's headers go in first, authorization may replace some or extend the URL,
 * the body adds or replaces Content-Type, and defaults fill what is still absent. The URL stays
 * unencoded until the end, apart from a query item that authorization adds. Names of fields and
 * query keys known to carry credentials are recorded along the way. Problems such as an empty URL
 * or an unusable file end the build with an exception.
 */
#include <TrevixKit/execution/RequestBuilder.h>
#include <TrevixKit/execution/BodyReader.h>
#include <TrevixKit/execution/VariableContext.h>
#include <TrevixKit/model/Auth.h>
#include <TrevixKit/model/JSONWriter.h>
#include <TrevixKit/model/ProtocolProfileBehavior.h>
#include <TrevixKit/model/Request.h>
#include <TrevixKit/model/URLParts.h>
#include <platform/PercentEncoding.h>
#include <platform/Text.h>
#include <platform/UUID.h>

#include <platform/Base64.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <map>

namespace TrevixKit {
namespace {

// Whether a text refers to a secret variable, directly or through the values of the
// variables it names (as deep as resolving goes).
bool usesSecret(std::string_view text, const VariableContext& context, int depth = 0)
{
    // The limit also ends variables that refer to each other in a circle, which would otherwise
    // recurse without end.
    if (depth >= 10)
        return false;
    for (const auto& reference : VariableContext::names(text)) {
        if (context.isSecret(reference.name))
            return true;
        if (const auto found = context.lookup(reference.name); found && usesSecret(found->value, context, depth + 1))
            return true;
    }
    return false;
}

// Letters, digits, the unreserved marks, the reserved characters and "%" (85 in all).
constexpr std::string_view urlCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~:/?#[]@!$&'()*+,;=%";
// A query key or value must not end the pair or the query early.
constexpr std::string_view queryDelimiters = "&=#+?";

using CharacterSet = std::array<bool, 256>;

CharacterSet makeSet(std::string_view keep, std::string_view except = {})
{
    CharacterSet set {};
    for (char c : keep)
        set[static_cast<unsigned char>(c)] = true;
    // Exceptions are cleared last, so a character in both lists is not kept.
    for (char c : except)
        set[static_cast<unsigned char>(c)] = false;
    return set;
}

const CharacterSet& urlSet()
{
    static const CharacterSet set = makeSet(urlCharacters);
    return set;
}

const CharacterSet& querySet()
{
    // "%" stays in this set, so escapes made by an earlier encodeURL pass are not escaped a second
    // time.
    static const CharacterSet set = makeSet(urlCharacters, queryDelimiters);
    return set;
}

std::string percentEncoded(std::string_view text, const CharacterSet& keep)
{
    // Works on bytes, not characters. No byte above 127 is in either set, so each byte of a
    // non-ASCII character is escaped separately.
    return KelvorPlatform::percentEncoded(text, [&keep](unsigned char byte) { return keep[byte]; });
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Methods that are sent without a body, whatever the request holds.
bool sendsNoBody(std::string_view method)
{
    // The comparison is exact, so the method must already be in upper case. DELETE and OPTIONS are
    // not listed and keep their body.
    static constexpr std::array<std::string_view, 5> methods {"GET", "HEAD", "COPY", "PURGE", "UNLOCK"};
    return std::find(methods.begin(), methods.end(), method) != methods.end();
}

// White space and line breaks of every kind at both ends.
std::string_view trimmedWhiteSpace(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t start = 0;
    int32_t end = int32_t(text.size());
    while (start < end) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(bytes, next, end, c);
        // A negative c means ill-formed UTF-8. Trimming stops there, so broken bytes stay in the
        // text.
        if (c < 0 || !u_isUWhiteSpace(c))
            break;
        start = next;
    }
    // If the text was all white space, start has already reached end; this loop is skipped and the
    // result is empty. The result is a view into the argument, which has to outlive it.
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c))
            break;
        end = previous;
    }
    return text.substr(std::size_t(start), std::size_t(end - start));
}

std::string contentType(RequestBody::Language language)
{
    switch (language) {
    case RequestBody::Language::text:
        return "text/plain";
    case RequestBody::Language::javascript:
        return "application/javascript";
    case RequestBody::Language::json:
        return "application/json";
    case RequestBody::Language::html:
        return "text/html";
    case RequestBody::Language::xml:
        return "application/xml";
    }
    return "text/plain";
}

void addHeaderIfMissing(std::string name, std::string value, std::vector<HTTPHeader>& headers)
{
    // The user's own header wins, even with an empty value; setHeader does the opposite.
    if (!RequestBuilder::hasHeader(name, headers))
        headers.push_back({std::move(name), std::move(value)});
}

std::string graphQLBody(const RequestBody& body, const VariableContext& context)
{
    JSONObject object;
    object.set("query", JSONValue(context.resolve(body.graphQLQuery)));
    // Kept in a named local because the trimmed view below points into it. Variables are replaced
    // before parsing, so a variable may supply any piece of the JSON.
    const std::string variablesText = context.resolve(body.graphQLVariables);
    const std::string_view variables = trimmedWhiteSpace(variablesText);
    if (!variables.empty()) {
        // Variables that are not JSON are dropped: the query still goes.
        try {
            JSONValue parsed = JSONValue::parse(variables);
            if (parsed.isObject() || parsed.isArray())
                object.set("variables", std::move(parsed));
        } catch (const KelvorPlatform::Error&) {
        }
    }
    JSONWriter::Options options;
    options.escapeSlashes = false;
    return JSONWriter::write(JSONValue(std::move(object)), options);
}

} // namespace

ResolvedRequest RequestBuilder::build(const Request& request, const std::optional<Auth>& auth,
                                      const ProtocolProfileBehavior& behavior, const VariableContext& context,
                                      const RequestSettings& settings)
{
    ResolvedRequest resolved;
    // Rows that are switched off are left out; repeated names stay as separate fields, in order.
    for (const auto& row : KeyValue::enabled(request.headers)) {
        resolved.headers.push_back({context.resolve(row.key), context.resolve(row.value)});
        // A field that carries a secret variable's value is a credential whatever its name.
        if (usesSecret(row.value, context))
            resolved.credentialHeaderNames.insert(KelvorPlatform::asciiLowercased(resolved.headers.back().name));
    }

    std::string url = resolvedURL(request.url, context, "http");
    // Checked before authorization, because an API key sent in the query would make an empty URL
    // look filled.
    if (url.empty())
        throw RequestError::invalidURL("");

    // Runs after the user's headers are in the list, so an Authorization header made here replaces
    // one they typed.
    applyAuth(auth, context, url, resolved.headers, &resolved);

    // Upper case first: the body decision below compares against upper-case names, so "get" must
    // already be "GET".
    resolved.method = KelvorPlatform::asciiUppercased(request.method);
    if (!isHTTPToken(resolved.method))
        throw RequestError::invalidMethod(resolved.method);

    // For a method without a body, body() is not called at all: no Content-Type is added and a
    // missing file raises no error.
    resolved.body = sendsNoBody(resolved.method) ? ResolvedBody::none() : body(request.body, context, resolved.headers);

    // Defaults come after the user's headers, authorization and body have had their chance to set
    // the field. The lower-case name is recorded so that a default can be told from a field the
    // user wrote.
    if (!hasHeader("User-Agent", resolved.headers)) {
        resolved.headers.push_back({"User-Agent", settings.userAgent});
        resolved.defaultHeaderNames.insert("user-agent");
    }
    if (!hasHeader("Accept", resolved.headers)) {
        resolved.headers.push_back({"Accept", "*/*"});
        resolved.defaultHeaderNames.insert("accept");
    }
    // A field no server could take apart from the next one is refused before anything is sent.
    checkWritable(resolved.method, resolved.headers, resolved.body);

    // Encoding waits until the query item from authorization is in place. That item is already
    // escaped, and encodeURL leaves valid escapes alone, so it is not encoded twice.
    resolved.url = encodeURL(url);
    // The request's own behavior decides when it is set; otherwise the general setting applies.
    // The timeout has no such override here.
    resolved.followRedirects = behavior.followRedirects().value_or(settings.followRedirects);
    resolved.verifyTLS = behavior.strictSSL().value_or(settings.verifyTLS);
    resolved.timeout = settings.timeout;
    return resolved;
}

void RequestBuilder::applyAuth(const std::optional<Auth>& auth, const VariableContext& context, std::string& url,
                               std::vector<HTTPHeader>& headers, ResolvedRequest* added)
{
    // No authorization, or one whose kind is not recognized, leaves the URL and headers as they
    // are.
    if (!auth)
        return;
    const auto kind = auth->kind();
    if (!kind)
        return;
    const auto resolvedValue = [&](std::string_view key) { return context.resolve(auth->value(key)); };
    switch (*kind) {
    case Auth::Kind::noauth:
        return;
    case Auth::Kind::basic:
        // The header is set even when both values are empty: the text is then ":" and the field
        // reads "Basic Og==".
        setHeader("Authorization", "Basic " + KelvorPlatform::base64Encoded(resolvedValue("username") + ":" + resolvedValue("password")),
                  headers);
        return;
    case Auth::Kind::bearer:
        // An empty token adds nothing, so an Authorization header typed by the user survives.
        if (const std::string token = resolvedValue("token"); !token.empty())
            setHeader("Authorization", "Bearer " + token, headers);
        return;
    case Auth::Kind::apikey: {
        const std::string key = resolvedValue("key");
        if (key.empty())
            return;
        const std::string value = resolvedValue("value");
        // The "in" value is compared as stored, without replacing variables. Anything but "query",
        // including no value, sends the key as a header.
        if (auth->value("in") == "query") {
            addQueryItem(key, value, url);
            // The record is optional: a caller that passes null gets just the changed URL and
            // headers. The query key is stored in plain form, not as escaped in the URL.
            if (added)
                added->credentialQueryKeys.insert(key);
        } else {
            setHeader(key, value, headers);
            if (added)
                added->credentialHeaderNames.insert(KelvorPlatform::asciiLowercased(key));
        }
        return;
    }
    }
}

ResolvedBody RequestBuilder::body(const RequestBody& body, const VariableContext& context,
                                  std::vector<HTTPHeader>& headers)
{
    using Mode = RequestBody::Mode;
    switch (body.mode) {
    case Mode::none:
        return ResolvedBody::none();
    case Mode::raw:
        // Content-Type is a suggestion here; one set by the user is kept.
        addHeaderIfMissing("Content-Type", contentType(body.language), headers);
        return ResolvedBody::text(context.resolve(body.raw));
    case Mode::urlencoded: {
        addHeaderIfMissing("Content-Type", "application/x-www-form-urlencoded", headers);
        std::vector<HTTPHeader> pairs;
        // The pairs are stored with variables replaced but not yet form-encoded.
        for (const auto& row : KeyValue::enabled(body.urlencoded))
            pairs.push_back({context.resolve(row.key), context.resolve(row.value)});
        return ResolvedBody::urlencoded(std::move(pairs));
    }
    case Mode::formdata: {
        // The random part is a UUID without its dashes, 32 hexadecimal digits, which makes it very
        // unlikely that the boundary occurs inside a part.
        std::string boundary = KelvorPlatform::UUID::random().string();
        boundary.erase(std::remove(boundary.begin(), boundary.end(), '-'), boundary.end());
        boundary = "----KelvorTrevixBoundary" + KelvorPlatform::asciiUppercased(boundary);
        std::vector<FormPart> parts;
        for (const auto& row : KeyValue::enabled(body.formdata)) {
            if (row.isFile()) {
                // A file row needs both a chosen path and a file that can be sent. A throw here
                // happens before the header list is touched.
                if (!row.src)
                    throw RequestError::missingFile(row.key);
                if (!isSendableBodyFile(*row.src))
                    throw RequestError::missingFile(*row.src);
                // The path is used as stored, without replacing variables. A content type given on
                // the row takes precedence over the one derived from the path.
                parts.push_back({context.resolve(row.key), std::string(), *row.src,
                                 row.contentType ? *row.contentType : RequestBody::mimeType(*row.src)});
            } else {
                parts.push_back({context.resolve(row.key), context.resolve(row.value), std::nullopt, row.contentType});
            }
        }
        // The boundary must be the one in the header, so the user's Content-Type goes.
        std::erase_if(headers, [](const HTTPHeader& header) {
            return KelvorPlatform::foldedEqual(header.name, "Content-Type");
        });
        headers.push_back({"Content-Type", "multipart/form-data; boundary=" + boundary});
        return ResolvedBody::multipart(std::move(parts), std::move(boundary));
    }
    case Mode::file:
        if (!body.file)
            throw RequestError::missingFile("");
        if (!isSendableBodyFile(*body.file))
            throw RequestError::missingFile(*body.file);
        // Set after the file checks, so a refused file leaves the headers unchanged.
        addHeaderIfMissing("Content-Type", RequestBody::mimeType(*body.file), headers);
        return ResolvedBody::file(*body.file);
    case Mode::graphql:
        addHeaderIfMissing("Content-Type", "application/json", headers);
        return ResolvedBody::text(graphQLBody(body, context));
    }
    return ResolvedBody::none();
}

void RequestBuilder::setHeader(std::string name, std::string value, std::vector<HTTPHeader>& headers)
{
    // Removes every field of that name, whatever its case, and then appends one, so the new field
    // moves to the end. The name is moved from only after the search has finished with it.
    std::erase_if(headers, [&name](const HTTPHeader& header) { return KelvorPlatform::foldedEqual(header.name, name); });
    headers.push_back({std::move(name), std::move(value)});
}

bool RequestBuilder::hasHeader(std::string_view name, const std::vector<HTTPHeader>& headers)
{
    return std::any_of(headers.begin(), headers.end(),
                       [name](const HTTPHeader& header) { return KelvorPlatform::foldedEqual(header.name, name); });
}

void RequestBuilder::addQueryItem(std::string_view key, std::string_view value, std::string& url)
{
    // Without a fragment, find gives npos and min turns it into the end of the URL. With one, the
    // pair must go before the "#", or it would become part of the fragment.
    const std::size_t insertAt = std::min(url.find('#'), url.size());
    const char separator = url.substr(0, insertAt).find('?') != std::string::npos ? '&' : '?';
    // Two passes: encodeURL first settles stray percent signs, then the query set escapes the
    // delimiters. The value "50%&1" becomes "50%25&1" and then "50%25%261".
    const std::string pair = separator + percentEncoded(encodeURL(key), querySet()) + "="
        + percentEncoded(encodeURL(value), querySet());
    url.insert(insertAt, pair);
}

std::string RequestBuilder::encodeURL(std::string_view text)
{
    // A "%" that does not start a valid escape stands for itself.
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length test comes first, so both digits exist before they are read. "%20" is kept,
        // while "100%" becomes "100%25" and "%zz" becomes "%25zz".
        if (text[i] == '%' && !(i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2])))
            escaped += "%25";
        else
            escaped += text[i];
    }
    return percentEncoded(escaped, urlSet());
}

std::string RequestBuilder::resolvedURL(const RequestURL& url, const VariableContext& context,
                                        std::string_view defaultScheme)
{
    const std::string resolvedText = context.resolve(url.raw);
    std::string text(trimmedWhiteSpace(resolvedText));
    if (text.empty())
        return text;

    // Every row with a value counts, switched on or not; a later row wins.
    std::map<std::string, std::string> values;
    // A row with an empty value is skipped, so its placeholder stays in the path as typed and an
    // earlier row of the same key still counts.
    for (const auto& row : url.pathVariables)
        if (!row.value.empty())
            values[row.key] = context.resolve(row.value);

    // With no values to insert, the text is not taken apart and put together again.
    if (!values.empty()) {
        const URLParts parts(text);
        std::string path;
        std::size_t start = 0;
        // Walks the path segment by segment. With id set to 7, "/users/:id/posts" becomes
        // "/users/7/posts".
        for (;;) {
            const std::size_t slash = parts.path.find('/', start);
            const std::string_view piece =
                std::string_view(parts.path).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            // A placeholder has to fill the whole segment after its colon: "v:id" does not match,
            // and a name without a value is copied unchanged.
            const auto value = piece.starts_with(':') ? values.find(std::string(piece.substr(1))) : values.end();
            path += value != values.end() ? std::string_view(value->second) : piece;
            if (slash == std::string::npos)
                break;
            // Each slash found is written back, so empty segments and a trailing slash survive.
            path += '/';
            start = slash + 1;
        }
        text.clear();
        if (parts.scheme)
            text += *parts.scheme + "://";
        text += parts.host;
        if (parts.port)
            text += ":" + *parts.port;
        text += path;
        if (parts.queryString)
            text += "?" + *parts.queryString;
        if (parts.fragment)
            text += "#" + *parts.fragment;
    }

    if (!URLParts(text).scheme)
        text = std::string(defaultScheme) + "://" + text;
    return text;
}

} // namespace TrevixKit
