/*
 * Turns collection and environment JSON into models and writes edited models back over the file's
 * existing text. Reading decodes the bytes and gives ids to whatever the file leaves without one,
 * deriving them from path, names and position among siblings. Writing first refuses edits that
 * would lose entries, then encodes the base and the new model alike and hands both to a patch that
 * works on the old text under the format's rules for order and shape. The base passed in must
 * therefore be the model that was read from that same text. When a file has changed, the ids of an
 * earlier version can be carried to a newly read one by matching items between the two trees.
 */
#include <TrevixKit/model/CollectionFile.h>

#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/JSONPatch.h>
#include <TrevixKit/model/JSONSource.h>
#include <TrevixKit/model/JSONWriter.h>
#include <TrevixKit/model/StableID.h>
#include <platform/OutsideMarks.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace TrevixKit {

using KelvorPlatform::textEqual;
using Node = JSONSource::Node;
using Patch = JSONSource::Patch;
using TextSet = std::unordered_set<std::string, KelvorPlatform::TextHash, KelvorPlatform::TextEqualTo>;

std::string CollectionFile::UnreadableRows::description() const
{
    using KelvorPlatform::tr;
    // Without an item name the list belongs to the collection itself, so the message has no name
    // to quote.
    if (!m_itemName) {
        return m_what == What::scripts
            ? tr("A script of this collection can\u2019t be read, so its scripts can\u2019t change here. Fix the file in a text editor.")
            : tr("A variable of this collection can\u2019t be read, so its variables can\u2019t change here. Fix the file in a text editor.");
    }
    switch (m_what) {
    case What::variables:
        return tr("A variable of \u201C%1\u201D can\u2019t be read, so its variables can\u2019t change here. Fix the file in a text editor.",
                  {KelvorPlatform::markedName(*m_itemName)});
    case What::scripts:
        return tr("A script of \u201C%1\u201D can\u2019t be read, so its scripts can\u2019t change here. Fix the file in a text editor.",
                  {KelvorPlatform::markedName(*m_itemName)});
    case What::rows:
        return tr("An entry of \u201C%1\u201D in \u201C%2\u201D can\u2019t be read, so that list can\u2019t change here. Fix the file in a text editor.",
                  {KelvorPlatform::markedName(m_field), KelvorPlatform::markedName(*m_itemName)});
    }
    // Each case above returns; this serves only a value outside the enum.
    return {};
}

std::string CollectionFile::HasConnections::description() const
{
    // Shown when write or newFile meets a connection at any depth of the items.
    return KelvorPlatform::tr(
        "Collection files in a code repository can\u2019t hold connections. Add them in a team space or in Personal.");
}

// ---- Keys and stable ids ----

static std::string fileKey(std::string_view path)
{
    // The prefix is part of the hashed text, so a collection's or environment's id depends on the
    // path exactly as the caller spells it.
    return "file:" + std::string(path);
}

// The keys of one sibling list: the name, then "#n" for the n-th sibling of that name.
static std::vector<std::string> siblingKeys(const std::vector<Item>& items, const std::string& prefix)
{
    // Siblings named A, B, A get the keys A, B and A#2, each behind the prefix. The count follows
    // list order, so swapping two siblings of one name swaps their keys. A sibling literally named
    // A#2 can share a key, which assignIDs settles by hashing again.
    std::unordered_map<std::string, int, KelvorPlatform::TextHash, KelvorPlatform::TextEqualTo> seen;
    std::vector<std::string> keys;
    keys.reserve(items.size());
    for (const auto& item : items) {
        int n = ++seen[item.name];
        keys.push_back(prefix + item.name + (n >= 2 ? "#" + std::to_string(n) : std::string()));
    }
    return keys;
}

// Model items pair with the file's entries by index, and parents come before their children. The
// one set of used ids goes through the whole recursion, which keeps ids unique across the tree and
// not just among siblings.
static void assignIDs(std::vector<Item>& items, const std::optional<Node>& list, const std::string& prefix, TextSet& used)
{
    auto keys = siblingKeys(items, prefix);
    for (std::size_t index = 0; index < items.size(); ++index) {
        std::optional<Node> node;
        // A list that is missing, of another kind or shorter than the model leaves the node empty;
        // the item then takes its id from its key.
        if (list && list->kind() == JSONSource::Kind::array && index < list->size())
            node = list->element(index);
        std::string fileID;
        if (node && node->kind() == JSONSource::Kind::object) {
            if (auto id = node->member("id"); id && id->kind() == JSONSource::Kind::string)
                fileID = id->string();
        }
        // The first item to use an id from the file keeps it. If two entries both say "x", the
        // second gets the hash of its own key instead.
        std::string candidate = fileID.empty() || used.contains(fileID) ? stableID(keys[index]) : fileID;
        // Hashing the candidate itself brings in no counter or random value, so the result rests
        // only on the file's path and content.
        while (used.contains(candidate))
            candidate = stableID(candidate);
        used.insert(candidate);
        items[index].id = candidate;
        if (items[index].children) {
            std::optional<Node> children;
            if (node && node->kind() == JSONSource::Kind::object)
                children = node->member("item");
            // A zero character parts the levels, so a child "b" of folder "a" can't share a key
            // with a sibling named "ab". It is built as a one-character string because the literal
            // "\0" would convert to an empty one. Folders the file gives no readable child list
            // still recurse, with keys alone.
            assignIDs(*items[index].children, children, keys[index] + std::string(1, '\0'), used);
        }
    }
}

std::map<std::string, std::string> CollectionFile::itemKeys(const std::vector<Item>& items)
{
    // Maps item id to key, starting from an empty prefix. These keys hold no file path, unlike the
    // ones assignIDs hashes, so the same tree in two files gives the same keys. Should an id occur
    // twice, the later item's key stays.
    std::map<std::string, std::string> result;
    std::function<void(const std::vector<Item>&, const std::string&)> walk = [&](const std::vector<Item>& list, const std::string& prefix) {
        auto keys = siblingKeys(list, prefix);
        for (std::size_t index = 0; index < list.size(); ++index) {
            result[list[index].id] = keys[index];
            if (list[index].children)
                walk(*list[index].children, keys[index] + std::string(1, '\0'));
        }
    };
    walk(items, "");
    return result;
}

// ---- Reading ----

Collection CollectionFile::read(std::string_view bytes, std::string_view path)
{
    // The bytes are parsed twice: the source gives access to the nodes as they stand in the file,
    // while the plain value feeds the decoder.
    JSONSource source = JSONSource::parse(bytes);
    Collection collection = Collection::decode(JSONValue::parse(bytes), CodingOptions());
    Node root = source.root();

    // The decoded id is kept only if the file stores a non-empty string for it. Otherwise it comes
    // from the path, so such a collection gets another id when its file moves.
    bool storesID = false;
    if (auto info = root.member("info")) {
        if (auto id = info->member("_postman_id"); id && id->kind() == JSONSource::Kind::string && !id->string().empty())
            storesID = true;
    }
    if (!storesID)
        collection.id = stableID(fileKey(path));

    // Starting with the collection's own id keeps any item from taking it.
    TextSet used {collection.id};
    assignIDs(collection.items, root.member("item"), fileKey(path) + std::string(1, '\0'), used);
    return collection;
}

// ---- The format's rules for the patch ----

static const std::unordered_map<std::string_view, std::vector<std::string_view>>& keyOrder()
{
    // The outer keys are the places placeOf returns, not full paths; the empty one is the top of
    // the document. A key's position in its list is its rank, so moving an entry here changes
    // where new keys are written.
    static const std::unordered_map<std::string_view, std::vector<std::string_view>> table {
        {"", {"id", "info", "name", "item", "auth", "event", "variable", "values", "_postman_variable_scope",
              "_postman_exported_at", "_postman_exported_using"}},
        {"info", {"_postman_id", "name", "description", "schema", "_exporter_id", "_collection_link"}},
        {"item", {"name", "id", "description", "item", "auth", "event", "protocolProfileBehavior", "request", "response"}},
        {"request", {"auth", "method", "header", "body", "url", "description"}},
        {"url", {"raw", "protocol", "host", "port", "path", "query", "variable", "hash"}},
        {"body", {"mode", "raw", "urlencoded", "formdata", "file", "graphql", "options", "disabled"}},
        {"row", {"key", "value", "description", "type", "src", "contentType", "enabled", "disabled"}},
        {"event", {"listen", "script", "disabled"}},
        {"script", {"exec", "type", "packages"}},
        {"auth", {"type"}},
        {"authrow", {"key", "value", "type"}},
    };
    return table;
}

// For example, "host" in "url" has rank 2. An unknown place or key has no rank, which is different
// from ranking last.
static std::optional<int> rankOf(std::string_view path, std::string_view key)
{
    auto list = keyOrder().find(path);
    if (list == keyOrder().end())
        return std::nullopt;
    auto found = std::find(list->second.begin(), list->second.end(), key);
    if (found == list->second.end())
        return std::nullopt;
    return static_cast<int>(found - list->second.begin());
}

// Names the place reached by going into a key. An "item" within an "item" is again "item", so
// folders follow the same rules at any depth. The tests run in order: "query" becomes "row"
// wherever it occurs, and only a key in neither set becomes "authrow" below "auth".
static std::string placeOf(std::string_view path, std::string_view key)
{
    static const TextSet own {"info", "item", "request", "url", "body", "event", "script", "auth", "response", "options", "graphql"};
    static const TextSet rows {"header", "query", "variable", "formdata", "urlencoded", "values"};
    if (own.contains(key))
        return std::string(key);
    if (rows.contains(key))
        return "row";
    if (path == "auth")
        return "authrow";
    return std::string(key);
}

// Tells whether the raw text alone can stand for the URL. A query row that has "disabled" or
// "description" says more than the text can, and the mere presence of the key counts, even with
// the value false. So does any entry in "variable".
static bool isPlainURL(const Node& url)
{
    if (auto query = url.member("query"); query && query->kind() == JSONSource::Kind::array) {
        for (std::size_t index = 0; index < query->size(); ++index) {
            Node row = query->element(index);
            if (row.kind() == JSONSource::Kind::object && (row.member("disabled") || row.member("description")))
                return false;
        }
    }
    if (auto variable = url.member("variable"); variable && variable->kind() == JSONSource::Kind::array && variable->size() > 0)
        return false;
    return true;
}

// Returns finished JSON text to write in place of the new value, or nothing when neither stored
// form applies.
static std::optional<std::string> reshape(std::string_view path, const Node& source, const Node& newValue)
{
    // A URL stored as a plain string stays one while it can.
    if (path == "url" && source.kind() == JSONSource::Kind::string && newValue.kind() == JSONSource::Kind::object) {
        auto raw = newValue.member("raw");
        if (raw && raw->kind() == JSONSource::Kind::string && isPlainURL(newValue))
            return JSONSource::quote(raw->string());
    }
    // A description stored as an object keeps its wrapper; only "content" changes.
    if (newValue.kind() == JSONSource::Kind::string && source.kind() == JSONSource::Kind::object) {
        auto content = source.member("content");
        if (content && content->kind() == JSONSource::Kind::string) {
            std::string_view text = source.rawText();
            // Ranges count from the start of the document but the text starts at the object, so
            // the object's start is subtracted. With the object at 100 and its content at 112 to
            // 119, the text up to 12 and from 19 on is kept and only the middle is replaced.
            std::size_t start = content->range().start - source.range().start;
            std::size_t end = content->range().end - source.range().start;
            return KelvorPlatform::repairedUTF8(text.substr(0, start)) + JSONSource::quote(newValue.string())
                + KelvorPlatform::repairedUTF8(text.substr(end));
        }
    }
    return std::nullopt;
}

// One string id at any depth is enough for the whole file to count as storing item ids. Only a
// file without one has them left out when written.
static bool itemsCarryIDs(const std::optional<Node>& list)
{
    if (!list || list->kind() != JSONSource::Kind::array)
        return false;
    for (std::size_t index = 0; index < list->size(); ++index) {
        Node item = list->element(index);
        if (item.kind() != JSONSource::Kind::object)
            continue;
        if (auto id = item.member("id"); id && id->kind() == JSONSource::Kind::string)
            return true;
        if (itemsCarryIDs(item.member("item")))
            return true;
    }
    return false;
}

// Shared by the target, the files items come from and new files, so that all of them name places
// and identify items alike.
static void applyRules(Patch& patch, bool skipItemIDs)
{
    patch.order = rankOf;
    patch.place = placeOf;
    // Only entries under "item" are matched by their id; elsewhere no key serves as identity.
    patch.identity = [](std::string_view path) -> std::optional<std::string> {
        return path == "item" ? std::optional<std::string>("id") : std::nullopt;
    };
    // The flag is captured by value because the patch calls this after applyRules has returned.
    patch.skip = [skipItemIDs](std::string_view path, std::string_view key) { return skipItemIDs && path == "item" && key == "id"; };
    patch.reshape = reshape;
}

// Looks for the version anywhere in the schema text, so a schema ending in
// "/v2.0.0/collection.json" counts too. Without a string schema the default encoding is used.
static bool isCollectionV20(const Node& root)
{
    auto info = root.member("info");
    if (!info)
        return false;
    auto schema = info->member("schema");
    return schema && schema->kind() == JSONSource::Kind::string && schema->string().find("/v2.0") != std::string::npos;
}

// Encoded with sorted keys and parsed again, as the patch compares documents.
static JSONSource encoded(const JSONValue& value)
{
    JSONWriter::Options options;
    options.sortedKeys = true;
    return JSONSource::parse(JSONWriter::write(value, options));
}

// Searches folders at every depth, since one nested connection is enough to refuse the file.
static bool holdsConnections(const std::vector<Item>& items)
{
    return std::any_of(items.begin(), items.end(), [](const Item& item) {
        return item.connection || (item.children && holdsConnections(*item.children));
    });
}

// ---- Guarding lists the model could not read whole ----

static bool unreadableRows(const std::optional<Node>& list)
{
    // An absent or null list holds nothing that could be lost. Any other value that isn't an array
    // does, as does an array with a single entry that isn't an object.
    if (!list || list->kind() == JSONSource::Kind::null)
        return false;
    if (list->kind() != JSONSource::Kind::array)
        return true;
    for (std::size_t index = 0; index < list->size(); ++index) {
        if (list->element(index).kind() != JSONSource::Kind::object)
            return true;
    }
    return false;
}

// Stricter than for rows: an event must also name what it listens to with a string, or it counts
// as unreadable.
static bool unreadableEvents(const std::optional<Node>& list)
{
    if (!list || list->kind() == JSONSource::Kind::null)
        return false;
    if (list->kind() != JSONSource::Kind::array)
        return true;
    for (std::size_t index = 0; index < list->size(); ++index) {
        Node event = list->element(index);
        if (event.kind() != JSONSource::Kind::object)
            return true;
        auto listen = event.member("listen");
        if (!listen || listen->kind() != JSONSource::Kind::string)
            return true;
    }
    return false;
}

// Takes an empty node as well, so lookups can be chained: without a readable request, the URL and
// body below it come out empty and their checks are skipped.
static std::optional<Node> objectMember(const std::optional<Node>& node, std::string_view key)
{
    if (!node || node->kind() != JSONSource::Kind::object)
        return std::nullopt;
    auto value = node->member(key);
    if (value && value->kind() == JSONSource::Kind::object)
        return value;
    return std::nullopt;
}

// Inside items, a list holding entries the model dropped may not change: writing it would
// lose those entries. Items of the file pair with the base by position, as they were read.
static void guardItems(const std::optional<Node>& list, const std::vector<Item>& baseItems, const Collection& collection)
{
    using What = CollectionFile::UnreadableRows::What;
    if (!list || list->kind() != JSONSource::Kind::array)
        return;
    for (std::size_t index = 0; index < std::min(list->size(), baseItems.size()); ++index) {
        Node node = list->element(index);
        const Item& base = baseItems[index];
        if (node.kind() != JSONSource::Kind::object)
            continue;
        // The edited item is found by id, not position, so one that was moved is still checked.
        // One that was deleted has no lists left to compare.
        if (const Item* now = collection.item(base.id)) {
            // Both conditions are needed: an unreadable list that nobody changed doesn't stop
            // edits elsewhere in the item.
            auto refuse = [&](bool unreadable, bool changed, What what, const char* field) {
                if (unreadable && changed)
                    throw CollectionFile::UnreadableRows(what, base.name, field);
            };
            refuse(unreadableRows(node.member("variable")), base.variables != now->variables, What::variables, "variable");
            refuse(unreadableEvents(node.member("event")), base.events != now->events, What::scripts, "event");
            if (base.request && now->request) {
                auto request = objectMember(node, "request");
                // Headers stored as one string are exempt; unreadableRows would refuse them for
                // not being an array.
                if (request && request->member("header") && request->member("header")->kind() != JSONSource::Kind::string)
                    refuse(unreadableRows(request->member("header")), base.request->headers != now->request->headers, What::rows, "header");
                if (auto url = objectMember(request, "url"))
                    refuse(unreadableRows(url->member("query")), base.request->url.query != now->request->url.query, What::rows, "query");
                if (auto body = objectMember(request, "body")) {
                    refuse(unreadableRows(body->member("urlencoded")), base.request->body.urlencoded != now->request->body.urlencoded,
                           What::rows, "urlencoded");
                    refuse(unreadableRows(body->member("formdata")), base.request->body.formdata != now->request->body.formdata,
                           What::rows, "formdata");
                }
            }
        }
        // Runs even when the folder itself is gone from the edited collection, because its
        // children may live on in another place.
        if (base.children)
            guardItems(node.member("item"), *base.children, collection);
    }
}

// ---- Writing ----

std::string CollectionFile::write(const Collection& collection, std::string_view over, const Collection& base,
                                  const std::vector<OtherFile>& others)
{
    // The refusals come before the patch is built, so a refused write yields an exception and no
    // text.
    if (holdsConnections(collection.items))
        throw HasConnections();
    JSONSource source = JSONSource::parse(over);
    Node root = source.root();

    // At the top level the counts are compared instead of the entries. If the file has three
    // variables and the base only two, one was not read, and a changed list would drop it. An
    // unchanged list passes whatever its count.
    auto variables = root.member("variable");
    if (collection.variables != base.variables && variables && variables->kind() == JSONSource::Kind::array
        && variables->size() != base.variables.size())
        throw UnreadableRows(UnreadableRows::What::variables);
    auto events = root.member("event");
    if (collection.events != base.events && events && events->kind() == JSONSource::Kind::array && events->size() != base.events.size())
        throw UnreadableRows(UnreadableRows::What::scripts);
    guardItems(root.member("item"), base.items, collection);

    CodingOptions options;
    // The version comes from the file being written and is used for both base and new model, so a
    // difference in encoding can't look like an edit.
    options.collectionV20 = isCollectionV20(root);
    Patch patch(source, JSONSource::Style::detect(source));
    applyRules(patch, !itemsCarryIDs(root.member("item")));

    // Items that moved in from other files bring their text along. Their encoded bases
    // must outlive the patch's use of them.
    std::vector<JSONSource> otherBases;
    // Each file adds at most one base, so with this reserve no later push moves a base that
    // carried entries were already taken from.
    otherBases.reserve(others.size());
    for (const auto& other : others) {
        std::optional<JSONSource> otherSource;
        try {
            otherSource = JSONSource::parse(other.bytes);
        } catch (const JSONSource::ParseError&) {
            continue;   // a file that is not JSON has nothing to hand over
        }
        Node otherRoot = otherSource->root();
        Patch otherPatch(*otherSource, JSONSource::Style::detect(*otherSource));
        applyRules(otherPatch, !itemsCarryIDs(otherRoot.member("item")));
        CodingOptions otherOptions;
        otherOptions.collectionV20 = isCollectionV20(otherRoot);
        // Encoded by the other file's own version, as its text is what this base is compared with.
        otherBases.push_back(encoded(other.collection.encode(otherOptions)));
        for (auto& [identity, carried] : otherPatch.carriedIndex(otherRoot, otherBases.back().root(), 0, "")) {
            // The first file in the list to offer an item wins; later ones with the same identity
            // are passed over.
            if (patch.incoming.contains(identity))
                continue;
            carried.from = {otherPatch};
            patch.incoming.emplace(identity, carried);
        }
    }

    JSONSource baseDocument = encoded(base.encode(options));
    JSONSource newDocument = encoded(collection.encode(options));
    return patch.apply(baseDocument.root(), newDocument.root());
}

// Rendering still needs a patch, so an empty object serves as its source and the style is given
// outright: tabs, line feeds, and a space after the colon.
static std::string renderNew(const JSONValue& value, bool collectionRules)
{
    JSONSource empty = JSONSource::parse("{}");
    Patch patch(empty, JSONSource::Style {"\t", "\n", ": "});
    if (collectionRules) {
        applyRules(patch, true);   // a new file never stores item ids
    } else {
        // An environment has no items or URLs, so it takes just the key order and places.
        patch.order = rankOf;
        patch.place = placeOf;
    }
    JSONSource document = encoded(value);
    return patch.render(document.root(), 0, "");
}

std::string CollectionFile::newFile(const Collection& collection)
{
    // Repeats the refusal in write, as a new file doesn't pass through there.
    if (holdsConnections(collection.items))
        throw HasConnections();
    return renderNew(collection.encode(CodingOptions()), true);
}

// ---- Environments ----

VariableEnvironment CollectionFile::decodeEnvironment(std::string_view bytes)
{
    // Keeps the id and scope as decoded; readEnvironment adds what depends on the path.
    return VariableEnvironment::decode(JSONValue::parse(bytes), CodingOptions::spaceFile());
}

Item CollectionFile::decodeItem(std::string_view bytes)
{
    return Item::decode(JSONValue::parse(bytes), CodingOptions::spaceFile());
}

VariableEnvironment CollectionFile::readEnvironment(std::string_view bytes, std::string_view path)
{
    VariableEnvironment environment = decodeEnvironment(bytes);
    if (environment.id.empty())
        environment.id = stableID(fileKey(path));
    // Replaces whatever scope the file states.
    environment.scope = "environment";
    return environment;
}

std::string CollectionFile::writeEnvironment(const VariableEnvironment& environment, std::string_view over,
                                             const VariableEnvironment& base)
{
    // Works as write does, but has no items to guard, identify or bring in from other files.
    JSONSource source = JSONSource::parse(over);
    Patch patch(source, JSONSource::Style::detect(source));
    patch.order = rankOf;
    patch.place = placeOf;
    JSONSource baseDocument = encoded(base.encode(CodingOptions()));
    JSONSource newDocument = encoded(environment.encode(CodingOptions()));
    return patch.apply(baseDocument.root(), newDocument.root());
}

std::string CollectionFile::newEnvironmentFile(const VariableEnvironment& environment)
{
    return renderNew(environment.encode(CodingOptions()), false);
}

// ---- Carrying ids from an earlier version ----

namespace {

// Collects which new item continues which earlier one without altering either tree. The sibling
// rounds go first and settle items that stayed in their folder; unique then looks across the whole
// tree for those that moved.
struct IDCarrier {
    std::map<std::string, std::string> record;   // new id -> earlier id
    // Earlier ids already given away; unique skips these so that it doesn't hand one to a second
    // item.
    TextSet targets;

    static bool sameKind(const Item& a, const Item& b) { return a.isFolder() == b.isFolder(); }

    // Two folders are never the same request, since both sides must have one.
    static bool sameRequest(const Item& a, const Item& b)
    {
        return a.request && b.request && textEqual(a.request->method, b.request->method)
            && textEqual(a.request->url.raw, b.request->url.raw);
    }

    // Both items must be folders, as their children are read unchecked. At least half of the
    // larger folder must be common by name: two shared names suffice against four children but not
    // against five. Two empty folders share nothing and so don't match.
    static bool shareEnough(const Item& newFolder, const Item& earlierFolder)
    {
        TextSet names;
        for (const auto& child : *earlierFolder.children)
            names.insert(child.name);
        std::size_t common = 0;
        for (const auto& child : *newFolder.children)
            common += names.contains(child.name);
        return common >= 1 && 2 * common >= std::max(newFolder.children->size(), earlierFolder.children->size());
    }

    // Ranges from 0 to 6. The URL counts double, so method and URL together (3) weigh as much as
    // body, headers and events together.
    static int score(const Item& a, const Item& b)
    {
        if (!a.request || !b.request)
            return 0;
        int total = 0;
        total += textEqual(a.request->method, b.request->method) ? 1 : 0;
        total += textEqual(a.request->url.raw, b.request->url.raw) ? 2 : 0;
        total += a.request->body == b.request->body ? 1 : 0;
        total += a.request->headers == b.request->headers ? 1 : 0;
        total += a.events == b.events ? 1 : 0;
        return total;
    }

    void set(const Item& newItem, const Item& earlier)
    {
        record[newItem.id] = earlier.id;
        targets.insert(earlier.id);
    }

    // Pairs two sibling lists in rounds, from the surest evidence to the weakest, then descends
    // into the paired folders. An earlier sibling taken in one round is out of reach for the next.
    void siblings(const std::vector<Item>& earlier, const std::vector<Item>& newer)
    {
        // The prefix keeps a folder and a request of the same name apart. Normalizing makes an
        // accented letter equal to the same letter written with a combining mark.
        auto groupKey = [](const Item& item) { return (item.isFolder() ? "F:" : "R:") + KelvorPlatform::toNFC(item.name); };
        std::map<std::string, std::vector<std::size_t>> earlierGroups, newerGroups;
        for (std::size_t index = 0; index < earlier.size(); ++index)
            earlierGroups[groupKey(earlier[index])].push_back(index);
        for (std::size_t index = 0; index < newer.size(); ++index)
            newerGroups[groupKey(newer[index])].push_back(index);

        // One is indexed by new position, the other by earlier position; they are set together
        // through pair to keep the matching one to one.
        std::vector<std::optional<std::size_t>> match(newer.size());
        std::vector<bool> taken(earlier.size(), false);
        auto pair = [&](std::size_t n, std::size_t e) {
            match[n] = e;
            taken[e] = true;
        };
        for (const auto& [key, newPositions] : newerGroups) {
            auto found = earlierGroups.find(key);
            if (found == earlierGroups.end())
                continue;
            const auto& earlierPositions = found->second;
            // A name that is unique on both sides settles it, so a request keeps its id even after
            // its method and URL were edited.
            if (newPositions.size() == 1 && earlierPositions.size() == 1) {
                pair(newPositions[0], earlierPositions[0]);
                continue;
            }
            // Exact matches are made for the whole group before any scoring. Otherwise an edited
            // request could take the earlier item that a later, unchanged one matches exactly.
            for (auto n : newPositions) {
                for (auto e : earlierPositions) {
                    if (!taken[e] && ((newer[n].isFolder() && earlier[e].isFolder()) || sameRequest(newer[n], earlier[e]))) {
                        pair(n, e);
                        break;
                    }
                }
            }
            for (auto n : newPositions) {
                if (match[n])
                    continue;
                std::optional<std::size_t> best;
                // Starting below zero lets a candidate with score 0 win, so same-named items pair
                // until one side runs out. Only a higher score replaces the best, so the earliest
                // wins a tie.
                int bestScore = -1;
                for (auto e : earlierPositions) {
                    if (taken[e])
                        continue;
                    int value = score(newer[n], earlier[e]);
                    if (value > bestScore) {
                        best = e;
                        bestScore = value;
                    }
                }
                if (best)
                    pair(n, *best);
            }
        }
        // Window round: unmatched items between two matched neighbours, names aside.
        for (std::size_t n = 0; n < newer.size(); ++n) {
            if (match[n])
                continue;
            // The ends of the earlier list stand in for missing neighbours. If new items 0 and 2
            // match earlier items 0 and 3, new item 1 may take earlier item 1 or 2, which is how a
            // renamed item is recognized.
            long lower = -1;
            long upper = static_cast<long>(earlier.size());
            // Counts from n - 1 down to 0; testing before the decrement keeps the unsigned index
            // from wrapping inside the loop.
            for (std::size_t before = n; before-- > 0;) {
                if (match[before]) {
                    lower = static_cast<long>(*match[before]);
                    break;
                }
            }
            for (std::size_t after = n + 1; after < newer.size(); ++after) {
                if (match[after]) {
                    upper = static_cast<long>(*match[after]);
                    break;
                }
            }
            // Happens when the neighbours changed places, for instance 3 before 1; there is no
            // stretch between them to search.
            if (lower >= upper)
                continue;
            for (long e = lower + 1; e < upper; ++e) {
                const Item& candidate = earlier[static_cast<std::size_t>(e)];
                if (taken[static_cast<std::size_t>(e)] || !sameKind(newer[n], candidate))
                    continue;
                // The name no longer speaks for the pair, so the content must. A pair made here
                // also bounds the window of the items after it.
                if ((newer[n].isFolder() && shareEnough(newer[n], candidate)) || sameRequest(newer[n], candidate)) {
                    pair(n, static_cast<std::size_t>(e));
                    break;
                }
            }
        }
        // Waits until all rounds are over, so that children are compared only for final pairs.
        // Children of an unmatched folder are left to unique.
        for (std::size_t n = 0; n < newer.size(); ++n) {
            if (!match[n])
                continue;
            const Item& e = earlier[*match[n]];
            set(newer[n], e);
            if (newer[n].isFolder() && e.isFolder())
                siblings(*e.children, *newer[n].children);
        }
    }

    // Collects pointers into the vectors, which must not change while the list is in use.
    static void preOrder(const std::vector<Item>& items, std::vector<const Item*>& out)
    {
        for (const auto& item : items) {
            out.push_back(&item);
            if (item.children)
                preOrder(*item.children, out);
        }
    }

    // Asks for the same name as well as similar content, since here position says nothing about
    // the pair.
    bool pairs(const Item& newItem, const Item& earlier) const
    {
        if (!sameKind(newItem, earlier) || !textEqual(newItem.name, earlier.name))
            return false;
        return (newItem.isFolder() && shareEnough(newItem, earlier)) || sameRequest(newItem, earlier);
    }

    // Pairs two items only if each is the other's sole candidate, so an ambiguous item goes
    // without an earlier id.
    void unique(const std::vector<Item>& earlierItems, const std::vector<Item>& newerItems)
    {
        std::vector<const Item*> earlier, newer;
        preOrder(earlierItems, earlier);
        preOrder(newerItems, newer);
        for (const Item* x : newer) {
            // Tested on each turn because pairing a folder further down also records its children.
            if (record.contains(x->id))
                continue;
            const Item* only = nullptr;
            int candidates = 0;
            for (const Item* y : earlier) {
                if (!targets.contains(y->id) && pairs(*x, *y)) {
                    only = y;
                    ++candidates;
                }
            }
            if (candidates != 1)
                continue;
            // The count includes x itself, so 1 means no rival. If a moved request now exists
            // twice, both copies fit the one earlier item, the count is 2 and neither takes its
            // id.
            int back = 0;
            for (const Item* other : newer) {
                if (!record.contains(other->id) && pairs(*other, *only))
                    ++back;
            }
            if (back != 1)
                continue;
            set(*x, *only);
            if (x->isFolder() && only->isFolder())
                siblings(*only->children, *x->children);
        }
    }
};

void applyCarried(std::vector<Item>& items, const IDCarrier& carrier, const TextSet& earlierIDs)
{
    // A recorded item takes its earlier id, one whose id was in use in the earlier version gets a
    // fresh one, and any other keeps what it has.
    for (auto& item : items) {
        if (auto found = carrier.record.find(item.id); found != carrier.record.end()) {
            item.id = found->second;
        } else if (earlierIDs.contains(item.id)) {
            // A new item may not take an id the earlier version gave another item.
            while (earlierIDs.contains(item.id))
                item.id = stableID(item.id);
        }
        if (item.children)
            applyCarried(*item.children, carrier, earlierIDs);
    }
}

} // namespace

// All matching runs on the untouched trees and the ids are replaced afterwards in a copy, because
// the record is looked up by the newer ids. These must be unique within the tree, as read leaves
// them.
Collection CollectionFile::carryIDs(const Collection& earlier, const Collection& newer)
{
    IDCarrier carrier;
    carrier.siblings(earlier.items, newer.items);
    carrier.unique(earlier.items, newer.items);
    // Holds the ids of deleted items too, so a new item can't be mistaken for one that is gone.
    TextSet earlierIDs;
    for (const auto& id : Item::ids(earlier.items))
        earlierIDs.insert(id);
    Collection result = newer;
    applyCarried(result.items, carrier, earlierIDs);
    result.id = earlier.id;
    return result;
}

} // namespace TrevixKit
