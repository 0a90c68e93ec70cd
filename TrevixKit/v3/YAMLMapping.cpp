/*
 * Builds model values (auth, scripts, rows, bodies, URLs) from the sections of a v3 file. A
 * definition hands its child nodes to the section readers; a request URL is put together from two
 * row lists and the text they are merged into. List items go through the row readers of the YAML
 * module. No reader here reports an error: a section it can't use gives none, an empty list or a
 * default, so callers can't tell a missing section from a malformed one.
 */
#include <TrevixKit/v3/YAMLMapping.h>

#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/CodingOptions.h>
#include <TrevixKit/model/URLParts.h>
#include <platform/Text.h>

#include <algorithm>

namespace TrevixKit::YAMLMapping {

namespace {

// Folds an empty text into none, so that a description of '' and a missing one give equal
// Definitions.
std::optional<std::string> nonEmpty(std::optional<std::string> text)
{
    if (text && text->empty())
        return std::nullopt;
    return text;
}

// True for empty code too, as all_of holds on an empty range. The characters are spelled out, so
// the result doesn't depend on the locale.
bool isBlankCode(std::string_view code)
{
    return std::all_of(code.begin(), code.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; });
}

// The listen of a (protocol, event) pair, or none for a pair no script runs as.
std::optional<std::string> scriptListen(std::string_view protocol, std::string_view event)
{
    // gRPC events keep their own names as the listen, while those of HTTP and GraphQL are mapped
    // to "prerequest" and "test".
    if (protocol == "grpc") {
        if (event == "beforeInvoke" || event == "onIncomingMessage" || event == "afterResponse")
            return std::string(event);
        return std::nullopt;
    }
    // "beforeQuery" is taken for both protocols but "beforeRequest" for HTTP alone, so
    // "graphql:beforeRequest" gives none.
    if (protocol == "http" && (event == "beforeRequest" || event == "beforeQuery"))
        return "prerequest";
    if (protocol == "graphql" && event == "beforeQuery")
        return "prerequest";
    if ((protocol == "http" || protocol == "graphql") && event == "afterResponse")
        return "test";
    return std::nullopt;
}

// "description" and "disabled" are written only when they say something; a row that is on has no
// "disabled" member.
JSONValue rowJSON(const KeyValue& row)
{
    JSONObject object;
    object.set("key", row.key);
    object.set("value", row.value);
    if (row.description)
        object.set("description", *row.description);
    if (!row.isEnabled)
        object.set("disabled", true);
    return object;
}

} // namespace

Definition definition(const YAML& root)
{
    Definition result;
    // Unlike the description, a name may come out as an empty string.
    result.name = root["name"].string();
    result.description = nonEmpty(root["description"].string());
    result.auth = auth(root["auth"]);
    result.events = scripts(root["scripts"], true, false);
    result.variables = rows(root["variables"]);
    return result;
}

std::optional<Auth> auth(const YAML& value)
{
    if (!value.isMapping())
        return std::nullopt;
    const auto type = value["type"].string();
    // Without a type the section counts as inherit. "noauth" differs from that: it gives an
    // explicit Auth, not none.
    if (!type || *type == "inherit")
        return std::nullopt;
    if (*type == "noauth")
        return Auth::none();

    std::vector<std::pair<std::string, YAML>> pairs;
    const YAML credentials = value["credentials"];
    // Credentials come either as a map of names to values or as a list of key/value maps; both end
    // up in the same pairs.
    if (credentials.isMapping()) {
        pairs = credentials.entries();
    } else {
        // An item that isn't a map still adds a pair, with an empty key and an absent value, so
        // the attributes match the list in number and position.
        for (const YAML& item : credentials.items()) {
            if (item.isMapping())
                pairs.emplace_back(item["key"].string().value_or(""), item["value"]);
            else
                pairs.emplace_back("", YAML());
        }
    }
    std::vector<Auth::Attribute> attributes;
    attributes.reserve(pairs.size());
    for (auto& [key, node] : pairs) {
        JSONValue json = node.json();
        // Worked out before the value is moved into the attribute. A plain 8080 gives "number", a
        // quoted one "string"; null, lists and maps give "any".
        std::string kind = json.isBool() ? "boolean" : json.isNumber() ? "number" : json.isString() ? "string" : "any";
        attributes.emplace_back(std::move(key), std::move(json), std::move(kind));
    }
    Auth result(*type);
    result.parameters[*type] = std::move(attributes);
    return result;
}

std::vector<Event> scripts(const YAML& value, bool prefixed, bool grpc)
{
    // GraphQL scripts are collected apart, because they are used only for a listen the other
    // scripts leave free.
    std::vector<Event> main;
    std::vector<Event> graphQL;
    for (const YAML& item : value.items()) {
        if (!item.isMapping())
            continue;
        const auto type = item["type"].string();
        const auto code = item["code"].string();
        if (!type || !code || isBlankCode(*code))
            continue;
        std::string protocol;
        std::string event;
        if (prefixed) {
            // Splits at the first colon: "http:afterResponse" gives "http" and "afterResponse". A
            // type without a colon is skipped.
            const auto colon = type->find(':');
            if (colon == std::string::npos)
                continue;
            protocol = type->substr(0, colon);
            event = type->substr(colon + 1);
        } else {
            protocol = grpc ? "grpc" : "http";
            event = *type;
        }
        const auto listen = scriptListen(protocol, event);
        if (!listen)
            continue;
        (protocol == "graphql" ? graphQL : main).emplace_back(Event::Listen {*listen}, *code);
    }
    // "http:afterResponse" and "graphql:afterResponse" both map to "test", and then only the HTTP
    // script stays. Since main grows inside the loop, a second GraphQL script with the same listen
    // is dropped too, whereas several HTTP scripts with one listen are all kept.
    for (auto& event : graphQL) {
        const bool present = std::any_of(main.begin(), main.end(), [&](const Event& other) { return other.listen == event.listen; });
        if (!present)
            main.push_back(std::move(event));
    }
    return main;
}

std::vector<KeyValue> rows(const YAML& value)
{
    std::vector<KeyValue> result;
    if (value.isMapping()) {
        // The short form: "page: 2" gives the row "page" with the value "2". A nested or null
        // entry gets an empty value, and repeated keys give separate rows.
        for (auto& [key, entry] : value.entries()) {
            KeyValue row;
            row.key = std::move(key);
            row.value = entry.string().value_or("");
            result.push_back(std::move(row));
        }
    } else {
        for (const YAML& item : value.items()) {
            // Items that are neither a map nor a text are left out, so the result can be shorter
            // than the list.
            if (auto row = variable(item))
                result.push_back(std::move(*row));
        }
    }
    return result;
}

RequestBody body(const YAML& value)
{
    RequestBody result;
    const auto type = value["type"].string();
    // Without a type the content isn't looked at and the default body is returned.
    if (!type)
        return result;
    const YAML content = value["content"];
    if (*type == "formdata") {
        result.mode = RequestBody::Mode::formdata;
        // Every item makes a row here, even one that isn't a map, unlike in rows().
        for (const YAML& item : content.items())
            result.formdata.push_back(keyValue(item));
    } else if (*type == "urlencoded") {
        result.mode = RequestBody::Mode::urlencoded;
        result.urlencoded = rows(content);
    } else if (*type == "file") {
        result.mode = RequestBody::Mode::file;
        result.file = content["src"].string();
    } else if (*type == "graphql") {
        result.mode = RequestBody::Mode::graphql;
        // Both parts are read as text: variables written as a YAML map instead of a string come
        // out empty.
        result.graphQLQuery = content["query"].string().value_or("");
        result.graphQLVariables = content["variables"].string().value_or("");
    } else if (*type == "none") {
        result.mode = RequestBody::Mode::none;
    } else {
        result.mode = RequestBody::Mode::raw;
        result.raw = content.string().value_or("");
        const bool known = *type == "text" || *type == "javascript" || *type == "json" || *type == "html" || *type == "xml";
        // The word list guards the dereference, so a word added to it must be one languageFrom
        // knows. Any other type, say "yaml", is raw text.
        result.language = known ? *RequestBody::languageFrom(*type) : RequestBody::Language::text;
    }
    return result;
}

std::string urlText(std::string_view url, const std::vector<KeyValue>& query)
{
    const URLParts parts(url);
    std::vector<std::string> names;
    for (const auto& pair : parts.queryPairs())
        names.push_back(pair.key);
    // Points into the caller's rows, which stay unchanged while the text is built.
    std::vector<const KeyValue*> selected;
    for (const auto& row : query) {
        if (!row.isEnabled || row.key.empty())
            continue;
        // Compared with the names in the URL text alone, not with rows already selected, so two
        // "tag" rows are both appended if the text has no "tag".
        const bool present = std::any_of(names.begin(), names.end(), [&](const std::string& name) { return KelvorPlatform::textEqual(name, row.key); });
        if (!present)
            selected.push_back(&row);
    }
    // With nothing to add, the text goes back byte for byte instead of being rebuilt from its
    // parts.
    if (selected.empty())
        return std::string(url);

    std::string result;
    if (parts.scheme)
        result += *parts.scheme + "://";
    result += parts.host;
    if (parts.port)
        result += ":" + *parts.port;
    result += parts.path;
    result += "?";
    // New rows follow the query already there: "a=1" and a row b with value 3 give "a=1&b=3", and
    // a row without a value adds its bare key. The fragment has to come last, since everything
    // after "#" belongs to it.
    std::string queryText = parts.queryString.value_or("");
    for (const KeyValue* row : selected) {
        if (!queryText.empty())
            queryText += "&";
        queryText += row->key;
        if (!row->value.empty())
            queryText += "=" + row->value;
    }
    result += queryText;
    if (parts.fragment)
        result += "#" + *parts.fragment;
    return result;
}

RequestURL requestURL(std::string_view url, const YAML& queryParams, const YAML& pathVariables)
{
    const auto query = rows(queryParams);
    const auto path = rows(pathVariables);
    // The text gains only rows that are on, while the "query" array below lists all of them, with
    // "disabled" on those that are off.
    const std::string raw = urlText(url, query);

    // The rows are merged with the text by the Collection v2.1 rules of the URL.
    JSONObject object;
    object.set("raw", raw);
    if (!query.empty()) {
        JSONArray array;
        for (const auto& row : query)
            array.push_back(rowJSON(row));
        object.set("query", std::move(array));
    }
    if (!path.empty()) {
        JSONArray array;
        for (const auto& row : path)
            array.push_back(rowJSON(row));
        object.set("variable", std::move(array));
    }
    try {
        return RequestURL::decode(JSONValue(std::move(object)), CodingOptions::spaceFile());
    } catch (const std::exception&) {
        // When decoding fails, the URL is made from the text as given, without the rows.
        return RequestURL(url);
    }
}

} // namespace TrevixKit::YAMLMapping
