#include <TrevixKit/execution/SentCredentials.h>

#include <TrevixKit/execution/CurlURL.h>
#include <TrevixKit/execution/ResolvedRequest.h>
#include <TrevixKit/execution/WrittenSecrets.h>
#include <platform/PercentEncoding.h>
#include <platform/Text.h>

#include <algorithm>

namespace TrevixKit::SentCredentials {

using KelvorPlatform::formDecoded;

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
    const std::string lower = KelvorPlatform::asciiLowercased(value.substr(0, 7));
    for (std::string_view word : {"bearer ", "basic ", "token "}) {
        if (lower.starts_with(word)) {
            value.remove_prefix(word.size());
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
    std::erase_if(found, [](const std::string& value) { return value.empty(); });
    const auto parsed = CurlURL::parse(std::string(url), CURLU_NON_SUPPORT_SCHEME);
    if (!parsed)
        return found;
    const std::string query = parsed->text(CURLUPART_QUERY);
    std::size_t start = 0;
    while (start < query.size()) {
        auto end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string_view piece(query.data() + start, end - start);
        const auto equals = piece.find('=');
        if (equals != std::string_view::npos && equals + 1 < piece.size()) {
            const std::string name = formDecoded(piece.substr(0, equals));
            if (isSecretName(name) || alsoQueryKeys.contains(name))
                found.push_back(formDecoded(piece.substr(equals + 1)));
        }
        start = end + 1;
    }
    return found;
}

} // namespace TrevixKit::SentCredentials
