// The read tools of the AI link: dispatch, request lookup, list_requests and get_request.
#include <TrevixKit/ai/AISpace.h>
#include <TrevixKit/ai/AISummary.h>
#include <TrevixKit/ai/AIText.h>
#include <TrevixKit/model/Item.h>
#include <TrevixKit/model/JSONReader.h>
#include <platform/Text.h>

namespace TrevixKit {

namespace {

using AIText::quotedName;
using AIText::trimmed;

// Text the reader rejects with a KelvorPlatform::Error and JSON that is not an object, such as
// [1], both give nullopt, so answer() needs one refusal for the two. Other exceptions pass
// through.
std::optional<JSONValue> argumentObject(std::string_view arguments)
{
    try {
        auto value = KelvorJSON::JSONReader::read(arguments);
        if (value.isObject())
            return value;
    } catch (const KelvorPlatform::Error&) {
    }
    return std::nullopt;
}

// The trimmed text of a string member; none when absent, not text or blank.
std::optional<std::string> requestArgument(const JSONValue& arguments)
{
    const auto* member = arguments.member("request");
    if (!member || !member->asString())
        return std::nullopt;
    const auto id = trimmed(*member->asString());
    if (id.empty())
        return std::nullopt;
    return std::string(id);
}

// One instance serves a whole listing: listRequests() passes every collection through it, so the
// byte budget and the counts run across the space and do not restart per collection.
struct ListWalk {
    std::optional<std::string> search;   // lower-cased
    std::size_t used = 0;
    // Requests that passed the filter but did not fit the byte budget.
    std::size_t notShown = 0;
    std::size_t connections = 0;

    void walk(const Collection& collection, const std::vector<Item>& items, std::vector<std::string>& folders, AIJSON::Array& rows)
    {
        for (const auto& item : items) {
            if (item.children) {
                // The name is on the stack only while the folder's children are walked, so items
                // after the folder get their own path again. A folder gives no row itself; with
                // nothing inside it, it leaves no trace in the list.
                folders.push_back(item.name);
                walk(collection, *item.children, folders, rows);
                folders.pop_back();
                continue;
            }
            // Counted before the search filter, so the note about connections appears even when
            // the search text matches none of them.
            if (item.connection)
                ++connections;
            if (item.unavailable || item.connection || !item.request)
                continue;
            std::string folderPath;
            for (std::size_t i = 0; i < folders.size(); ++i)
                folderPath += (i ? " / " : "") + folders[i];
            // A hit on the collection name or folder path keeps every request beneath it. The path
            // is searched in its joined form: folders "Users" and "Admin" give "Users / Admin",
            // which the search "users / ad" matches.
            if (search) {
                const bool matches = KelvorPlatform::lowercased(collection.name).find(*search) != std::string::npos
                    || KelvorPlatform::lowercased(folderPath).find(*search) != std::string::npos
                    || KelvorPlatform::lowercased(item.name).find(*search) != std::string::npos
                    || KelvorPlatform::lowercased(item.request->url.raw).find(*search) != std::string::npos;
                if (!matches)
                    continue;
            }
            AIJSON::Object row {{"id", AIJSON::string(item.id)},
                                {"name", AIJSON::string(item.name)},
                                {"method", AIJSON::string(item.request->method)},
                                {"url", AIJSON::string(item.request->url.raw)}};
            if (!folderPath.empty())
                row.emplace_back("folder", AIJSON::string(folderPath));
            AIJSON value = AIJSON::object(std::move(row));
            const std::size_t size = value.text().size();
            // A row that does not fit is passed over without ending the walk, so a shorter one
            // later can still be taken. With 39,900 bytes used, a 150-byte row is left out and an
            // 80-byte row after it brings the total to 39,980. Brackets and commas between rows
            // are not counted.
            if (used + size > AISpace::rowBudget) {
                ++notShown;
                continue;
            }
            used += size;
            rows.push_back(std::move(value));
        }
    }
};

// The first switched-on event of the kind whose script is not blank.
std::optional<AIJSON> scriptEntry(const std::vector<Event>& events, const Event::Listen& listen, const std::string& label)
{
    for (const auto& event : events) {
        if (!(event.listen == listen) || event.isDisabled)
            continue;
        if (trimmed(event.script).empty())
            return std::nullopt;
        return AIJSON::object({{"from", AIJSON::string(label)}, {"script", AIJSON::string(event.script)}});
    }
    return std::nullopt;
}

} // namespace

AISpace::Answer AISpace::answer(std::string_view tool, std::string_view arguments) const
{
    // Arguments are read before the tool name is looked at, so bad arguments get this refusal even
    // for an unknown tool.
    const auto object = argumentObject(arguments);
    if (!object)
        return {"The arguments must be a JSON object.", true};
    if (tool == "list_requests") {
        const auto* search = object->member("search");
        // A search that is not text counts as absent and gives the full list.
        return listRequests(search && search->asString() ? std::optional<std::string>(*search->asString()) : std::nullopt);
    }
    if (tool == "get_request") {
        const auto id = requestArgument(*object);
        if (!id)
            return {"Say which request: its id from list_requests.", true};
        return getRequest(*id);
    }
    // Here the request is optional: an absent or blank one is handed on as none, where get_request
    // refuses it.
    if (tool == "list_variables")
        return listVariables(requestArgument(*object));
    return {"KelvorTrevix has no tool called " + std::string(tool) + ".", true};
}

// Looks in each collection, then refuses in order: no match, several matches, folder, connection,
// unavailable item. The pointers in Found lead into spaceCollections(), so they hold only while
// those collections stay alive and unchanged.
std::variant<AISpace::Found, AISpace::Refusal> AISpace::findRequest(std::string_view id) const
{
    std::vector<std::pair<const Collection*, const Item*>> matches;
    for (const auto& collection : spaceCollections())
        if (const Item* item = Item::find(id, collection.items))
            matches.emplace_back(&collection, item);
    if (matches.empty())
        return Refusal::message("No request has the id " + quotedName(id) + " in the space open in KelvorTrevix. Call list_requests for the ids.");
    // The same id may occur in more than one collection, and taking the first would silently
    // answer about the wrong request.
    if (matches.size() > 1) {
        std::string names;
        for (std::size_t i = 0; i < matches.size(); ++i)
            names += (i ? " and " : "") + quotedName(matches[i].first->name);
        return Refusal::message("The collections " + names + " both have an item with the id " + quotedName(id) +
                                ", so KelvorTrevix can\u2019t tell which one you mean.");
    }
    const auto [collection, item] = matches.front();
    if (item->children)
        return Refusal::message(quotedName(item->name) + " is a folder. Call list_requests for the requests in it.");
    if (item->connection)
        return Refusal::message(quotedName(item->name) + " is a " + std::string(Connection::title(item->connection->kind())) +
                                " connection. AI apps can use only HTTP requests for now.");
    // Past this test item->request is known to be set, which the dereference in the return below
    // relies on.
    if (item->unavailable || !item->request)
        return Refusal::message(quotedName(item->name) + " is a " + (item->unavailable ? item->unavailable->kind : std::string("item")) +
                                " item, which KelvorTrevix can\u2019t open.");
    return Found {collection, item, &*item->request};
}

AISpace::Answer AISpace::listRequests(const std::optional<std::string>& search) const
{
    ListWalk walk;
    if (search) {
        // A blank search leaves walk.search unset, so it behaves like no search at all.
        auto text = KelvorPlatform::lowercased(trimmed(*search));
        if (!text.empty())
            walk.search = std::move(text);
    }
    AIJSON::Array listed;
    for (const auto& collection : spaceCollections()) {
        AIJSON::Array rows;
        std::vector<std::string> folders;
        walk.walk(collection, collection.items, folders, rows);
        // Without a search, a collection with no rows is still listed, with an empty array. With
        // one it is dropped, also when its matches were all over the budget.
        if (walk.search && rows.empty())
            continue;
        listed.push_back(AIJSON::object({{"collection", AIJSON::string(collection.name)}, {"requests", AIJSON::array(std::move(rows))}}));
    }
    std::vector<std::string> notes;
    if (spaceCollections().empty())
        notes.push_back("The space has no collections.");
    // An empty list alone does not prove that nothing matched, since the matches may have gone
    // over the budget; hence the test of notShown.
    if (walk.search && walk.notShown == 0 && listed.empty())
        notes.push_back("No request matches " + quotedName(*search) + ".");
    if (walk.notShown > 0)
        notes.push_back(std::to_string(walk.notShown) +
                        " more requests aren\u2019t shown, to keep the answer short. Call list_requests with search to find them.");
    if (walk.connections > 0)
        notes.push_back("WebSocket, Socket.IO, MQTT and gRPC connections aren\u2019t listed: AI apps can use only HTTP requests for now.");

    AIJSON::Object fields {{"collections", AIJSON::array(std::move(listed))}};
    if (walk.notShown > 0)
        fields.emplace_back("notShown", AIJSON::integer(static_cast<std::int64_t>(walk.notShown)));
    if (!notes.empty()) {
        std::string note;
        for (std::size_t i = 0; i < notes.size(); ++i)
            note += (i ? " " : "") + notes[i];
        fields.emplace_back("note", AIJSON::string(std::move(note)));
    }
    // Passing true for whole turns off the cutting of long texts; the length was already held down
    // by rowBudget during the walk.
    return answerText(std::move(fields), std::nullopt, textLimit, true);
}

AISpace::Answer AISpace::getRequest(std::string_view id) const
{
    const auto lookup = findRequest(id);
    if (const auto* refusal = std::get_if<Refusal>(&lookup))
        return refusal->answer;
    // These names refer into lookup, which therefore has to stay in scope until the answer is
    // built.
    const auto& [collection, item, request] = std::get<Found>(lookup);
    const std::vector<Item> chain = collection->path(item->id);   // the enclosing folders

    AIJSON::Object fields {{"id", AIJSON::string(item->id)}, {"name", AIJSON::string(item->name)},
                           {"collection", AIJSON::string(collection->name)}};
    if (!chain.empty()) {
        std::string folder;
        for (std::size_t i = 0; i < chain.size(); ++i)
            folder += (i ? " / " : "") + chain[i].name;
        fields.emplace_back("folder", AIJSON::string(std::move(folder)));
    }
    fields.emplace_back("method", AIJSON::string(request->method));
    fields.emplace_back("url", AIJSON::string(request->url.raw));
    // Path variables, query, headers and body are left out of the answer when AISummary returns
    // nothing for them, while auth is added every time.
    if (auto rows = AISummary::rows(request->url.pathVariables))
        fields.emplace_back("pathVariables", std::move(*rows));
    if (auto rows = AISummary::rows(request->url.query))
        fields.emplace_back("query", std::move(*rows));
    // A credential typed into a header shows as [hidden] whatever its length.
    std::set<std::string> hidden;
    if (auto rows = AISummary::headers(request->headers)) {
        // The plain rows of the same headers are the reference: any difference means a value was
        // replaced, and the label is then recorded for answerText(). The comparison has to come
        // before rows is moved from.
        if (rows != AISummary::rows(request->headers))
            hidden.insert(std::string(AISummary::hidden));
        fields.emplace_back("headers", std::move(*rows));
    }
    if (auto body = AISummary::body(request->body))
        fields.emplace_back("body", std::move(*body));
    fields.emplace_back("auth", AISummary::auth(AISummary::authOrigin(*item, *collection)));

    AIJSON::Object scripts;
    // Each pass gathers one kind of script: the collection's first, then those of the folders in
    // chain order, then the request's own. The "from" label tells them apart, and a kind with no
    // entries gets no member.
    for (const auto& [member, listen] : {std::pair<const char*, Event::Listen> {"preRequest", Event::Listen::prerequest()},
                                         std::pair<const char*, Event::Listen> {"postResponse", Event::Listen::test()}}) {
        AIJSON::Array entries;
        if (auto entry = scriptEntry(collection->events, listen, "collection " + quotedName(collection->name)))
            entries.push_back(std::move(*entry));
        for (const auto& folder : chain)
            if (auto entry = scriptEntry(folder.events, listen, "folder " + quotedName(folder.name)))
                entries.push_back(std::move(*entry));
        if (auto entry = scriptEntry(item->events, listen, "request"))
            entries.push_back(std::move(*entry));
        if (!entries.empty())
            scripts.emplace_back(member, AIJSON::array(std::move(entries)));
    }
    if (!scripts.empty())
        fields.emplace_back("scripts", AIJSON::object(std::move(scripts)));
    // The request's own description wins whenever it is set, even if blank: with "" there and
    // "Login" on the item, no description is given. The item's text is used only when the request
    // has none.
    const std::string description(trimmed(request->description.value_or(item->description.value_or(""))));
    if (!description.empty())
        fields.emplace_back("description", AIJSON::string(description));
    // Unlike the list, long texts here are cut at textLimit, and the labels gathered above go
    // along in hidden.
    return answerText(std::move(fields), std::nullopt, textLimit, false, std::move(hidden));
}

} // namespace TrevixKit
