/*
 * Decides by name which header fields and query pairs carry credentials, collects their values
 * from a request, and replaces such values in a line with dots. values() gathers the headers
 * through headerValues, then adds the address's password and the matching query pairs. masked()
 * takes a list of values like that one and searches the line for several encodings of them.
 * Nothing is kept between calls, so a caller passes the collected list on itself.
 */
#include <TrevixKit/execution/SentCredentials.h>

#include <TrevixKit/execution/CurlURL.h>
#include <TrevixKit/execution/RequestBuilder.h>
#include <TrevixKit/execution/ResolvedRequest.h>
#include <TrevixKit/execution/SecretMask.h>
#include <TrevixKit/execution/WrittenSecrets.h>
#include <platform/PercentEncoding.h>
#include <platform/Text.h>

#include <algorithm>
#include <unordered_set>

namespace TrevixKit::SentCredentials {

using KelvorPlatform::formDecoded;

// Drops ASCII punctuation and then looks for the words as substrings: "X-Api-Key" becomes
// "xapikey", which contains "apikey". Longer words count too, so "max_tokens" matches through
// "token".
bool isSecretName(std::string_view name)
{
    std::string kept;
    for (char c : KelvorPlatform::lowercased(name)) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte >= 0x80)
            kept += c;
    }
    static constexpr std::string_view words[] = {"token", "secret", "password", "passwd", "apikey", "authorization",
                                                 "jwt", "bearer", "credential", "privatekey", "cookie"};
    return std::ranges::any_of(words, [&](std::string_view word) { return kept.find(word) != std::string::npos; });
}

bool isCredentialHeader(std::string_view name)
{
    return WrittenSecrets::secretHeaders().contains(KelvorPlatform::asciiLowercased(name)) || isSecretName(name);
}

std::string withoutAuthWord(std::string_view value)
{
    // Seven bytes hold the longest word with its space, "bearer "; a shorter value is simply taken
    // whole.
    const std::string lower = KelvorPlatform::asciiLowercased(value.substr(0, 7));
    for (std::string_view word : {"bearer ", "basic ", "token "}) {
        if (lower.starts_with(word)) {
            value.remove_prefix(word.size());
            // At most one word goes: "Bearer Basic abc" leaves "Basic abc". Because the words end
            // in a space, "tokenabc" stays whole.
            break;
        }
    }
    return std::string(KelvorPlatform::trimmedHorizontal(value));
}

std::vector<std::string> headerValues(const std::vector<HTTPHeader>& headers, const std::vector<std::string>& alsoNames)
{
    std::vector<std::string> values;
    for (const auto& header : headers) {
        const std::string lower = KelvorPlatform::asciiLowercased(header.name);
        if (isCredentialHeader(header.name) || std::ranges::find(alsoNames, lower) != alsoNames.end())
            values.push_back(withoutAuthWord(header.value));
    }
    return values;
}

std::vector<std::string> values(const ResolvedRequest& request)
{
    return values(request.url, request.headers, request.credentialHeaderNames, request.credentialQueryKeys);
}

std::vector<std::string> values(std::string_view url, const std::vector<HTTPHeader>& headers,
                                const std::set<std::string>& alsoHeaderNames, const std::set<std::string>& alsoQueryKeys)
{
    auto found = headerValues(headers, {alsoHeaderNames.begin(), alsoHeaderNames.end()});
    // A field holding just "Bearer " is left empty once its word is removed, and there is nothing
    // in it to hide.
    std::erase_if(found, [](const std::string& value) { return value.empty(); });
    // The flag lets libcurl accept schemes it has no support for. An address that still can't be
    // parsed yields the header values alone.
    const auto parsed = CurlURL::parse(std::string(url), CURLU_NON_SUPPORT_SCHEME);
    if (!parsed)
        return found;
    // libcurl sends an address's own password as Basic auth: it is as secret as a typed one.
    if (auto password = parsed->text(CURLUPART_PASSWORD, CURLU_URLDECODE); !password.empty())
        found.push_back(std::move(password));
    // The query is split while still encoded, so a "%26" or "%3D" inside a value can't be taken
    // for a separator.
    const std::string query = parsed->text(CURLUPART_QUERY);
    std::size_t start = 0;
    while (start < query.size()) {
        auto end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string_view piece(query.data() + start, end - start);
        const auto equals = piece.find('=');
        // The first "=" divides the pair: "token=a=b" gives "a=b". "token" and "token=" carry no
        // value and are passed over.
        if (equals != std::string_view::npos && equals + 1 < piece.size()) {
            const std::string name = formDecoded(piece.substr(0, equals));
            if (isSecretName(name) || alsoQueryKeys.contains(name))
                found.push_back(formDecoded(piece.substr(equals + 1)));
        }
        start = end + 1;
    }
    return found;
}

// Works in three passes: build the search forms, mark the bytes they cover, write the line out.
// For "key=abc" and the value "abc", bytes 4 to 6 are covered and hidden[4] is 3, which gives
// "key=" and three dots.
std::string masked(std::string_view line, const std::vector<std::string>& values)
{
    struct Target {
        std::string bytes;
        // Counted on the plain value, not on the form found: "a b" met as "a%20b" becomes three
        // dots, not five.
        std::size_t characters;
    };
    std::vector<Target> targets;
    std::unordered_set<std::string> seen;
    for (const auto& value : values) {
        if (value.empty() || !seen.insert(value).second)
            continue;
        const std::size_t characters = KelvorPlatform::characterCount(value);
        std::vector<std::string> forms = SecretMask::encodedForms(value);
        forms.push_back(RequestBuilder::encodeURL(value));
        std::string query;
        RequestBuilder::addQueryItem("k", value, query);
        forms.push_back(query.substr(3));   // after "?k="
        // An empty form must stay out: find would match it at each position, even one past the
        // last byte, where hidden has no element.
        for (auto& form : forms) {
            if (!form.empty())
                targets.push_back({std::move(form), characters});
        }
    }
    if (targets.empty())
        return std::string(line);
    // Longest first, so that a value's encoded form wins over a shorter value inside it.
    std::stable_sort(targets.begin(), targets.end(),
                     [](const Target& a, const Target& b) { return a.bytes.size() > b.bytes.size(); });
    std::vector<std::size_t> hidden(line.size(), 0);   // at a masked run's first byte: its dots
    std::vector<bool> covered(line.size(), false);
    for (const Target& target : targets) {
        const std::size_t length = target.bytes.size();
        // The search moves on by one byte rather than by the match's length, so a candidate
        // rejected for overlapping a covered run doesn't hide a free one that starts inside it.
        for (std::size_t at = line.find(target.bytes); at != std::string_view::npos; at = line.find(target.bytes, at + 1)) {
            if (std::find(covered.begin() + std::ptrdiff_t(at), covered.begin() + std::ptrdiff_t(at + length), true)
                != covered.begin() + std::ptrdiff_t(at + length))
                continue;
            std::fill(covered.begin() + std::ptrdiff_t(at), covered.begin() + std::ptrdiff_t(at + length), true);
            hidden[at] = target.characters;
        }
    }
    std::string out;
    out.reserve(line.size());
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (!covered[at]) {
            out += line[at];
            continue;
        }
        // Later bytes of a run have a count of 0 and add nothing, so the run's dots come out once,
        // at its start.
        for (std::size_t dot = 0; dot < hidden[at]; ++dot)
            out += "\u2022";
    }
    return KelvorPlatform::repairedUTF8(out);
}

} // namespace TrevixKit::SentCredentials
