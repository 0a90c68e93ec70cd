/*
 * Reads Collection v3 request files as YAML to find the path that fits a request's name, or to
 * tell whether two files hold one request. Both questions start by parsing through yamlMapping,
 * and bytes without a mapping at the top end in none or false.
 */
#include <TrevixKit/merge/PullV3.h>

#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/YAML.h>
#include <platform/Text.h>

namespace TrevixKit::CollectionV3 {
namespace {

constexpr std::string_view requestSuffix = ".request.yaml";

} // namespace

std::optional<YAML> yamlMapping(std::string_view bytes)
{
    auto parsed = YAML::parse(bytes);
    if (!parsed || !parsed.yaml->isMapping())
        return std::nullopt;
    return *parsed.yaml;
}

std::optional<std::string> pathForItem(std::string_view requestFile, const std::vector<std::string>& candidates,
                                       std::string_view folder)
{
    const auto root = yamlMapping(requestFile);
    if (!root)
        return std::nullopt;
    const auto name = (*root)["name"].string();
    if (!name)
        return std::nullopt;
    const auto wanted = KelvorPlatform::lowercased(safeName(*name));
    // The slash keeps a sibling out: with folder "api", "api2/x.request.yaml" is no match.
    const std::string start = std::string(folder) + "/";
    for (const auto& candidate : candidates) {
        if (!KelvorPlatform::textHasPrefix(candidate, start))
            continue;
        const std::string_view rest = std::string_view(candidate).substr(start.size());
        if (!rest.ends_with(requestSuffix))
            continue;
        // Subfolders are cut off, so any depth below the folder fits: "api/v1/Ping.request.yaml"
        // gives "v1/Ping.request.yaml", then "Ping", compared as "ping".
        const auto slash = rest.rfind('/');
        auto file = rest.substr(slash == std::string_view::npos ? 0 : slash + 1);
        file.remove_suffix(requestSuffix.size());
        if (KelvorPlatform::lowercased(file) == wanted)
            return candidate;
    }
    return std::nullopt;
}

bool isSameRequest(std::string_view a, std::string_view b)
{
    const auto first = yamlMapping(a);
    const auto second = yamlMapping(b);
    if (!first || !second)
        return false;
    const auto kind = [](const YAML& root) { return root["$kind"].string().value_or("http-request"); };
    if (kind(*first) != kind(*second))
        return false;
    // Only the method's case is levelled: "get" equals "GET", but an absent method differs from
    // "GET".
    const auto method = [](const YAML& root) -> std::optional<std::string> {
        auto text = root["method"].string();
        return text ? std::optional(KelvorPlatform::uppercased(*text)) : std::nullopt;
    };
    return method(*first) == method(*second) && (*first)["url"].string() == (*second)["url"].string();
}

} // namespace TrevixKit::CollectionV3
