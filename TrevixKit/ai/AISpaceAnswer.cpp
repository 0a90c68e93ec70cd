// Around an AI app's send: the same-server rule, the send answer, the error answer and the mask
// of the confirm question.
#include <TrevixKit/ai/AISpace.h>
#include <TrevixKit/ai/AIText.h>
#include <TrevixKit/execution/CurlURL.h>
#include <TrevixKit/execution/HTTPResponse.h>
#include <TrevixKit/execution/ResolvedRequest.h>
#include <TrevixKit/execution/ScriptOutput.h>
#include <TrevixKit/execution/SentCredentials.h>
#include <TrevixKit/execution/WrittenSecrets.h>
#include <platform/Text.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace TrevixKit {

namespace {

using AIText::formDecoded;
using AIText::trimmedHorizontal;

// The snapshot's secrets followed by the values found for one send, which have no names.
SecretMask widened(const SecretMask& base, const std::vector<std::string>& values)
{
    // With nothing to add, the base mask is returned as it is. Otherwise its secrets are copied
    // into a new list first, so the shared mask behind it never changes.
    if (values.empty())
        return base;
    std::vector<SecretMask::Secret> secrets = base.secrets();
    for (const auto& value : values)
        secrets.push_back({std::nullopt, value});
    return SecretMask(std::move(secrets));
}

// Only the values are carried over, not their names, so a secret known from the earlier mask joins
// the new one as a nameless entry. An absent mask adds nothing.
void appendEarlier(std::vector<std::string>& values, const std::optional<SecretMask>& earlier)
{
    if (earlier)
        for (const auto& secret : earlier->secrets())
            values.push_back(secret.value);
}

} // namespace

std::optional<std::string> AISpace::serverKey(std::string_view url)
{
    // The sender's own parser, so the rule judges the address exactly as it will be sent.
    const auto parsed = CurlURL::parse(url, CURLU_NON_SUPPORT_SCHEME);
    if (!parsed)
        return std::nullopt;
    const auto scheme = parsed->part(CURLUPART_SCHEME);
    if (!scheme || scheme->empty())
        return std::nullopt;
    const auto host = parsed->part(CURLUPART_HOST);
    // A host with braces still holds an unresolved {{variable}}, so there is no real server to
    // compare yet.
    if (!host || host->empty() || host->find_first_of("{}") != std::string::npos)
        return std::nullopt;
    std::string key = KelvorPlatform::asciiLowercased(*scheme) + "://" + KelvorPlatform::asciiLowercased(*host);
    std::optional<std::string> port = parsed->part(CURLUPART_PORT);
    // The scheme's usual port is filled in, so an address that writes 443 and one that leaves it
    // out get equal keys under https. Other schemes without a port keep a key without one.
    if (!port) {
        const std::string lower = KelvorPlatform::asciiLowercased(*scheme);
        if (lower == "http" || lower == "ws")
            port = "80";
        else if (lower == "https" || lower == "wss")
            port = "443";
    }
    if (port)
        key += ":" + *port;
    return key;
}

std::string AISpace::serverDisplay(std::string_view key)
{
    if (const auto separator = key.find("://"); separator != std::string_view::npos)
        key.remove_prefix(separator + 3);
    // The colon is part of each suffix, so ":8080" doesn't match ":80". At most one suffix comes
    // off.
    for (std::string_view port : {":80", ":443"})
        if (key.ends_with(port)) {
            key.remove_suffix(port.size());
            break;
        }
    return std::string(key);
}

// An empty result means the send may go on; a text is the refusal. Both addresses go through
// serverKey, so a new path passes but a change of port from 443 to 8443 is refused. A missing
// saved address and one without a usable server are refused alike, before the new address is
// looked at.
std::optional<std::string> AISpace::checkServer(const std::optional<std::string>& savedURL, const std::string& sendingURL)
{
    const auto saved = savedURL ? serverKey(*savedURL) : std::nullopt;
    if (!saved)
        return std::string("Not sent. With the environment open in KelvorTrevix this request has no server of its own, so a change "
                           "would choose it. The user can pick another environment in KelvorTrevix.");
    const auto sending = serverKey(sendingURL);
    if (!sending)
        return "Not sent. After the changes the request has no server: " + sendingURL + ".";
    if (*saved == *sending)
        return std::nullopt;
    return "Not sent. This change sends the request to " + serverDisplay(*sending) + " instead of " + serverDisplay(*saved) +
           ". Only changes that keep the same server are allowed.";
}

// 0.25 gives "250 ms" and 1.5 gives "1.50 s".
std::string AISpace::timeText(double seconds)
{
    if (seconds < 1.0)
        return std::to_string(std::llround(seconds * 1000.0)) + " ms";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f s", seconds);
    return buffer;
}

bool AISpace::isText(const std::vector<std::uint8_t>& body, const std::optional<std::string>& contentType)
{
    // The words match anywhere in the type, so "application/problem+json" counts as text through
    // "json". A type without a match doesn't settle it: the bytes are then probed.
    if (contentType) {
        const std::string lower = KelvorPlatform::asciiLowercased(*contentType);
        for (std::string_view word : {"json", "xml", "text/", "javascript", "x-www-form-urlencoded", "html", "yaml", "csv", "graphql"})
            if (lower.find(word) != std::string::npos)
                return true;
    }
    const std::size_t probeSize = std::min<std::size_t>(body.size(), 4096);
    const std::string_view probe(reinterpret_cast<const char*>(body.data()), probeSize);
    if (probe.find('\0') != std::string_view::npos)
        return false;
    // A character cut by the probe's end may lose up to three bytes.
    const std::size_t droppable = body.size() > 4096 ? 3 : 0;
    // A UTF-8 character has at most four bytes. If one starts two bytes before the probe's end,
    // the check fails with nothing dropped and with one byte dropped, then passes with two. A body
    // of up to 4096 bytes is probed whole, so nothing may be dropped there.
    for (std::size_t dropped = 0; dropped <= droppable && dropped <= probe.size(); ++dropped)
        if (KelvorPlatform::isValidUTF8(probe.substr(0, probe.size() - dropped)))
            return true;
    return false;
}

std::string AISpace::bodyText(const std::vector<std::uint8_t>& body)
{
    // The cut counts bytes and can split a character, and isText may have accepted the body by its
    // type alone. The repair makes the result valid UTF-8 in both cases.
    const std::size_t size = std::min(body.size(), bodyDecodeLimit);
    return KelvorPlatform::repairedUTF8(std::string_view(reinterpret_cast<const char*>(body.data()), size));
}

std::vector<std::string> AISpace::headerSecrets(const std::vector<HTTPHeader>& headers)
{
    return SentCredentials::headerValues(headers);
}

std::vector<std::string> AISpace::requestSecrets(const ResolvedRequest& request)
{
    return SentCredentials::values(request);
}

// Reads the headers recorded as sent, not the resolved request, so cookies in them are found too.
// Cookies of the response follow. The same value may appear twice in the list.
std::vector<std::string> AISpace::responseSecrets(const HTTPResponse& response)
{
    auto values = headerSecrets(response.sentHeaders);
    for (const auto& header : response.sentHeaders) {
        if (!KelvorPlatform::asciiEqualIgnoringCase(header.name, "Cookie"))
            continue;
        std::string_view cookies = header.value;
        std::size_t start = 0;
        // The last piece sets start to one past the size, which ends the loop. An empty header
        // gives one empty piece, and that is skipped for want of an equals sign.
        while (start <= cookies.size()) {
            auto end = cookies.find(';', start);
            if (end == std::string_view::npos)
                end = cookies.size();
            const auto piece = cookies.substr(start, end - start);
            // Splits at the first equals sign, so further ones, such as Base64 padding, stay in
            // the value.
            const auto equals = piece.find('=');
            if (equals != std::string_view::npos) {
                const std::string name(trimmedHorizontal(piece.substr(0, equals)));
                const std::string value(trimmedHorizontal(piece.substr(equals + 1)));
                if (!name.empty() && !value.empty() && looksLikeSecret(value))
                    values.push_back(value);
            }
            start = end + 1;
        }
    }
    for (const auto& cookie : response.cookies)
        if (looksLikeSecret(cookie.value))
            values.push_back(cookie.value);
    return values;
}

std::vector<std::string> AISpace::bodySecrets(std::string_view text)
{
    // Entries must be lowercase without "_" or "-", because the body's keys are reduced to that
    // form before the comparison. "Access_Token" matches "accesstoken"; "token_type" becomes
    // "tokentype" and doesn't match, since the whole key must be equal.
    static constexpr std::string_view keys[] = {"token",  "accesstoken", "authtoken", "idtoken", "refreshtoken", "sessiontoken", "apikey",
                                                "password", "passwd",    "secret",    "clientsecret", "authorization", "jwt", "bearer"};
    std::vector<std::string> values;
    for (const auto& pair : WrittenSecrets::stringPairs(text)) {
        std::string key;
        for (char c : KelvorPlatform::asciiLowercased(pair.key))
            if (c != '_' && c != '-')
                key += c;
        if (std::find(std::begin(keys), std::end(keys), key) == std::end(keys))
            continue;
        std::string value = dropAuthWord(pair.value);
        if (looksLikeSecret(value))
            values.push_back(std::move(value));
    }
    return values;
}

// Fields are first gathered with their real values. Then one mask is built from the space, the
// request, the response, the earlier mask and the body, and answerText applies it to every field.
// A secret found only in the body is therefore hidden in the headers and test messages too.
AISpace::Answer AISpace::sendAnswer(const Send& send, const ResolvedRequest& sent, const HTTPResponse& response,
                                    const std::vector<TestResult>& tests, const std::vector<std::string>& scriptErrors,
                                    const std::optional<SecretMask>& earlier) const
{
    std::set<std::string> hidden;
    AIJSON::Object fields {{"request", AIJSON::string(send.name)},
                           {"sent", AIJSON::object({{"method", AIJSON::string(sent.method)}, {"url", AIJSON::string(sent.url)}})},
                           {"status", AIJSON::integer(response.statusCode)},
                           {"statusText", AIJSON::string(response.statusText())},
                           {"time", AIJSON::string(timeText(response.duration))}};
    AIJSON::Array headers;
    for (const auto& header : response.headers) {
        const bool cookie = KelvorPlatform::asciiEqualIgnoringCase(header.name, "Set-Cookie");
        // The whole cookie value is replaced by hand, so the marker is also recorded by hand for
        // the answer's list of hidden secrets.
        if (cookie)
            hidden.insert("[hidden]");
        headers.push_back(AIJSON::object({{"name", AIJSON::string(header.name)}, {"value", AIJSON::string(cookie ? "[hidden]" : header.value)}}));
    }
    fields.emplace_back("headers", AIJSON::array(std::move(headers)));

    const bool text = !response.body.empty() && isText(response.body, response.contentType());
    const std::string body = text ? bodyText(response.body) : std::string();
    std::vector<std::string> values = requestSecrets(sent);
    for (auto& value : responseSecrets(response))
        values.push_back(std::move(value));
    appendEarlier(values, earlier);
    if (text)
        for (auto& value : bodySecrets(body))
            values.push_back(std::move(value));
    // The temporary mask pointer lives until the end of this statement, which is enough because
    // widened returns a mask of its own.
    const SecretMask mask = widened(*secretMask(), values);

    if (!response.body.empty()) {
        AIJSON::Object bodyMembers {{"contentType", AIJSON::string(response.contentType().value_or(""))},
                                    {"bytes", AIJSON::integer(static_cast<std::int64_t>(response.body.size()))}};
        if (!text) {
            bodyMembers.emplace_back("note", AIJSON::string("A binary body: not shown."));
        } else {
            // Masking comes before shortening: a secret cut in two at the limit would no longer
            // match its full value.
            auto maskedBody = mask.mask(body);
            hidden.insert(maskedBody.hidden.begin(), maskedBody.hidden.end());
            const std::size_t count = KelvorPlatform::characterCount(maskedBody.text, bodyTextLimit + 1);
            // The second test catches a body that bodyText already cut by bytes, even when its
            // characters fit the limit. The note then gives the full byte count.
            if (count <= bodyTextLimit && response.body.size() <= bodyDecodeLimit) {
                bodyMembers.emplace_back("text", AIJSON::string(std::move(maskedBody.text)));
            } else {
                bodyMembers.emplace_back("text", AIJSON::string(KelvorPlatform::firstCharacters(maskedBody.text, bodyTextLimit)));
                bodyMembers.emplace_back("note", AIJSON::string("The body has " + std::to_string(response.body.size()) +
                                                                " bytes: only the first 40000 characters are shown."));
            }
        }
        fields.emplace_back("body", AIJSON::object(std::move(bodyMembers)));
    }
    if (!tests.empty()) {
        AIJSON::Array list;
        for (const auto& test : tests) {
            // A test without a result gets an empty value rather than false, so it doesn't read as
            // failed.
            AIJSON::Object entry {{"name", AIJSON::string(test.name)}, {"passed", test.passed ? AIJSON::boolean(*test.passed) : AIJSON()}};
            if (test.message && !test.message->empty())
                entry.emplace_back("message", AIJSON::string(*test.message));
            list.push_back(AIJSON::object(std::move(entry)));
        }
        fields.emplace_back("tests", AIJSON::array(std::move(list)));
    }
    if (!scriptErrors.empty()) {
        AIJSON::Array list;
        for (const auto& error : scriptErrors)
            list.push_back(AIJSON::string(error));
        fields.emplace_back("scriptErrors", AIJSON::array(std::move(list)));
    }
    // With whole set, the limit of 0 isn't used: the body has already been shortened above.
    return answerText(std::move(fields), mask, 0, true, std::move(hidden));
}

// Gives plain masked text instead of a JSON object, and sets the flag that answerText leaves
// false. A null request means only the space's secrets and the earlier ones are hidden.
AISpace::Answer AISpace::errorAnswer(std::string_view text, const ResolvedRequest* sent, const std::optional<SecretMask>& earlier) const
{
    std::vector<std::string> values;
    if (sent)
        values = requestSecrets(*sent);
    appendEarlier(values, earlier);
    return Answer {widened(*secretMask(), values).mask(text).text, true};
}

// Covers the space's secrets and those of the request about to go out; there are no response
// values to add at this point.
SecretMask AISpace::hideSecrets(const ResolvedRequest& request) const
{
    return widened(*secretMask(), requestSecrets(request));
}

} // namespace TrevixKit
