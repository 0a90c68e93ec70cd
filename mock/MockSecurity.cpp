/*
 * Decides whether a request carries the credentials an operation asks for, and words the texts for
 * a refusal. The constructor indexes the document's schemes by name, and both the checks and the
 * texts look them up there. unmetRequirements puts each entry to isSatisfied, which looks at the
 * Authorization header, a named header, the query or the cookies. When it returns a list, describe
 * turns such a list into readable text and challenges into header values.
 */
#include <mock/MockSecurity.h>

#include <platform/Text.h>

#include <algorithm>

namespace TrevixMock {

using Davazure::OpenAPISecurityRequirement;

namespace {

std::string capitalised(std::string text)
{
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

} // namespace

MockSecurity::MockSecurity(const Davazure::OpenAPIDocument& document)
{
    // The first scheme of a name wins: try_emplace leaves an existing entry alone, so a later
    // duplicate has no effect.
    for (const auto& scheme : document.securitySchemes)
        m_schemes.try_emplace(scheme.name, scheme);
}

const Davazure::OpenAPISecurityScheme* MockSecurity::scheme(const std::string& name) const
{
    auto found = m_schemes.find(name);
    return found == m_schemes.end() ? nullptr : &found->second;
}

// The requirements are alternatives, while the entries inside one belong together: for [{a, b},
// {c}] a request passes with both a and b, or with c alone. A requirement without entries is met
// by every request, because all_of over an empty range is true.
std::optional<std::vector<OpenAPISecurityRequirement>> MockSecurity::unmetRequirements(
    const Davazure::OpenAPIOperation& operation, const MockRequest& request, const std::vector<QueryItem>& query) const
{
    if (operation.security.empty())
        return std::nullopt;
    for (const auto& requirement : operation.security) {
        const bool met = std::all_of(requirement.entries.begin(), requirement.entries.end(), [&](const auto& entry) {
            return isSatisfied(entry.scheme, request, query);
        });
        if (met)
            return std::nullopt;
    }
    return operation.security;
}

// Types and locations are compared in lower case, so "apiKey" in the document matches "apikey"
// here. A scheme that can't be judged, by an unknown name, type or location, counts as met.
bool MockSecurity::isSatisfied(const std::string& name, const MockRequest& request, const std::vector<QueryItem>& query) const
{
    const auto* found = scheme(name);
    if (!found)
        return true;
    const auto type = KelvorPlatform::asciiLowercased(found->type);
    if (type == "http")
        return hasAuthorization(request, found->scheme.value_or(""));
    if (type == "apikey") {
        if (!found->parameterName || !found->location)
            return true;
        const auto location = KelvorPlatform::asciiLowercased(*found->location);
        if (location == "header") {
            // A header that is present but empty doesn't count as a credential; for a cookie the
            // name alone is enough.
            auto value = request.header(*found->parameterName);
            return value && !value->empty();
        }
        if (location == "query")
            return queryValue(*found->parameterName, query).has_value();
        if (location == "cookie")
            return cookieNames(request).contains(*found->parameterName);
        return true;
    }
    if (type == "oauth2" || type == "openidconnect")
        return hasAuthorization(request, "bearer");
    return true;
}

bool MockSecurity::hasAuthorization(const MockRequest& request, std::string_view scheme)
{
    auto value = request.header("Authorization");
    if (!value)
        return false;
    std::string_view text = *value;
    while (text.starts_with(' '))
        text.remove_prefix(1);
    // "Bearer abc" splits at index 6 into the word and its credentials. "Bearer" alone has no
    // space and so fails, as does a word followed by nothing but blanks.
    const auto space = text.find(' ');
    if (space == std::string_view::npos || space == 0)
        return false;
    if (trimmedHorizontalSpace(text.substr(space + 1)).empty())
        return false;
    return scheme.empty() || sameHeaderName(text.substr(0, space), scheme);
}

std::set<std::string> MockSecurity::cookieNames(const MockRequest& request)
{
    std::set<std::string> names;
    for (const auto& header : request.headerValues("Cookie")) {
        std::string_view rest = header;
        while (!rest.empty()) {
            const auto semicolon = rest.find(';');
            // Without a semicolon, substr gets npos and takes all that is left; rest then becomes
            // empty, which ends the loop. "a=1; b=2" gives the pieces "a=1" and " b=2", and so the
            // names a and b.
            auto piece = rest.substr(0, semicolon);
            rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
            if (piece.empty())
                continue;
            // Leading equals signs go first, so "=x=1" gives the name x and not an empty one.
            while (piece.starts_with('='))
                piece.remove_prefix(1);
            const auto name = trimmedHorizontalSpace(piece.substr(0, piece.find('=')));
            if (!name.empty())
                names.emplace(name);
        }
    }
    return names;
}

std::optional<std::string> MockSecurity::hint(const std::string& name) const
{
    const auto* found = scheme(name);
    if (!found)
        return std::nullopt;
    const auto type = KelvorPlatform::asciiLowercased(found->type);
    if (type == "http")
        return "Authorization: " + capitalised(found->scheme.value_or("Bearer")) + " \u2026";
    if (type == "apikey") {
        const auto parameter = found->parameterName.value_or(found->name);
        const auto location = KelvorPlatform::asciiLowercased(found->location.value_or(""));
        if (location == "query")
            return "?" + parameter + "=\u2026";
        if (location == "cookie")
            return "Cookie: " + parameter + "=\u2026";
        return parameter + ": \u2026";
    }
    if (type == "oauth2" || type == "openidconnect")
        return std::string("Authorization: Bearer \u2026");
    return std::nullopt;
}

std::string MockSecurity::describe(const std::vector<OpenAPISecurityRequirement>& requirements) const
{
    const bool single = requirements.size() == 1 && requirements.front().entries.size() == 1;
    std::string text;
    for (std::size_t index = 0; index < requirements.size(); ++index) {
        if (index)
            text += " or ";
        const auto& entries = requirements[index].entries;
        for (std::size_t entry = 0; entry < entries.size(); ++entry) {
            if (entry)
                text += " and ";
            const auto& name = entries[entry].scheme;
            if (auto shown = hint(name))
                text += single ? name + ": " + *shown : name + " (" + *shown + ")";
            else
                text += name;
        }
    }
    return text;
}

std::vector<std::string> MockSecurity::challenges(const std::vector<OpenAPISecurityRequirement>& requirements) const
{
    std::vector<std::string> challenges;
    for (const auto& requirement : requirements) {
        for (const auto& entry : requirement.entries) {
            const auto* found = scheme(entry.scheme);
            if (!found)
                continue;
            const auto type = KelvorPlatform::asciiLowercased(found->type);
            std::string word;
            if (type == "http")
                word = found->scheme.value_or("Bearer");
            else if (type == "oauth2" || type == "openidconnect")
                word = "Bearer";
            else
                continue;
            // Compared once the text is complete, so an http scheme "bearer" and an oauth2 scheme
            // both become Bearer realm="mock" and share one challenge. API key schemes add none,
            // so a list of just those returns empty.
            auto challenge = capitalised(word) + " realm=\"mock\"";
            if (std::find(challenges.begin(), challenges.end(), challenge) == challenges.end())
                challenges.push_back(std::move(challenge));
        }
    }
    return challenges;
}

} // namespace TrevixMock
