/*
 * Turns a read OpenAPI document into a collection of requests. build() works in two passes:
 * credentials() runs first for every operation and records the variable names it needs, and
 * mostCommonAuth() picks the collection's authorization from those results. Only then does
 * request() turn each operation into an item, because it compares the operation's authorization
 * with the collection's. The document is held by reference and only read, so credentialVariables
 * is the one member these steps change. makeImport() runs a build and hands that list out with the
 * collection, and mockEnvironment() gives such names placeholder values.
 */
#include <TrevixKit/importing/OpenAPICollectionBuilder.h>

#include <TrevixKit/connections/ConnectionText.h>
#include <TrevixKit/model/Request.h>
#include <TrevixKit/model/TextScan.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <algorithm>
#include <map>

namespace TrevixKit {

using Davazure::OpenAPIValue;

namespace {

std::string_view trimmedSpacesAndTabs(std::string_view text)
{
    const auto start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// The first line that is not empty, trimmed of spaces and tabs; empty when none.
std::string firstLine(std::string_view text)
{
    const auto all = TextScan::scalars(text);
    std::u32string line;
    auto isBreak = [](char32_t c) { return c == 0x0A || c == 0x0D || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029; };
    // The loop runs one step past the last character so that a final line without a line break is
    // also returned.
    for (std::size_t i = 0; i <= all.size(); ++i) {
        if (i == all.size() || isBreak(all[i])) {
            // Empty lines are skipped, which also covers the gap inside "\r\n". A line of blanks
            // counts as not empty, so it ends the search with an empty text. The trimmed view
            // points into a temporary that lives until the end of this statement, so it is copied
            // here.
            if (!line.empty())
                return std::string(trimmedSpacesAndTabs(TextScan::utf8(line)));
            continue;
        }
        line.push_back(all[i]);
    }
    return {};
}

// "digest" -> "Digest": the first letter of each blank-separated word upper-cased.
std::string capitalized(std::string_view text)
{
    // Lower-casing first makes "DIGEST" and "digest" both come out as "Digest".
    std::string lower = KelvorPlatform::lowercased(text);
    std::string result;
    bool wordStart = true;
    for (char32_t c : TextScan::scalars(lower)) {
        const std::string piece = TextScan::utf8(std::u32string(1, c));
        result += wordStart ? KelvorPlatform::uppercased(piece) : piece;
        wordStart = c == U' ' || c == U'\t' || c == U'\n' || c == U'\r';
    }
    return result;
}

void addUnique(std::vector<std::string>& list, const std::string& name)
{
    if (std::find(list.begin(), list.end(), name) == list.end())
        list.push_back(name);
}

std::string joined(const std::vector<std::string>& list, std::string_view separator)
{
    return TextScan::join(list, separator);
}

} // namespace

// Called from credentials() for the variables a scheme needs; a name already in the list stays
// where it is, so operations that share a scheme add it once.
void OpenAPICollectionBuilder::addVariable(const std::string& name)
{
    addUnique(credentialVariables, name);
}

bool OpenAPICollectionBuilder::looksLikeOpenAPI(std::string_view text)
{
    // ^["']?(openapi|swagger)["']?[ \t]*: at the start of any line.
    auto matchesAt = [&](std::size_t i) {
        // The opening and closing quotes are each optional and are not compared with each other.
        // Blanks before the key are not skipped, so an indented key does not match.
        if (i < text.size() && (text[i] == '"' || text[i] == '\''))
            ++i;
        std::size_t after = std::string_view::npos;
        for (std::string_view key : {"openapi", "swagger"})
            if (text.substr(i).starts_with(key))
                after = i + key.size();
        if (after == std::string_view::npos)
            return false;
        i = after;
        if (i < text.size() && (text[i] == '"' || text[i] == '\''))
            ++i;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        return i < text.size() && text[i] == ':';
    };
    if (matchesAt(0))
        return true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Line breaks are found in the raw UTF-8 bytes: C2 85 is U+0085, and E2 80 A8 and E2 80 A9
        // are U+2028 and U+2029. The cast is needed because a plain char may be signed, and these
        // bytes would then be negative and never equal the constants.
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t next = std::string_view::npos;
        if (c == '\n' || c == '\r')
            next = i + 1;
        else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85)
            next = i + 2;
        else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80
                 && (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9))
            next = i + 3;
        if (next != std::string_view::npos && matchesAt(next))
            return true;
    }
    return false;
}

// Tries the summary, then the operationID, and takes the first that leaves some text; otherwise
// the name is built from method and path, as in "GET /pets".
std::string OpenAPICollectionBuilder::requestName(const Davazure::OpenAPIOperation& operation)
{
    // A summary is often a sentence: its closing full stop is no part of a name, and would
    // give the request's file a doubled dot before its extension.
    if (operation.summary) {
        auto name = firstLine(*operation.summary);
        // Dots go first and blanks second: "List pets ." becomes "List pets " and then "List
        // pets". A summary of dots alone ends up empty and falls through to the operationID.
        while (name.ends_with('.'))
            name.pop_back();
        name = std::string(trimmedSpacesAndTabs(name));
        if (!name.empty())
            return name;
    }
    if (operation.operationID)
        if (auto name = firstLine(*operation.operationID); !name.empty())
            return name;
    return KelvorPlatform::uppercased(operation.method) + " " + operation.path;
}

// Gives none when the first server is relative, such as "/v1". build() then defines no baseUrl
// variable, while the requests still refer to it by name.
std::optional<std::string> OpenAPICollectionBuilder::baseURL() const
{
    if (m_document.servers.empty())
        return std::nullopt;
    std::string url = m_document.servers.front().resolvedURL;
    if (url.find("://") == std::string::npos)
        return std::nullopt;
    // request() puts the operation's path straight after the variable, and OpenAPI paths begin
    // with a slash, so a server ending in "/v1/" would otherwise lead to "/v1//pets".
    while (url.ends_with('/'))
        url.pop_back();
    return url;
}

// With a single API key scheme the variable is plainly apiKey. With more, it is made from the
// scheme's name so that the keys can hold different values: "partner-key" becomes "partner_key".
std::string OpenAPICollectionBuilder::apiKeyVariable(const Davazure::OpenAPISecurityScheme& scheme) const
{
    const auto apiKeySchemes = std::count_if(m_document.securitySchemes.begin(), m_document.securitySchemes.end(),
                                             [](const auto& s) { return KelvorPlatform::lowercased(s.type) == "apikey"; });
    if (apiKeySchemes <= 1)
        return "apiKey";
    std::u32string name;
    for (char32_t c : TextScan::scalars(scheme.name))
        name.push_back(TextScan::isLetterOrNumber(c) ? c : U'_');
    return name.empty() ? "apiKey" : TextScan::utf8(name);
}

// The result is empty but present when a requirement exists and its schemes add nothing;
// mostCommonAuth() and request() then find no auth in it, just as when there is no result.
std::optional<OpenAPICollectionBuilder::Credentials> OpenAPICollectionBuilder::credentials(const Davazure::OpenAPIOperation& operation)
{
    const Davazure::OpenAPISecurityRequirement* requirement = nullptr;
    // The requirements of an operation are alternatives, so one is enough. An empty one, which
    // OpenAPI uses to make credentials optional, is passed over in favour of the first with
    // entries.
    for (const auto& candidate : operation.security) {
        if (!candidate.entries.empty()) {
            requirement = &candidate;
            break;
        }
    }
    if (!requirement)
        return std::nullopt;

    Credentials result;
    auto bearerHeader = [](std::string value) { return KeyValue("Authorization", std::move(value)); };
    // The entries of one requirement apply together, but there is a single auth slot. The first
    // that fits takes it, and later bearer and API key entries become rows: an API key header
    // followed by bearer gives apikey auth plus the header row "Bearer {{token}}".
    for (const auto& entry : requirement->entries) {
        const auto scheme = std::find_if(m_document.securitySchemes.begin(), m_document.securitySchemes.end(),
                                         [&](const auto& s) { return s.name == entry.scheme; });
        if (scheme == m_document.securitySchemes.end())
            continue;
        const std::string type = KelvorPlatform::lowercased(scheme->type);
        const std::string httpScheme = KelvorPlatform::lowercased(scheme->scheme.value_or(""));
        if (type == "http" && httpScheme == "basic") {
            addVariable("username");
            addVariable("password");
            if (!result.auth) {
                Auth auth("basic");
                auth.setValue("{{username}}", "username");
                auth.setValue("{{password}}", "password");
                result.auth = std::move(auth);
            }
        } else if ((type == "http" && (httpScheme == "bearer" || !scheme->scheme)) || type == "oauth2" || type == "openidconnect") {
            // An http scheme without a scheme name, oauth2 and openIdConnect are handled as bearer
            // too and share one token variable. If the slot already holds bearer, no row is added,
            // because it would repeat the same {{token}}.
            addVariable("token");
            if (!result.auth) {
                Auth auth("bearer");
                auth.setValue("{{token}}", "token");
                result.auth = std::move(auth);
            } else if (result.auth->type != "bearer")
                result.headers.push_back(bearerHeader("Bearer {{token}}"));
        } else if (type == "http") {
            addVariable("token");
            // Other HTTP schemes are written as a header row and leave the auth slot free:
            // "digest" gives "Digest {{token}}".
            result.headers.push_back(bearerHeader(capitalized(httpScheme) + " {{token}}"));
        } else if (type == "apikey") {
            // Without a parameter name there is no header, query row or cookie to fill, so the
            // entry is dropped before its variable is recorded.
            if (!scheme->parameterName || scheme->parameterName->empty())
                continue;
            const std::string variable = apiKeyVariable(*scheme);
            addVariable(variable);
            const std::string value = "{{" + variable + "}}";
            const std::string location = KelvorPlatform::lowercased(scheme->location.value_or(""));
            // A cookie key does not take the auth slot: it is kept as "name={{variable}}" for
            // request() to merge into the Cookie header.
            if (location == "header" || location == "query") {
                if (!result.auth) {
                    Auth auth("apikey");
                    auth.setValue(*scheme->parameterName, "key");
                    auth.setValue(value, "value");
                    auth.setValue(location, "in");
                    result.auth = std::move(auth);
                } else
                    (location == "header" ? result.headers : result.query).emplace_back(*scheme->parameterName, value);
            } else if (location == "cookie")
                result.cookies.push_back(*scheme->parameterName + "=" + value);
        }
    }
    return result;
}

std::optional<Auth> OpenAPICollectionBuilder::mostCommonAuth(const std::vector<std::optional<Credentials>>& credentials)
{
    std::vector<std::pair<Auth, int>> counts;   // in order of first appearance
    for (const auto& entry : credentials) {
        if (!entry || !entry->auth)
            continue;
        // The linear search keeps equal authorizations in the order they were met, which decides
        // ties below.
        auto found = std::find_if(counts.begin(), counts.end(), [&](const auto& pair) { return pair.first == *entry->auth; });
        if (found == counts.end())
            counts.emplace_back(*entry->auth, 1);
        else
            ++found->second;
    }
    std::optional<Auth> best;
    int bestCount = 0;
    for (const auto& [auth, count] : counts) {
        // The strict comparison lets the earliest win a tie: for basic, bearer, bearer, basic both
        // counts are 2 and basic is returned. When no operation has an auth, the loop does not run
        // and the result is none.
        if (count > bestCount) {
            best = auth;
            bestCount = count;
        }
    }
    return best;
}

Item OpenAPICollectionBuilder::request(const Davazure::OpenAPIOperation& operation, const std::optional<Credentials>& credentials,
                                       const std::optional<Auth>& collectionAuth) const
{
    Request request;
    request.method = KelvorPlatform::uppercased(operation.method);
    request.description = operation.description;

    std::vector<KeyValue> headerRows;
    std::vector<KeyValue> queryRows;
    std::vector<KeyValue> pathRows;
    std::map<std::string, std::string> pathValues;
    std::vector<std::string> requiredCookies;
    std::vector<std::string> optionalCookies;
    for (const auto& parameter : operation.parameters) {
        const auto example = parameterExample(parameter);
        const std::string location = KelvorPlatform::lowercased(parameter.location);
        if (location == "path") {
            // The encoded text is used twice: as the row's value, and in pathValues, from which
            // templates inside a larger piece are filled without being encoded again. When a name
            // repeats, emplace keeps the first value, which matches the search through pathRows at
            // the end.
            const std::string text = percentEncoded(valueText(example, false), pathCharacters);
            pathRows.emplace_back(parameter.name, text, parameterDescription(parameter));
            pathValues.emplace(parameter.name, text);
        } else if (location == "query") {
            // The local vector hides the method of the same name, so this-> is needed.
            for (auto& row : this->queryRows(parameter, example))
                queryRows.push_back(std::move(row));
        } else if (location == "header") {
            const std::string name = KelvorPlatform::lowercased(parameter.name);
            // OpenAPI has parameters with these names ignored: Content-Type follows from the body
            // below and Authorization from the credentials.
            if (name == "accept" || name == "content-type" || name == "authorization")
                continue;
            KeyValue row(parameter.name, valueText(example, parameter.explode.value_or(false)), parameterDescription(parameter));
            row.isEnabled = parameter.required;
            headerRows.push_back(std::move(row));
        } else if (location == "cookie") {
            (parameter.required ? requiredCookies : optionalCookies).push_back(parameter.name + "=" + valueText(example, false));
        }
    }

    if (credentials) {
        // Credential rows are copied as they are. Percent-encoding them like the query parameters
        // would destroy the braces of {{apiKey}}, which are not among the kept characters.
        headerRows.insert(headerRows.end(), credentials->headers.begin(), credentials->headers.end());
        queryRows.insert(queryRows.end(), credentials->query.begin(), credentials->query.end());
        requiredCookies.insert(requiredCookies.end(), credentials->cookies.begin(), credentials->cookies.end());
    }
    if (credentials && credentials->auth) {
        // An auth equal to the collection's is left unset, so it is stated once, on the
        // collection. An operation without an auth needs the explicit noauth below to differ from
        // a collection that has one.
        if (!(collectionAuth && *collectionAuth == *credentials->auth))
            request.auth = credentials->auth;
    } else if (collectionAuth)
        request.auth = Auth("noauth");

    // Required cookies and credential cookies form one enabled row, such as "sid=1;
    // key={{apiKey}}", so the credentials have to be merged in before this point. Optional cookies
    // go to a second row that starts disabled.
    if (!requiredCookies.empty())
        headerRows.emplace_back("Cookie", joined(requiredCookies, "; "));
    if (!optionalCookies.empty()) {
        KeyValue row("Cookie", joined(optionalCookies, "; "));
        row.isEnabled = false;
        headerRows.push_back(std::move(row));
    }
    if (operation.requestBody && !operation.requestBody->content.empty()) {
        // The body decides whether a Content-Type row is needed, so headerRows can be moved into
        // the request only after this step.
        auto [body, contentType] = this->body(*operation.requestBody);
        request.body = std::move(body);
        if (contentType)
            headerRows.emplace_back("Content-Type", *contentType);
    }
    request.headers = std::move(headerRows);

    // The path: whole "{name}" pieces become ":name" path variables, templates inside a piece
    // take their example text, and a literal leading ":" is escaped.
    std::vector<std::string> used;
    std::vector<std::string> pieces;
    for (const auto& piece : TextScan::split(operation.path, "/")) {
        // Searching from index 1 makes sure the last brace is also the first one met: "{id}"
        // passes, while "{a}{b}" finds a brace at index 2 instead of 5 and goes to the next
        // branch. "{}" is too short to hold a name.
        if (piece.size() >= 3 && piece.front() == '{' && piece.back() == '}'
            && piece.find_first_of("{}", 1) == piece.size() - 1) {
            const std::string name = piece.substr(1, piece.size() - 2);
            used.push_back(name);
            pieces.push_back(":" + name);
        } else if (piece.find('{') != std::string::npos) {
            std::string converted;
            std::size_t at = 0;
            while (at < piece.size()) {
                // Templates are filled from left to right: "{id}.json" with the example 7 gives
                // "7.json". A template without a path parameter leaves no text, and an opening
                // brace that is never closed is copied with the rest of the piece.
                const auto open = piece.find('{', at);
                const auto close = open == std::string::npos ? std::string::npos : piece.find('}', open);
                if (close == std::string::npos) {
                    converted += piece.substr(at);
                    break;
                }
                converted += piece.substr(at, open - at);
                const auto found = pathValues.find(piece.substr(open + 1, close - open - 1));
                if (found != pathValues.end())
                    converted += found->second;
                at = close + 1;
            }
            pieces.push_back(std::move(converted));
        } else if (piece.starts_with(':'))
            pieces.push_back("%3A" + piece.substr(1));
        else
            pieces.push_back(piece);
    }
    request.url.setRaw("{{" + std::string(baseURLVariable) + "}}" + joined(pieces, "/"));
    request.url.setQuery(std::move(queryRows));
    // The path variables are read after setRaw() has received the new path. Those that came from a
    // whole "{name}" piece are replaced by the row with the example and description; one without a
    // declared parameter keeps what the url holds.
    for (auto& derived : request.url.pathVariables) {
        if (std::find(used.begin(), used.end(), derived.key) == used.end())
            continue;
        const auto row = std::find_if(pathRows.begin(), pathRows.end(), [&](const KeyValue& r) { return r.key == derived.key; });
        if (row != pathRows.end())
            derived = *row;
    }
    return Item(requestName(operation), std::move(request));
}

Collection OpenAPICollectionBuilder::build(const std::optional<std::string>& name)
{
    std::string collectionName;
    // The caller's name comes before the document's title, and either is passed over when nothing
    // is left after trimming.
    for (const auto* candidate : {name ? &*name : nullptr, m_document.title ? &*m_document.title : nullptr}) {
        if (candidate && collectionName.empty())
            collectionName = trimWhitespace(*candidate);
    }
    if (collectionName.empty())
        collectionName = KelvorPlatform::tr("Imported API");

    const OpenAPIValue& root = m_document.rootValue();
    Collection collection(collectionName, {}, newID());
    if (const auto* info = root.value("info"))
        if (const auto* description = info->value("description"); description && description->isString())
            collection.description = *description->stringValue();
    if (const auto url = baseURL())
        collection.variables.emplace_back(std::string(baseURLVariable), *url);

    std::vector<std::optional<Credentials>> allCredentials;
    allCredentials.reserve(m_document.operations.size());
    // The results stay in step with the operations, because the second loop pairs the two by
    // index.
    for (const auto& operation : m_document.operations)
        allCredentials.push_back(credentials(operation));
    collection.auth = mostCommonAuth(allCredentials);

    // Folders: the declared tags first (duplicates kept), then undeclared ones as met.
    struct Folder {
        std::string name;
        std::vector<Item> requests;
    };
    std::vector<Folder> folders;
    std::map<std::string, std::string> tagDescriptions;
    if (const auto* tags = root.value("tags"); tags && tags->isArray()) {
        for (const auto& tag : *tags->arrayValue()) {
            const auto* tagName = tag.value("name");
            if (!tagName || !tagName->isString())
                continue;
            // A tag declared twice makes two folders. Operations go to the first match, so the
            // second stays empty and is dropped below.
            folders.push_back({*tagName->stringValue(), {}});
            if (const auto* description = tag.value("description"); description && description->isString())
                tagDescriptions[*tagName->stringValue()] = *description->stringValue();
        }
    }
    std::vector<Item> untagged;
    for (std::size_t i = 0; i < m_document.operations.size(); ++i) {
        const auto& operation = m_document.operations[i];
        Item item = request(operation, allCredentials[i], collection.auth);
        if (operation.tags.empty()) {
            untagged.push_back(std::move(item));
            continue;
        }
        // Only the first tag counts, so an operation with several tags appears once.
        const std::string& tag = operation.tags.front();
        auto folder = std::find_if(folders.begin(), folders.end(), [&](const Folder& f) { return f.name == tag; });
        if (folder == folders.end()) {
            folders.push_back({tag, {}});
            // push_back invalidates the end iterator and may move the storage, so the position is
            // taken again.
            folder = folders.end() - 1;
        }
        folder->requests.push_back(std::move(item));
    }
    for (auto& folder : folders) {
        if (folder.requests.empty())
            continue;
        Item item = Item::folder(folder.name, std::move(folder.requests));
        if (const auto found = tagDescriptions.find(folder.name); found != tagDescriptions.end())
            item.description = found->second;
        collection.items.push_back(std::move(item));
    }
    for (auto& item : untagged)
        collection.items.push_back(std::move(item));
    return collection;
}

OpenAPIImport OpenAPICollectionBuilder::makeImport(const Davazure::OpenAPIDocument& document, const std::optional<std::string>& name)
{
    OpenAPICollectionBuilder builder(document);
    // build() fills credentialVariables, so it has to finish before the list is moved out.
    Collection collection = builder.build(name);
    return {std::move(collection), std::move(builder.credentialVariables)};
}

VariableEnvironment OpenAPICollectionBuilder::mockEnvironment(std::string name, std::string address,
                                                              const std::vector<std::string>& credentialVariables)
{
    std::vector<KeyValue> values;
    // baseUrl comes first, then the credentials in the order given. For token and apiKey the
    // values are mock-token and mock-api-key; names made by apiKeyVariable() from a scheme's name
    // also take the latter unless they equal one of the fixed names.
    values.emplace_back(std::string(baseURLVariable), std::move(address));
    for (const auto& variable : credentialVariables) {
        // The mock accepts any credential; these only have to be non-empty.
        const char* placeholder = variable == "token" ? "mock-token"
            : (variable == "username" || variable == "password") ? "mock"
                                                                  : "mock-api-key";
        values.emplace_back(variable, placeholder);
    }
    return VariableEnvironment(std::move(name), std::move(values), newID(), "environment");
}

} // namespace TrevixKit
