/*
 * Turns names into file names and works out where a collection folder keeps its definition and
 * resources. The code works on strings alone, so names already in use must be passed in. A name is
 * cleaned first, then cut, then made unique. Paths use forward slashes and stay relative when
 * given relative ones.
 */
#include <TrevixKit/v3/CollectionV3.h>

#include <TrevixKit/storage/SpaceLayout.h>
#include <platform/Text.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <memory>

namespace TrevixKit::CollectionV3 {

namespace {

bool isForbidden(UChar32 c)
{
    switch (c) {
    case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
    case 0x2028: case 0x2029:
        return true;
    default:
        break;
    }
    // U8_NEXT gives a negative code point for bytes that aren't valid UTF-8, so these are replaced
    // just as a slash is.
    if (c < 0)
        return true;   // an ill-formed sequence
    // Format characters are mostly invisible, such as the zero-width joiner. U+2028 and U+2029
    // have neither of these types, so the switch has to list them.
    const auto type = u_charType(c);
    return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR;
}

} // namespace

// `taken` must hold lowercased names, since the lookup lowercases each candidate. With "login" and
// "login-1" taken, "Login" becomes "Login-2", keeping its capital.
std::string safeName(std::string_view name, const std::set<std::string>& taken)
{
    std::string result;
    bool lastForbidden = false;
    int32_t offset = 0;
    const auto length = static_cast<int32_t>(name.size());
    while (offset < length) {
        const int32_t start = offset;
        UChar32 c = 0;
        U8_NEXT(reinterpret_cast<const uint8_t*>(name.data()), offset, length, c);
        if (isForbidden(c)) {
            // A run of forbidden characters leaves a single dash: "a:/b" becomes "a-b".
            if (!lastForbidden)
                result.push_back('-');
            lastForbidden = true;
        } else {
            result.append(name.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start)));
            lastForbidden = false;
        }
    }
    // The counter is added after this cut, so a suffixed name can run past 64 characters.
    result = KelvorPlatform::firstCharacters(KelvorPlatform::repairedUTF8(result), 64);
    if (result.empty())
        result = "Untitled";
    if (taken.empty() || !taken.contains(KelvorPlatform::lowercased(result)))
        return result;
    for (std::size_t counter = 1;; ++counter) {
        std::string candidate = result + "-" + std::to_string(counter);
        if (!taken.contains(KelvorPlatform::lowercased(candidate)))
            return candidate;
    }
}

std::string normalizedPath(std::string_view path)
{
    std::vector<std::string_view> kept;
    std::size_t start = 0;
    // Empty pieces and "." drop out, so "/a//./b/" becomes "a/b", without its leading slash.
    while (start <= path.size()) {
        auto slash = path.find('/', start);
        if (slash == std::string_view::npos)
            slash = path.size();
        const auto piece = path.substr(start, slash - start);
        start = slash + 1;
        if (piece.empty() || piece == ".")
            continue;
        if (piece == "..") {
            if (!kept.empty())
                kept.pop_back();
            else
                kept.push_back(piece);
            continue;
        }
        kept.push_back(piece);
    }
    std::string result;
    for (auto piece : kept) {
        if (!result.empty())
            result.push_back('/');
        result.append(piece);
    }
    return result;
}

std::string definitionPath(std::string_view folder)
{
    if (folder.empty())
        return ".resources/definition.yaml";
    return std::string(folder) + "/.resources/definition.yaml";
}

std::string resourcesFolder(std::string_view requestPath)
{
    constexpr std::string_view suffix = ".request.yaml";
    const auto slash = requestPath.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : requestPath.substr(0, slash);
    std::string stem = SpaceLayout::lastComponent(requestPath);
    // Only an ending is cut: "api/Login.request.yaml" gives "api/.resources/Login.resources",
    // while a name without the suffix is used whole.
    if (stem.size() >= suffix.size() && std::string_view(stem).substr(stem.size() - suffix.size()) == suffix)
        stem.resize(stem.size() - suffix.size());
    std::string result = ".resources/" + stem + ".resources";
    if (!folder.empty())
        result = std::string(folder) + "/" + result;
    return result;
}

} // namespace TrevixKit::CollectionV3
