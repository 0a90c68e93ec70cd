/*
 * Keeps a URL's raw text and its query and path-variable rows in step. setRaw makes the rows
 * follow the text, and setQuery rewrites the text from the rows; switched-off rows live in the
 * list alone, since the text cannot show them. Decoding therefore builds the URL from its text
 * first and then lays the stored rows over the derived ones. Encoding parses the text again to
 * write its parts beside it, but decoding goes back to those parts only when there is no "raw"
 * string.
 */
#include <TrevixKit/model/RequestURL.h>

#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/Hashing.h>
#include <TrevixKit/model/TextScan.h>
#include <TrevixKit/model/URLParts.h>
#include <platform/Text.h>

namespace TrevixKit {

using KelvorPlatform::textEqual;

RequestURL::RequestURL(std::string_view text)
{
    setRaw(text);
}

void RequestURL::setRaw(std::string_view text)
{
    raw = std::string(text);
    URLParts parts(text);
    auto pairs = parts.queryKeyValues();

    // Switched-on rows take the pairs in order; switched-off rows stay where they are.
    std::vector<KeyValue> rows;
    // With rows a=1, b=2 (off) and c=3, the text "?x=9" turns the first row into x=9, keeps b
    // where it is and drops c, which has no pair left. Reusing the row changes its key and value
    // and leaves its other fields alone.
    std::size_t next = 0;
    for (auto& row : query) {
        if (!row.isEnabled) {
            rows.push_back(std::move(row));
        } else if (next < pairs.size()) {
            row.key = pairs[next].first;
            row.value = pairs[next].second;
            ++next;
            rows.push_back(std::move(row));
        }
    }
    // Pairs beyond the existing rows go to the end, after any switched-off rows.
    for (; next < pairs.size(); ++next)
        rows.emplace_back(pairs[next].first, pairs[next].second);
    query = std::move(rows);

    // The names in the path decide which rows exist and in what order. A row whose name is still
    // there keeps its value, a new name starts empty, and the others are dropped.
    std::vector<KeyValue> variables;
    for (auto& name : parts.pathVariableNames()) {
        auto found = std::find_if(pathVariables.begin(), pathVariables.end(),
                                  [&](const KeyValue& row) { return textEqual(row.key, name); });
        if (found != pathVariables.end())
            variables.push_back(*found);
        else
            variables.emplace_back(name, "");
    }
    pathVariables = std::move(variables);
}

// An empty value leaves out the "=", so key "a" alone gives "a".
static std::string piece(const KeyValue& row)
{
    return row.value.empty() ? row.key : row.key + "=" + row.value;
}

void RequestURL::setQuery(std::vector<KeyValue> rows)
{
    query = std::move(rows);
    URLParts parts(raw);
    auto pairs = parts.queryPairs();
    std::vector<bool> used(pairs.size(), false);

    std::vector<std::string> pieces;
    for (const auto& row : query) {
        // Skipped rows add nothing to the text but stay in the query list.
        if (!row.isEnabled || (row.key.empty() && row.value.empty()))
            continue;
        std::optional<std::string> kept;
        // Each row takes the first unused original piece with the same key and value, so unchanged
        // rows keep their spelling. The used flags matter for duplicates: for rows read from
        // "a=&a", the first keeps "a=" and the second "a". Changed rows are spelled anew.
        for (std::size_t index = 0; index < pairs.size(); ++index) {
            if (!used[index] && textEqual(pairs[index].key, row.key) && textEqual(pairs[index].value, row.value)) {
                used[index] = true;
                kept = pairs[index].piece;   // keeps its exact text, such as a trailing "="
                break;
            }
        }
        pieces.push_back(kept ? *kept : piece(row));
    }

    std::string text = parts.string();
    if (!pieces.empty())
        text += "?" + TextScan::join(pieces, "&");
    // The fragment must come last, as a query placed after the "#" would belong to it.
    if (parts.fragment)
        text += "#" + *parts.fragment;
    raw = std::move(text);
}

JSONValue RequestURL::encode(const CodingOptions& options) const
{
    URLParts parts(raw);
    JSONObject members;
    members.set("raw", Coding::string(raw));
    if (parts.scheme)
        members.set("protocol", Coding::string(*parts.scheme));
    if (!parts.host.empty()) {
        std::vector<JSONValue> labels;
        for (auto& label : TextScan::split(parts.host, "."))
            labels.push_back(Coding::string(std::move(label)));
        members.set("host", Coding::array(std::move(labels)));
    }
    if (parts.port)
        members.set("port", Coding::string(*parts.port));
    // Splitting "/a/b" gives "", "a" and "b". The loop starts at 1 to skip the empty piece before
    // the leading slash, which rawFromParts puts back.
    auto segments = TextScan::split(parts.path, "/");
    if (segments.size() > 1) {
        std::vector<JSONValue> path;
        for (std::size_t index = 1; index < segments.size(); ++index)
            path.push_back(Coding::string(std::move(segments[index])));
        members.set("path", Coding::array(std::move(path)));
    }
    if (!query.empty())
        members.set("query", encodeRows(query, options));
    if (!pathVariables.empty())
        members.set("variable", encodeRows(pathVariables, options));
    if (parts.fragment)
        members.set("hash", Coding::string(*parts.fragment));
    return Coding::object(std::move(members));
}

static std::vector<KeyValue> lenientURLRows(const JSONValue* value, const CodingOptions& options)
{
    if (!value)
        return {};
    try {
        return decodeRows(*value, options);
    } catch (const DecodingError&) {
        return {};
    }
}

// All or nothing: one element that is not a string rejects the whole array, so a joined host or
// path never silently lacks a piece.
static std::optional<std::vector<std::string>> stringArray(const JSONValue* value)
{
    auto elements = Coding::array(value);
    if (!elements)
        return std::nullopt;
    std::vector<std::string> texts;
    for (const auto& element : *elements) {
        auto text = Coding::string(&element);
        if (!text)
            return std::nullopt;
        texts.push_back(*text);
    }
    return texts;
}

std::string RequestURL::rawFromParts(const JSONValue& object, const std::vector<KeyValue>& storedQuery)
{
    std::string text;
    if (auto protocol = Coding::string(Coding::member(object, "protocol")))
        text += *protocol + "://";
    const JSONValue* host = Coding::member(object, "host");
    if (auto labels = stringArray(host))
        text += TextScan::join(*labels, ".");
    else if (auto single = Coding::string(host))
        text += *single;
    if (!Coding::isNull(Coding::member(object, "port"))) {
        if (auto port = Coding::decodeText(object, "port"))
            text += ":" + *port;
    }
    const JSONValue* path = Coding::member(object, "path");
    if (auto segments = stringArray(path))
        text += "/" + TextScan::join(*segments, "/");
    else if (auto single = Coding::string(path))
        text += single->starts_with("/") ? *single : "/" + *single;
    std::vector<std::string> pieces;
    for (const auto& row : storedQuery) {
        if (row.isEnabled)
            pieces.push_back(piece(row));
    }
    if (!pieces.empty())
        text += "?" + TextScan::join(pieces, "&");
    return text;
}

RequestURL RequestURL::decode(const JSONValue& json, const CodingOptions& options)
{
    if (auto text = Coding::string(&json))
        return RequestURL(*text);
    Coding::requireObject(json);

    auto stored = lenientURLRows(Coding::member(json, "query"), options);
    std::string rawText;
    // A "raw" string wins even when it is empty; the parts are then ignored.
    if (auto text = Coding::string(Coding::member(json, "raw")))
        rawText = *text;
    else
        rawText = rawFromParts(json, stored);

    RequestURL url(rawText);
    if (!stored.empty()) {
        std::vector<std::string> storedKeys;
        for (const auto& row : stored) {
            if (row.isEnabled)
                storedKeys.push_back(row.key);
        }
        // The stored rows replace the derived ones when their enabled keys match the text's keys
        // in order. For "?a=1&b=2", stored rows a, c (off) and b match, and c keeps its place. For
        // "?a=1&x=2" they do not, so the derived rows stay and c is added at the end.
        bool sameKeys = storedKeys.size() == url.query.size();
        // Different sizes stop the loop before it starts, which keeps the index within both lists.
        for (std::size_t index = 0; sameKeys && index < storedKeys.size(); ++index)
            sameKeys = textEqual(storedKeys[index], url.query[index].key);
        if (sameKeys) {
            url.query = std::move(stored);
        } else {
            for (auto& row : stored) {
                if (!row.isEnabled)
                    url.query.push_back(std::move(row));
            }
        }
    }

    auto variables = lenientURLRows(Coding::member(json, "variable"), options);
    std::vector<KeyValue> pathVariables;
    // The path again decides which variables exist: stored rows for other names are dropped, and a
    // name without a stored row keeps its empty one.
    for (auto& derived : url.pathVariables) {
        auto found = std::find_if(variables.begin(), variables.end(),
                                  [&](const KeyValue& row) { return textEqual(row.key, derived.key); });
        pathVariables.push_back(found != variables.end() ? *found : derived);
    }
    url.pathVariables = std::move(pathVariables);
    return url;
}

} // namespace TrevixKit

std::size_t std::hash<TrevixKit::RequestURL>::operator()(const TrevixKit::RequestURL& url) const noexcept
{
    std::size_t seed = 0;
    TrevixKit::Hashing::text(seed, url.raw);
    TrevixKit::Hashing::list(seed, url.query);
    TrevixKit::Hashing::list(seed, url.pathVariables);
    return seed;
}
