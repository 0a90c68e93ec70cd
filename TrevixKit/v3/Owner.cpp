/*
 * Sorts the paths of a collection folder by what they belong to: the collection, a folder, a
 * request or something else. The Owner constructor decides from the first ".resources" component
 * of a path, and filePath goes the other way, from an owner back to its YAML file. The free
 * functions below join this with file content: they compare two requests, read a display name with
 * the path as fallback, or find the file a name leads to. Content that does not parse gives an
 * empty result.
 */
#include <TrevixKit/v3/CollectionV3.h>

#include <TrevixKit/storage/SpaceLayout.h>
#include <platform/Text.h>

namespace TrevixKit::CollectionV3 {

namespace {

constexpr std::string_view requestFileEnding = ".request.yaml";
constexpr std::string_view resources = ".resources";

bool hasEnding(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Every "/"-separated component, empty ones included.
std::vector<std::string_view> components(std::string_view path)
{
    std::vector<std::string_view> result;
    std::size_t start = 0;
    while (true) {
        const auto slash = path.find('/', start);
        if (slash == std::string_view::npos) {
            result.push_back(path.substr(start));
            return result;
        }
        result.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
}

std::string joined(const std::vector<std::string_view>& pieces, std::size_t count)
{
    std::string result;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            result.push_back('/');
        result.append(pieces[i]);
    }
    return result;
}

} // namespace

// An early return leaves the owner as it was built, because *this is replaced only where a form
// matches. "a/b/.resources/definition.yaml" becomes the folder "a/b/"; with nothing before
// ".resources" it is the collection.
Owner::Owner(std::string_view path)
{
    const auto pieces = components(path);
    const std::size_t n = pieces.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (pieces[i] != resources)
            continue;
        const std::string prefix = joined(pieces, i);
        if (i + 2 == n) {
            if (pieces[n - 1] == "definition.yaml")
                *this = prefix.empty() ? Owner::collection() : Owner::folder(prefix + "/");
            return;   // other otherwise
        }
        if (i + 1 == n)
            return;
        const std::string_view next = pieces[i + 1];
        // The size test turns down a component that is just ".resources", which would leave an
        // empty name. "a/.resources/Get.resources/x.json" yields "Get", so its owner is the
        // request "a/Get.request.yaml".
        if (next.size() > resources.size() && hasEnding(next, resources)) {
            const std::string name(next.substr(0, next.size() - resources.size()));
            *this = Owner::request((prefix.empty() ? std::string() : prefix + "/") + name + std::string(requestFileEnding));
        }
        return;
    }
    if (hasEnding(path, requestFileEnding))
        *this = Owner::request(std::string(path));
}

std::optional<std::string> Owner::filePath() const
{
    switch (m_kind) {
    case Kind::collection: return ".resources/definition.yaml";
    // A folder's payload ends in a slash, which is cut off here: "a/b/" goes in as "a/b".
    case Kind::folder: return definitionPath(std::string_view(m_payload).substr(0, m_payload.size() - 1));
    case Kind::request: return m_payload;
    case Kind::other: return std::nullopt;
    }
    return std::nullopt;
}

// Stricter than Owner: "a/.resources/Get.resources/x.request.yaml" has an owner but is no item
// file. Empty components are dropped first, so a doubled slash does not disturb the look at the
// last two names.
bool isItemFile(std::string_view path)
{
    std::vector<std::string_view> pieces;
    for (auto piece : components(path)) {
        if (!piece.empty())
            pieces.push_back(piece);
    }
    if (pieces.size() >= 2 && pieces[pieces.size() - 2] == resources && pieces.back() == "definition.yaml")
        return true;
    if (!hasEnding(path, requestFileEnding))
        return false;
    for (auto piece : pieces) {
        if (piece == resources)
            return false;
    }
    return true;
}

bool sameRequest(const YAML& a, const YAML& b)
{
    if (!a.isMapping() || !b.isMapping())
        return false;
    // A missing kind counts as "http-request". The method is less lenient: "get" equals "GET", but
    // a missing method differs from a written one.
    if (a["$kind"].string().value_or("http-request") != b["$kind"].string().value_or("http-request"))
        return false;
    auto method = [](const YAML& yaml) -> std::optional<std::string> {
        if (auto text = yaml["method"].string())
            return KelvorPlatform::uppercased(*text);
        return std::nullopt;
    };
    if (method(a) != method(b))
        return false;
    return a["url"].string() == b["url"].string();
}

std::optional<std::string> requestName(std::string_view data, const Owner& owner)
{
    const auto parsed = YAML::parse(data);
    if (!parsed || !parsed.yaml->isMapping())
        return std::nullopt;
    // An empty string still counts as a name. Only without a string is the path used: "a/b/" gives
    // "b" and "a/Get.request.yaml" gives "Get".
    if (auto name = (*parsed.yaml)["name"].string())
        return name;
    const std::string& payload = owner.payload();
    switch (owner.kind()) {
    case Owner::Kind::folder:
        return SpaceLayout::lastComponent(std::string_view(payload).substr(0, payload.size() - 1));
    case Owner::Kind::request: {
        std::string last = SpaceLayout::lastComponent(payload);
        if (hasEnding(last, requestFileEnding))
            last.resize(last.size() - requestFileEnding.size());
        return last;
    }
    case Owner::Kind::collection:
    case Owner::Kind::other:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> requestPath(std::string_view data, const std::vector<std::string>& candidates, std::string_view folder)
{
    const auto parsed = YAML::parse(data);
    if (!parsed)
        return std::nullopt;
    const auto name = (*parsed.yaml)["name"].string();
    if (!name)
        return std::nullopt;
    // Candidates are file names, so the display name goes through safeName before both sides are
    // lowercased.
    const std::string wanted = KelvorPlatform::lowercased(safeName(*name));
    const std::string prefix = std::string(folder) + "/";
    for (const auto& candidate : candidates) {
        // The slash in the prefix keeps folder "a" from taking "ab/Get.request.yaml". The first
        // candidate that matches wins.
        if (candidate.size() <= prefix.size() || candidate.compare(0, prefix.size(), prefix) != 0)
            continue;
        const Owner owner(std::string_view(candidate).substr(prefix.size()));
        if (owner.kind() != Owner::Kind::request)
            continue;
        std::string stem = SpaceLayout::lastComponent(owner.payload());
        if (hasEnding(stem, requestFileEnding))
            stem.resize(stem.size() - requestFileEnding.size());
        if (KelvorPlatform::lowercased(stem) == wanted)
            return candidate;
    }
    return std::nullopt;
}

} // namespace TrevixKit::CollectionV3
