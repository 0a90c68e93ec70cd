/*
 * Implements the lookups on a finished response and the hashes that go with its equality. Both
 * hashes fold every field that the defaulted operator== compares into a running seed, so equal
 * values hash equal; a field added to either struct belongs in its hash too. Header lookup and
 * header sorting ignore ASCII case, while equality and hashing take names as written.
 */
#include <TrevixKit/execution/HTTPResponse.h>

#include <TrevixKit/execution/HTTPStatus.h>
#include <platform/Text.h>

#include <algorithm>

namespace TrevixKit {

namespace {

// Folds one hash into the seed. The seed's earlier state takes part in each step, so the order of
// the calls matters: the same headers in another order normally give another result.
void mix(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

} // namespace

std::string HTTPResponse::statusText() const { return HTTPStatus::text(statusCode); }

std::optional<std::string> HTTPResponse::header(std::string_view name) const
{
    // A field that is present with an empty value gives an empty string, which differs from the
    // nullopt of a missing field.
    for (const auto& field : headers)
        if (KelvorPlatform::asciiEqualIgnoringCase(field.name, name))
            return field.value;
    return std::nullopt;
}

std::string HTTPResponse::bodyText() const
{
    return KelvorPlatform::repairedUTF8(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
}

void sortHeadersByName(std::vector<HTTPHeader>& headers)
{
    // The sort has to be stable: with "b: 1", "A: 2", "B: 3" the result is A: 2, b: 1, B: 3, so
    // repeated fields keep the order they had.
    std::stable_sort(headers.begin(), headers.end(), [](const HTTPHeader& a, const HTTPHeader& b) {
        return KelvorPlatform::asciiLessIgnoringCase(a.name, b.name);
    });
}

} // namespace TrevixKit

std::size_t std::hash<TrevixKit::ResponseTiming>::operator()(const TrevixKit::ResponseTiming& timing) const noexcept
{
    std::size_t seed = 0;
    for (const double phase : {timing.dnsLookup, timing.tcpHandshake, timing.tlsHandshake, timing.waiting, timing.download})
        TrevixKit::mix(seed, std::hash<double>{}(phase));
    return seed;
}

std::size_t std::hash<TrevixKit::HTTPResponse>::operator()(const TrevixKit::HTTPResponse& response) const noexcept
{
    using TrevixKit::mix;
    std::size_t seed = std::hash<int>{}(response.statusCode);
    for (const auto& field : response.headers)
        mix(seed, std::hash<TrevixKit::HTTPHeader>{}(field));
    // The bytes are hashed through a view, which avoids copying a body that may be large.
    mix(seed, std::hash<std::string_view>{}(
                  std::string_view(reinterpret_cast<const char*>(response.body.data()), response.body.size())));
    mix(seed, std::hash<std::string>{}(response.url));
    mix(seed, std::hash<double>{}(response.duration));
    mix(seed, std::hash<std::int64_t>{}(response.headerBytes));
    mix(seed, std::hash<std::int64_t>{}(response.bodyBytes));
    mix(seed, std::hash<std::optional<TrevixKit::ResponseTiming>>{}(response.timing));
    for (const auto& field : response.sentHeaders)
        mix(seed, std::hash<TrevixKit::HTTPHeader>{}(field));
    for (const auto& cookie : response.cookies)
        mix(seed, std::hash<TrevixKit::CookieInfo>{}(cookie));
    mix(seed, std::hash<std::optional<std::string>>{}(response.protocolName));
    mix(seed, std::hash<std::optional<std::string>>{}(response.remoteAddress));
    return seed;
}
