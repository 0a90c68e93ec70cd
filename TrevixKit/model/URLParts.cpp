/*
 * Cuts a URL text into parts by searching for delimiters, without judging whether it is a valid
 * URL. The constructor takes the scheme off the front, then the fragment, query and path off the
 * back, and looks for a port in what is left. The other methods work from the stored parts: one
 * joins them again, the others list query pairs and path variables.
 */
#include <TrevixKit/model/URLParts.h>

#include <TrevixKit/model/TextScan.h>

#include <algorithm>

namespace TrevixKit {

static bool isSchemeText(std::string_view text)
{
    if (text.empty())
        return false;
    for (char32_t scalar : TextScan::scalars(text)) {
        if (!(TextScan::isLetterOrNumber(scalar) || scalar == U'+' || scalar == U'.' || scalar == U'-'))
            return false;
    }
    return true;
}

// An empty text passes, so the caller checks for that first. Text that opens with "{{" counts as a
// port whatever follows.
static bool isPortText(std::string_view text)
{
    if (text.starts_with("{{"))
        return true;
    for (char32_t scalar : TextScan::scalars(text)) {
        if (!TextScan::isNumber(scalar))
            return false;
    }
    return true;
}

URLParts::URLParts(std::string_view input)
{
    std::string text = TextScan::trimSpacesAndTabs(input);
    std::string_view rest = text;

    if (auto separator = rest.find("://"); separator != std::string_view::npos && isSchemeText(rest.substr(0, separator))) {
        scheme = std::string(rest.substr(0, separator));
        rest.remove_prefix(separator + 3);
    }
    // The fragment goes before the query, because a "?" after the "#" belongs to the fragment. An
    // engaged but empty value means the mark was there with nothing behind it.
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (auto question = rest.find('?'); question != std::string_view::npos) {
        queryString = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    std::string_view authority = rest;
    if (auto slash = rest.find('/'); slash != std::string_view::npos) {
        // The path keeps its leading slash, so string() can append it directly to the authority.
        path = std::string(rest.substr(slash));
        authority = rest.substr(0, slash);
    }

    // The port separator is the last ":" outside braces and brackets, so placeholders and
    // IPv6 literals keep their colons.
    int depth = 0;
    std::optional<std::size_t> colon;
    for (std::size_t index = 0; index < authority.size(); ++index) {
        char c = authority[index];
        if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']')
            --depth;
        else if (c == ':' && depth == 0)
            colon = index;
    }
    host = std::string(authority);
    if (colon) {
        std::string_view after = authority.substr(*colon + 1);
        // "[::1]:8080" gives host "[::1]" and port "8080". With "host:" or "host:abc" the colon
        // stays in the host, so no text is lost.
        if (!after.empty() && isPortText(after)) {
            port = std::string(after);
            host = std::string(authority.substr(0, *colon));
        }
    }
}

std::string URLParts::string() const
{
    std::string result;
    if (scheme)
        result += *scheme + "://";
    result += host;
    if (port)
        result += ":" + *port;
    result += path;
    return result;
}

std::vector<URLParts::QueryPair> URLParts::queryPairs() const
{
    std::vector<QueryPair> pairs;
    if (!queryString || queryString->empty())
        return pairs;
    for (auto& piece : TextScan::split(*queryString, "&")) {
        if (piece.empty())
            continue;
        // Only the first "=" divides: "a=1&&b&c=x=y" gives a with "1", b with "" and c with "x=y",
        // the empty piece being skipped.
        auto equals = piece.find('=');
        if (equals == std::string::npos)
            pairs.push_back({piece, "", piece});
        else
            pairs.push_back({piece.substr(0, equals), piece.substr(equals + 1), piece});
    }
    return pairs;
}

std::vector<std::pair<std::string, std::string>> URLParts::queryKeyValues() const
{
    std::vector<std::pair<std::string, std::string>> result;
    for (auto& pair : queryPairs())
        result.emplace_back(std::move(pair.key), std::move(pair.value));
    return result;
}

std::vector<std::string> URLParts::pathVariableNames() const
{
    std::vector<std::string> names;
    for (auto& segment : TextScan::split(path, "/")) {
        // A lone ":" names nothing. Names keep the order of their first use, so "/:id/x/:id" gives
        // just "id".
        if (segment.size() > 1 && segment.front() == ':') {
            std::string name = segment.substr(1);
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(std::move(name));
        }
    }
    return names;
}

} // namespace TrevixKit
