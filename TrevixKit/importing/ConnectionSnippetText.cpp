/*
 * Supplies the connection snippet writers with their shared building blocks: splitting and
 * rebuilding addresses, joining lines, writing notes as comments, hex output and header literals
 * for JavaScript and Python. The functions keep no state and can be called in any order. Those
 * that join lines or command parts insert them unchanged, so quoting has to be done before.
 */
#include <TrevixKit/importing/ConnectionSnippetText.h>

#include <TrevixKit/connections/ConnectionText.h>
#include <TrevixKit/importing/SnippetText.h>
#include <TrevixKit/model/TextScan.h>
#include <TrevixKit/execution/CurlURL.h>
#include <platform/NumberText.h>
#include <platform/Text.h>

#include <curl/curl.h>

#include <memory>

namespace TrevixKit::ConnectionSnippetText {
namespace {

} // namespace

// Folds ASCII case first, so WSS counts as wss. A scheme outside this list counts as unencrypted.
bool isSecureScheme(std::string_view scheme)
{
    const std::string lower = KelvorPlatform::asciiLowercased(scheme);
    return lower == "wss" || lower == "https" || lower == "mqtts" || lower == "grpcs";
}

// True only where turning verification off has an effect: an unencrypted address, or one that
// cannot be parsed, gives false even with verifyTLS off.
bool verificationOff(const ResolvedConnection& connection)
{
    const auto parts = URLComponents::parse(connection.url);
    return parts && isSecureScheme(parts->scheme) && !connection.settings.verifyTLS;
}

std::optional<URLComponents> URLComponents::parse(std::string_view address)
{
    // The first flag admits schemes libcurl does not support itself, such as those of MQTT and
    // gRPC. The second keeps dot segments, so /a/../b is not shortened to /b.
    const auto parsed = CurlURL::parse(address, CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS);
    if (!parsed)
        return std::nullopt;
    URLComponents parts;
    parts.scheme = KelvorPlatform::asciiLowercased(parsed->part(CURLUPART_SCHEME).value_or(""));
    parts.host = parsed->part(CURLUPART_HOST).value_or("");
    // libcurl accepts only numeric ports up to 65535, so stoi can neither fail nor overflow.
    if (const auto port = parsed->part(CURLUPART_PORT))
        parts.port = std::stoi(*port);
    parts.path = parsed->part(CURLUPART_PATH).value_or("");
    // curl reports "/" for an address written without a path.
    const auto afterScheme = address.find("://");
    // The search starts after "://" so that its own slashes do not count. An address that ends at
    // its host gets an empty path and one that ends in a slash keeps it, which lets text give back
    // the form that was typed.
    if (parts.path == "/" && afterScheme != std::string_view::npos
        && address.substr(afterScheme + 3).find('/') == std::string_view::npos)
        parts.path.clear();
    parts.query = parsed->part(CURLUPART_QUERY);
    if (auto user = parsed->part(CURLUPART_USER)) {
        parts.userInfo = *user;
        if (auto password = parsed->part(CURLUPART_PASSWORD))
            parts.userInfo += ":" + *password;
    }
    return parts;
}

// Brackets are needed in an address but not where a client takes the host alone: "[::1]" gives
// "::1". The size check comes first because front and back must not be called on an empty string.
std::string URLComponents::hostWithoutBrackets() const
{
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

// Rebuilds the address from its parts without encoding them again. Path has to be empty or start
// with a slash, as no separator is added. An empty but present query still writes "?", and a
// fragment is lost because parse does not read it.
std::string URLComponents::text() const
{
    std::string text = scheme + "://";
    if (!userInfo.empty())
        text += userInfo + "@";
    text += host;
    if (port)
        text += ":" + std::to_string(*port);
    text += path;
    if (query)
        text += "?" + *query;
    return text;
}

// Replaces each line break with a space, so a note cannot end its comment line and continue as
// code. It works on scalars because the last three breaks take several bytes in UTF-8.
std::string commentText(std::string_view text)
{
    std::u32string scalars = TextScan::scalars(text);
    for (auto& c : scalars)
        if ((c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029)
            c = U' ';
    return TextScan::utf8(scalars);
}

std::string shellComments(const std::vector<std::string>& notes)
{
    std::string text;
    for (const auto& note : notes)
        text += "# " + commentText(note) + "\n";
    return text;
}

// Continues the command over lines: the parts a and b give "a \", then "  b" on the next line. The
// last part gets no backslash, which would otherwise swallow the line after it.
std::string commandLine(const std::vector<std::string>& parts)
{
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i ? " \\\n  " : "") + parts[i];
    return text;
}

std::string joinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\n" : "") + lines[i];
    return text;
}

std::vector<std::string> hexPairs(const KelvorPlatform::Bytes& bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::vector<std::string> pairs;
    pairs.reserve(bytes.size());
    // The high half comes first, so 0x3F gives "3f" and 0x0A keeps its zero as "0a".
    for (auto byte : bytes)
        pairs.push_back({digits[byte >> 4], digits[byte & 0x0F]});
    return pairs;
}

std::string hexText(const KelvorPlatform::Bytes& bytes)
{
    std::string text;
    for (const auto& pair : hexPairs(bytes))
        text += pair;
    return text;
}

// Object and dictionary literals keep only the last of several equal keys, so repeated headers are
// folded into one. The first spelling and position stay: Accept: a, X: 1, accept: b become Accept:
// a, b and X: 1.
std::vector<HTTPHeader> mergedHeaders(const std::vector<HTTPHeader>& headers)
{
    std::vector<HTTPHeader> merged;
    for (const auto& header : headers) {
        auto found = std::find_if(merged.begin(), merged.end(), [&](const HTTPHeader& taken) {
            return KelvorPlatform::foldedEqual(taken.name, header.name);
        });
        if (found == merged.end())
            merged.push_back(header);
        else
            found->value += ", " + header.value;
    }
    return merged;
}

// The indent counts levels of two spaces, for the entries and the closing brace only; the opening
// brace continues the caller's line.
std::string jsObjectLiteral(const std::vector<std::string>& entries, int indent)
{
    const std::string outer(static_cast<std::size_t>(indent) * 2, ' ');
    std::string text = "{\n";
    for (const auto& entry : entries)
        text += outer + "  " + entry + ",\n";
    return text + outer + "}";
}

std::string jsHeaderObject(const std::vector<HTTPHeader>& headers, int indent)
{
    std::vector<std::string> entries;
    for (const auto& header : headers)
        entries.push_back(jsonStringLiteral(header.name) + ": " + jsonStringLiteral(header.value));
    return jsObjectLiteral(entries, indent);
}

// Indents by four spaces per level, as Python code does. Names are not merged here, so repeated
// ones should pass through mergedHeaders first.
std::string pythonHeaderDict(const std::vector<HTTPHeader>& headers, int indent)
{
    const std::string outer(static_cast<std::size_t>(indent) * 4, ' ');
    std::string text = "{\n";
    for (const auto& header : headers)
        text += outer + "    " + jsonStringLiteral(header.name) + ": " + jsonStringLiteral(header.value) + ",\n";
    return text + outer + "}";
}

// Passes the length along, so zero bytes inside the data do not cut the text short.
std::string utf8Text(const KelvorPlatform::Bytes& bytes)
{
    return KelvorPlatform::repairedUTF8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string trimmed(std::string_view text)
{
    return trimWhitespace(text);
}

} // namespace TrevixKit::ConnectionSnippetText
