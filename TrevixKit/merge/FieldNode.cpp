/*
 * Describes the four kinds of space item file as trees that pair JSON member names with labels and
 * display rules, and turns JSON values and rows into the texts a user reads. A caller gets a tree
 * from root and walks down with child; at a rows node it goes on through Rows::node, which makes a
 * subtree for one row because the labels there contain that row's own key. Rows::ids names rows so
 * that versions of one list can be lined up, and Rows::key decides which rows are candidates for
 * each other. Finished nodes are handed out as pointers to const, so the trees that root builds
 * once can be shared. The URL and key-value helpers pass through the model's decode and encode,
 * and turn an exception into an empty optional or a left-out row.
 */
#include <TrevixKit/merge/FieldNode.h>

#include <TrevixKit/model/CodingOptions.h>
#include <TrevixKit/model/URLParts.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <exception>
#include <map>

namespace TrevixKit {

using KelvorPlatform::tr;

namespace {

using Node = std::shared_ptr<const FieldNode>;
using Display = FieldNode::Display;
using Rows = FieldNode::Rows;

// The separator goes in even when a part is empty, so a row without a key gets its noun followed
// by a bare separator.
std::string joined(std::string_view a, std::string_view b)
{
    std::string out(a);
    out += labelSeparator;
    out += b;
    return out;
}

// The text of an object's member; empty when the row is no object or lacks it.
std::string memberText(const JSONValue& row, std::string_view key)
{
    const JSONValue* member = row.member(key);
    return member ? member->text() : std::string();
}

// An absent value and one that holds no boolean are neither true nor false: isTrue and isFalse
// both answer false for them. That is how summary treats a row without an on/off member as
// switched on.
bool isTrue(const JSONValue* value)
{
    return value && value->boolValue() == true;
}

bool isFalse(const JSONValue* value)
{
    return value && value->boolValue() == false;
}

// Display step 3: absent shows nothing, an array of strings its lines, anything else its text.
std::optional<std::string> plainText(const JSONValue* value)
{
    if (!value)
        return std::nullopt;
    // ["a", "b"] becomes "a\nb" with no newline at the end. An empty array gives an empty text,
    // which stays distinct from the nullopt of an absent value.
    if (const JSONArray* array = value->asArray()) {
        std::string out;
        bool first = true;
        for (const auto& element : *array) {
            const std::string* text = element.asString();
            // One element that is no string drops the lines gathered so far, and the text of the
            // whole array is used instead.
            if (!text)
                return value->text();
            // A flag is used rather than a test for empty output, because the first line may
            // itself be empty: ["", "a"] must give "\na".
            if (!first)
                out += '\n';
            out += *text;
            first = false;
        }
        return out;
    }
    return value->text();
}

// Shared by the request and folder trees. The settings of a connection don't use it;
// connectionTree gives them an object without children.
Node settingsTree()
{
    return FieldNode::object(tr("Settings"), {
        {"followRedirects", FieldNode::value(tr("Follow redirects"), Display::plain())},
        {"strictSSL", FieldNode::value(tr("Verify SSL certificates"), Display::plain())},
    });
}

// Serves both a connection's single message and, through Rows::node, each saved message, so a
// member added here appears in both. The text itself takes the bare label, while the other members
// put their own name after it.
Node messageTree(const std::string& label)
{
    auto field = [&](std::string_view name, Display display = Display::plain()) {
        return FieldNode::value(joined(label, tr(name)), display);
    };
    return FieldNode::object(label, {
        {"text", FieldNode::text(label)},
        {"format", field("Format")},
        {"encoding", field("Encoding")},
        {"event", field("Event")},
        {"args", field("Arguments")},
        {"ack", field("Wait for Ack")},
        {"ackTimeout", field("Ack timeout")},
        {"topic", field("Topic")},
        {"qos", field("QoS", Display::of(Display::Kind::qos))},
        {"retain", field("Retain")},
        {"properties", field("MQTT 5 properties")},
        {"name", field("Name")},
    });
}

// kindName is both the label of the object and the selector compared below, so it must be passed
// untranslated and spelled exactly as in the comparisons. A name that matches none of them, such
// as "WebSocket", gets only the members common to all connections.
Node connectionTree(const std::string& kindName)
{
    std::vector<FieldNode::Child> children = {
        {"url", FieldNode::url()},
        {"header", FieldNode::rows(Rows::keyValue(kindName == "gRPC" ? tr("Metadata") : tr("Header"), true))},
        {"auth", FieldNode::auth()},
    };
    if (kindName == "Socket.IO") {
        children.push_back({"handshakePayload", FieldNode::text(tr("Handshake payload"))});
        children.push_back({"events", FieldNode::rows(Rows::of(Rows::Kind::listenedEvents))});
    } else if (kindName == "MQTT") {
        // Kept in a variable because it labels the object and also prefixes each of its members.
        // The payload is a plain value here, whereas a message's text is a text node.
        const std::string will = tr("Last Will");
        children.push_back({"topics", FieldNode::rows(Rows::of(Rows::Kind::topics))});
        children.push_back({"will", FieldNode::object(will, {
            {"topic", FieldNode::value(joined(will, tr("Topic")), Display::plain())},
            {"text", FieldNode::value(joined(will, tr("Payload")), Display::plain())},
            {"qos", FieldNode::value(joined(will, tr("QoS")), Display::of(Display::Kind::qos))},
            {"retain", FieldNode::value(joined(will, tr("Retain")), Display::plain())},
        })});
    } else if (kindName == "gRPC") {
        children.push_back({"service", FieldNode::value(tr("Service"), Display::plain())});
        children.push_back({"method", FieldNode::value(tr("Method"), Display::plain())});
        children.push_back({"proto", FieldNode::value(tr(".proto files"), Display::plain())});
    }
    children.push_back({"message", messageTree(tr("Message"))});
    children.push_back({"messages", FieldNode::rows(Rows::of(Rows::Kind::messages))});
    // Without children, child() returns null for every settings member, so a caller has only this
    // node to describe them with.
    children.push_back({"settings", FieldNode::object(tr("Settings"), {})});
    children.push_back({"description", FieldNode::text(tr("Description"))});
    return FieldNode::object(kindName, std::move(children));
}

// The raw text carries the same label as the body object, and both form encodings share one noun,
// so a form field reads the same whichever encoding holds it.
Node httpRequestTree()
{
    return FieldNode::object(tr("Request"), {
        {"method", FieldNode::value(tr("Method"), Display::plain())},
        {"url", FieldNode::url()},
        {"header", FieldNode::rows(Rows::keyValue(tr("Header"), true))},
        {"auth", FieldNode::auth()},
        {"body", FieldNode::object(tr("Body"), {
            {"mode", FieldNode::value(tr("Body type"), Display::of(Display::Kind::bodyMode))},
            {"options", FieldNode::value(tr("Body language"), Display::of(Display::Kind::language))},
            {"raw", FieldNode::text(tr("Body"))},
            {"urlencoded", FieldNode::rows(Rows::keyValue(tr("Form field"), false))},
            {"formdata", FieldNode::rows(Rows::keyValue(tr("Form field"), false))},
            {"file", FieldNode::value(tr("Body file"), Display::plain())},
            {"graphql", FieldNode::object(tr("GraphQL"), {
                {"query", FieldNode::text(tr("GraphQL query"))},
                {"variables", FieldNode::text(tr("GraphQL variables"))},
            })},
        })},
        {"description", FieldNode::text(tr("Description"))},
    });
}

// One definition for the variable rows of requests, folders and collections and for the "values"
// of an environment, so all of them are labelled and matched alike.
Node variables()
{
    return FieldNode::rows(Rows::keyValue(tr("Variable"), false));
}

// One tree covers all request types: plain HTTP sits under "request", and each connection type has
// a member of its own. The names given to connectionTree are the literals it compares with, so
// they don't go through tr.
Node requestTree()
{
    return FieldNode::object(tr("Request"), {
        {"name", FieldNode::value(tr("Name"), Display::plain())},
        {"request", httpRequestTree()},
        {"websocket", connectionTree("WebSocket")},
        {"socketio", connectionTree("Socket.IO")},
        {"mqtt", connectionTree("MQTT")},
        {"grpc", connectionTree("gRPC")},
        {"event", FieldNode::rows(Rows::of(Rows::Kind::events))},
        {"description", FieldNode::text(tr("Description"))},
        {"variable", variables()},
        {"protocolProfileBehavior", settingsTree()},
        {"response", FieldNode::rows(Rows::of(Rows::Kind::examples))},
        {"seq", FieldNode::value(tr("Position"), Display::of(Display::Kind::position))},
        {"id", FieldNode::value(tr("Id"), Display::plain())},
    });
}

Node folderTree()
{
    return FieldNode::object(tr("Folder"), {
        {"name", FieldNode::value(tr("Name"), Display::plain())},
        {"auth", FieldNode::auth()},
        {"event", FieldNode::rows(Rows::of(Rows::Kind::events))},
        {"description", FieldNode::text(tr("Description"))},
        {"variable", variables()},
        {"protocolProfileBehavior", settingsTree()},
        {"seq", FieldNode::value(tr("Position"), Display::of(Display::Kind::position))},
        {"id", FieldNode::value(tr("Id"), Display::plain())},
    });
}

// Has the folder's members except for the settings and the position.
Node collectionTree()
{
    return FieldNode::object(tr("Collection"), {
        {"name", FieldNode::value(tr("Name"), Display::plain())},
        {"auth", FieldNode::auth()},
        {"event", FieldNode::rows(Rows::of(Rows::Kind::events))},
        {"description", FieldNode::text(tr("Description"))},
        {"variable", variables()},
        {"id", FieldNode::value(tr("Id"), Display::plain())},
    });
}

Node environmentTree()
{
    return FieldNode::object(tr("Environment"), {
        {"name", FieldNode::value(tr("Name"), Display::plain())},
        {"values", variables()},
        {"id", FieldNode::value(tr("Id"), Display::plain())},
        {"_postman_variable_scope", FieldNode::value(tr("Scope"), Display::plain())},
    });
}

} // namespace

// The template is translated before the argument goes in, so the lookup uses the fixed phrase and
// the argument is never translated here. For example "%1 added" with "Cookie" gives "Cookie added"
// when no translation applies. Only the first "%1" is replaced, and a translation without one
// comes back unchanged, with the argument dropped.
std::string translatedPhrase(std::string_view english, std::string_view argument)
{
    std::string text = tr(english);
    if (auto at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, argument);
    return text;
}

// ---- Construction

std::shared_ptr<const FieldNode> FieldNode::value(std::string label, Display display)
{
    auto node = std::shared_ptr<FieldNode>(new FieldNode());
    node->m_kind = Kind::value;
    node->m_label = std::move(label);
    node->m_display = display;
    return node;
}

std::shared_ptr<const FieldNode> FieldNode::text(std::string label)
{
    auto node = std::shared_ptr<FieldNode>(new FieldNode());
    node->m_kind = Kind::text;
    node->m_label = std::move(label);
    return node;
}

std::shared_ptr<const FieldNode> FieldNode::object(std::string label, std::vector<Child> children)
{
    auto node = std::shared_ptr<FieldNode>(new FieldNode());
    node->m_kind = Kind::object;
    node->m_label = std::move(label);
    node->m_children = std::move(children);
    return node;
}

// Sets no label of its own; title() asks the stored rows for one.
std::shared_ptr<const FieldNode> FieldNode::rows(Rows rows)
{
    auto node = std::shared_ptr<FieldNode>(new FieldNode());
    node->m_kind = Kind::rows;
    node->m_rows = std::move(rows);
    return node;
}

std::shared_ptr<const FieldNode> FieldNode::url()
{
    auto node = std::shared_ptr<FieldNode>(new FieldNode());
    node->m_kind = Kind::url;
    return node;
}

std::shared_ptr<const FieldNode> FieldNode::auth()
{
    auto node = std::shared_ptr<FieldNode>(new FieldNode());
    node->m_kind = Kind::auth;
    return node;
}

// The reference stays valid until static destruction, because the static pointer keeps the tree
// alive. Labels are translated while the tree is built, so a translator bound after the first use
// of a kind doesn't change the labels of that kind.
const FieldNode& FieldNode::root(SpaceFileKind kind)
{
    // Built once, on first use; static initialisation is safe under concurrent first use.
    switch (kind) {
    case SpaceFileKind::request: {
        // Each case has its own static, so asking for one kind doesn't build the trees of the
        // others.
        static const Node tree = requestTree();
        return *tree;
    }
    case SpaceFileKind::folder: {
        static const Node tree = folderTree();
        return *tree;
    }
    case SpaceFileKind::collection: {
        static const Node tree = collectionTree();
        return *tree;
    }
    case SpaceFileKind::environment: {
        static const Node tree = environmentTree();
        return *tree;
    }
    }
    // Reached only by a value outside the four enumerators. It is a static separate from the one
    // in the request case, so it builds its own tree.
    static const Node tree = requestTree();
    return *tree;
}

// Null means that the tree doesn't know the member, which callers must expect for JSON with
// further members. The pointer is owned by this node and lives only as long as the node does. If
// two children shared a name, the first would win.
const FieldNode* FieldNode::child(std::string_view key) const
{
    for (const auto& [name, node] : m_children)
        if (name == key)
            return node.get();
    return nullptr;
}

// ---- Texts

std::string FieldNode::title() const
{
    switch (m_kind) {
    case Kind::value:
    case Kind::text:
    case Kind::object:
        return m_label;
    case Kind::rows:
        return m_rows.title();
    case Kind::url:
        return "URL";
    case Kind::auth:
        return tr("Authorization");
    }
    return m_label;
}

std::optional<std::string> FieldNode::displayText(const JSONValue* value) const
{
    // Authorization is handled first because its absence has a meaning to show: the item inherits
    // from its parent. For plain values, absence gives nullopt.
    if (m_kind == Kind::auth) {
        if (!value)
            return tr("Inherit from parent");
        // Only the type is shown, so {"type": "basic", "basic": [...]} reads "basic" and the
        // parameters stay out of the text. An object without a type gives nullopt rather than the
        // inherit text.
        if (value->isObject()) {
            const JSONValue* type = value->member("type");
            if (!type)
                return std::nullopt;
            return type->text();
        }
        return plainText(value);
    }
    if (m_kind != Kind::value)
        return plainText(value);
    switch (m_display.kind) {
    case Display::Kind::plain:
    case Display::Kind::auth:
    case Display::Kind::position:
        return plainText(value);
    case Display::Kind::language: {
        // Absent options show nothing, but options that are present without a language show
        // "text". {"raw": {"language": "json"}} gives "json".
        if (!value)
            return std::nullopt;
        if (const JSONValue* raw = value->member("raw"); raw && raw->isObject())
            if (const JSONValue* language = raw->member("language"))
                return language->text();
        return std::string("text");
    }
    case Display::Kind::bodyMode:
        // An absent mode is shown as "none", so a change from no body to a body has a text on both
        // sides.
        return value ? value->text() : std::string("none");
    case Display::Kind::qos:
        // An absent level reads as "QoS 0", the same default that summary uses for topics.
        return "QoS " + (value ? value->text() : std::string("0"));
    case Display::Kind::onOff: {
        std::optional<bool> flag = value ? value->boolValue() : std::nullopt;
        // An absent or non-boolean flag counts as on whichever way the member is phrased, so this
        // must come before the inversion.
        if (!flag)
            return tr("On");
        // inverted is for members that say the opposite of their label. "disabled": true with
        // inverted set compares true with true and gives Off; "enabled": true without it gives On.
        return (*flag != m_display.inverted) ? tr("On") : tr("Off");
    }
    }
    return plainText(value);
}

// Keeps three cases apart: nullopt for an absent value, no lines for an empty text, and otherwise
// one or more lines.
std::optional<std::vector<std::string>> FieldNode::lines(const JSONValue* value)
{
    if (!value)
        return std::nullopt;
    const std::string text = value->linesText();
    // Needed because splitLines turns an empty text into one empty line, which would make an empty
    // field look as if it had a line.
    if (text.empty())
        return std::vector<std::string>{};
    return splitLines(text);
}

// A text with n newlines gives n + 1 pieces, so "a\n" becomes "a" and "", and joining the pieces
// with '\n' restores the text exactly. The result is never empty. A '\r' before the newline stays
// at the end of its line.
std::vector<std::string> FieldNode::splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Any name not listed, including the empty one of a row without "listen", gets the post-response
// label.
std::string FieldNode::scriptLabel(std::string_view listen)
{
    if (listen == "prerequest")
        return tr("Pre-request script");
    if (listen == "beforeInvoke")
        return tr("Before invoke script");
    if (listen == "onIncomingMessage")
        return tr("On message script");
    if (listen == "afterResponse")
        return tr("After response script");
    return tr("Post-response script");
}

// ---- URLs and rows in their JSON form

std::optional<RequestURL> FieldNode::requestURL(const JSONValue* value)
{
    if (!value)
        return std::nullopt;
    // A value that can't be decoded gives the same nullopt as an absent one, so a caller that
    // needs to tell them apart must check the pointer itself.
    try {
        return RequestURL::decode(JSONValue::parse(value->serialized()), CodingOptions::spaceFile());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// No query is put back, in keeping with Merger::mergeURL, which handles the address apart from the
// query and path-variable rows. The delimiters "://", ":" and "#" are added only with the part
// they belong to, so an absent port or fragment leaves no stray sign.
std::string FieldNode::address(const RequestURL& url)
{
    URLParts parts(url.raw);
    std::string out;
    if (parts.scheme)
        out += *parts.scheme + "://";
    out += parts.host;
    if (parts.port)
        out += ":" + *parts.port;
    out += parts.path;
    if (parts.fragment)
        out += "#" + *parts.fragment;
    return out;
}

// A row that fails to encode or parse is left out and the rest go on in order. The result can
// therefore be shorter than the input, and an index into one must not be used for the other.
std::vector<JSONValue> FieldNode::jsonRows(const std::vector<KeyValue>& rows)
{
    std::vector<JSONValue> out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
        try {
            out.push_back(JSONValue::parse(row.encode(CodingOptions::spaceFile()).serialized()));
        } catch (const std::exception&) {
        }
    }
    return out;
}

// The reverse of jsonRows, with the same rule: a row that doesn't decode is skipped, so positions
// may shift.
std::vector<KeyValue> FieldNode::keyValues(const std::vector<JSONValue>& rows)
{
    std::vector<KeyValue> out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
        try {
            out.push_back(KeyValue::decode(row, CodingOptions::spaceFile()));
        } catch (const std::exception&) {
        }
    }
    return out;
}

// The reverse of requestURL; a failure while encoding or parsing gives nullopt instead of an
// exception.
std::optional<JSONValue> FieldNode::json(const RequestURL& url)
{
    try {
        return JSONValue::parse(url.encode(CodingOptions::spaceFile()).serialized());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// ---- Rows

std::string FieldNode::Rows::title() const
{
    switch (kind) {
    case Kind::keyValue:
        return noun;
    case Kind::events:
        return tr("Scripts");
    case Kind::examples:
        return tr("Saved examples");
    case Kind::authParameters:
        return tr("Authorization");
    case Kind::messages:
        return tr("Saved messages");
    case Kind::listenedEvents:
        return tr("Events");
    case Kind::topics:
        return tr("Topics");
    }
    return noun;
}

// The word for a single row, where title() names the whole list. Scripts have none, because
// scriptLabel already gives each of them a full name.
std::optional<std::string> FieldNode::Rows::diffNoun() const
{
    switch (kind) {
    case Kind::keyValue:
        return noun;
    case Kind::events:
        return std::nullopt;
    case Kind::examples:
        return tr("Saved example");
    case Kind::authParameters:
        return tr("Authorization");
    case Kind::messages:
        return tr("Saved message");
    case Kind::listenedEvents:
        return tr("Event");
    case Kind::topics:
        return tr("Topic");
    }
    return std::nullopt;
}

std::string FieldNode::Rows::rowChangeLabel(bool added) const
{
    // Holds English source texts that are translated only when a phrase is chosen, so the static
    // table below doesn't depend on when a translator is bound. noun is null where the kind of the
    // rows already settles the phrase.
    struct Phrases {
        const char* noun;
        const char* added;
        const char* removed;
    };
    static const Phrases keyValues[] = {
        {KT_TR_NOOP("Header"), KT_TR_NOOP("Header added"), KT_TR_NOOP("Header removed")},
        {KT_TR_NOOP("Metadata"), KT_TR_NOOP("Metadata added"), KT_TR_NOOP("Metadata removed")},
        {KT_TR_NOOP("Form field"), KT_TR_NOOP("Form field added"), KT_TR_NOOP("Form field removed")},
        {KT_TR_NOOP("Variable"), KT_TR_NOOP("Variable added"), KT_TR_NOOP("Variable removed")},
        {KT_TR_NOOP("Query param"), KT_TR_NOOP("Query param added"), KT_TR_NOOP("Query param removed")},
        {KT_TR_NOOP("Path variable"), KT_TR_NOOP("Path variable added"), KT_TR_NOOP("Path variable removed")},
    };
    const auto phrase = [added](const Phrases& phrases) { return tr(added ? phrases.added : phrases.removed); };
    switch (kind) {
    case Kind::keyValue:
        // The noun was translated when the rows were made, maybe before a translator was bound.
        for (const auto& phrases : keyValues) {
            if (noun == phrases.noun || noun == tr(phrases.noun))
                return phrase(phrases);
        }
        // For a noun outside the table, the phrase is put together from a template; the known
        // nouns have whole phrases so that a translation can fit the grammar of each.
        return added ? translatedPhrase("%1 added", noun) : translatedPhrase("%1 removed", noun);
    case Kind::events:
        break;
    case Kind::examples:
        return phrase({nullptr, KT_TR_NOOP("Saved example added"), KT_TR_NOOP("Saved example removed")});
    case Kind::authParameters:
        return phrase({nullptr, KT_TR_NOOP("Authorization added"), KT_TR_NOOP("Authorization removed")});
    case Kind::messages:
        return phrase({nullptr, KT_TR_NOOP("Saved message added"), KT_TR_NOOP("Saved message removed")});
    case Kind::listenedEvents:
        return phrase({nullptr, KT_TR_NOOP("Event added"), KT_TR_NOOP("Event removed")});
    case Kind::topics:
        return phrase({nullptr, KT_TR_NOOP("Topic added"), KT_TR_NOOP("Topic removed")});
    }
    return added ? translatedPhrase("%1 added", "") : translatedPhrase("%1 removed", "");
}

// The key decides which rows may be versions of one another. It need not be unique: two headers of
// the same name share a key, and ids() then tells them apart by number. A row whose key was
// changed counts as a different row.
std::string FieldNode::Rows::key(const JSONValue& row) const
{
    if (!row.isObject())
        return row.text();
    switch (kind) {
    case Kind::keyValue: {
        std::string key = memberText(row, "key");
        // When case is ignored, "Accept" and "accept" fall into one group, so a change of case
        // alone is an edit of that row and not a removal plus an addition.
        return ignoringCase ? KelvorPlatform::lowercased(key) : key;
    }
    case Kind::events:
        return memberText(row, "listen");
    case Kind::examples:
        // The presence of an id decides, not its content. With an id, a renamed example keeps its
        // key; without one, renaming changes the key.
        return row.member("id") ? memberText(row, "id") : memberText(row, "name");
    case Kind::authParameters:
        return memberText(row, "key");
    case Kind::messages:
    case Kind::listenedEvents:
        return memberText(row, "name");
    case Kind::topics:
        return memberText(row, "filter");
    }
    return {};
}

// Takes the name as written, without the lowercasing that key() may apply, since this text is for
// display.
std::string FieldNode::Rows::label(const JSONValue& row) const
{
    switch (kind) {
    case Kind::keyValue:
        return joined(noun, memberText(row, "key"));
    case Kind::events:
        return scriptLabel(memberText(row, "listen"));
    case Kind::examples:
        return joined(tr("Saved example"), memberText(row, "name"));
    case Kind::authParameters:
        return joined(tr("Authorization"), memberText(row, "key"));
    case Kind::messages:
        return joined(tr("Saved message"), memberText(row, "name"));
    case Kind::listenedEvents:
        return joined(tr("Event"), memberText(row, "name"));
    case Kind::topics:
        return joined(tr("Topic"), memberText(row, "filter"));
    }
    return {};
}

std::string FieldNode::Rows::summary(const JSONValue& row) const
{
    if (!row.isObject())
        return row.text();
    // Begins with a space so that it can be appended directly to a finished text.
    const std::string off = " " + tr("(off)");
    switch (kind) {
    case Kind::events:
        return label(row);
    case Kind::examples:
    case Kind::messages:
        return memberText(row, "name");
    case Kind::authParameters:
        return memberText(row, "key") + " = " + memberText(row, "value");
    case Kind::listenedEvents: {
        std::string out = memberText(row, "name");
        if (isTrue(row.member("disabled")))
            out += off;
        return out;
    }
    case Kind::topics: {
        const JSONValue* qos = row.member("qos");
        // A filter "a/b" without a level reads "a/b · QoS 0".
        std::string out = memberText(row, "filter") + " \u00b7 QoS " + (qos ? qos->text() : std::string("0"));
        if (isTrue(row.member("disabled")))
            out += off;
        return out;
    }
    case Kind::keyValue: {
        const std::string key = memberText(row, "key");
        const std::string value = memberText(row, "value");
        // Returns before either text with the value is put together, so a secret variable shows
        // its key and the word for a secret in place of its value.
        if (memberText(row, "type") == "secret")
            return joined(key, tr("Secret"));
        std::string out;
        // A header keeps its colon even when the value is empty. Other rows read "page = 2", or
        // just "page" when there is no value.
        if (noun == tr("Header"))
            out = key + ": " + value;
        else
            out = value.empty() ? key : key + " = " + value;
        // Rows may carry either spelling, so "disabled": true and "enabled": false both mark the
        // row as off. A row with neither gets no mark.
        if (isTrue(row.member("disabled")) || isFalse(row.member("enabled")))
            out += off;
        return out;
    }
    }
    return row.text();
}

// Builds a new tree on each call and keeps no copy. The caller must hold the returned pointer
// while it uses any node reached through child(), because those are plain pointers into this tree.
std::shared_ptr<const FieldNode> FieldNode::Rows::node(const JSONValue& row) const
{
    const std::string r = label(row);
    auto field = [&](std::string_view name, Display display = Display::plain()) {
        return FieldNode::value(joined(r, tr(name)), display);
    };
    switch (kind) {
    case Kind::keyValue:
        // "disabled" and "enabled" share one label and differ in the inversion, so "disabled":
        // true and "enabled": false both read as Off. The value takes the row's label without a
        // suffix, so that a changed value reads as a change of the row itself.
        return FieldNode::object(r, {
            {"key", field("Name")},
            {"value", FieldNode::value(r, Display::plain())},
            {"disabled", field("Enabled", Display::onOff(true))},
            {"enabled", field("Enabled", Display::onOff(false))},
            {"type", field("Type")},
            {"description", FieldNode::text(joined(r, tr("Description")))},
            {"src", field("File")},
            {"contentType", field("Content type")},
        });
    case Kind::events:
        // The script's lines are a text node two levels down, under "script" and "exec", and carry
        // the row's label, so a change there is shown under the script's name.
        return FieldNode::object(r, {
            {"script", FieldNode::object(r, {
                {"exec", FieldNode::text(r)},
                {"type", field("Type")},
            })},
            {"disabled", field("Enabled", Display::onOff(true))},
            {"listen", FieldNode::value(r, Display::plain())},
        });
    case Kind::examples:
        // A saved example is one plain value without children, so it can only be described as a
        // whole.
        return FieldNode::value(r, Display::plain());
    case Kind::authParameters:
        return FieldNode::object(r, {
            {"key", field("Name")},
            {"value", FieldNode::value(r, Display::plain())},
            {"type", field("Type")},
        });
    case Kind::messages:
        return messageTree(r);
    case Kind::listenedEvents:
        return FieldNode::object(r, {
            {"name", FieldNode::value(r, Display::plain())},
            {"disabled", field("Listening", Display::onOff(true))},
        });
    case Kind::topics:
        return FieldNode::object(r, {
            {"filter", FieldNode::value(r, Display::plain())},
            {"qos", FieldNode::value(r, Display::of(Display::Kind::qos))},
            {"disabled", field("Subscribed", Display::onOff(true))},
        });
    }
    return FieldNode::value(r, Display::plain());
}

// ids[i] belongs to rows[i] and has the form key#n, where n is the place of its base partner among
// the base rows of that key. Two versions numbered against the same base thus give the same id to
// rows paired with the same base row. With base a=1, a=2 and rows a=2, a=3, the first row matches
// exactly and gets "a#1", and the second takes what is left and gets "a#0". Ids within one result
// are distinct.
std::vector<std::string> FieldNode::Rows::ids(const std::vector<JSONValue>& rows, const std::vector<JSONValue>& base) const
{
    // Base rows by key, each group in base order; a row's place in its group is its number.
    std::map<std::string, std::vector<std::size_t>> baseGroups;
    for (std::size_t b = 0; b < base.size(); ++b)
        baseGroups[key(base[b])].push_back(b);
    std::map<std::string, std::vector<std::size_t>> groups;
    std::vector<std::string> keys(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        keys[r] = key(rows[r]);
        groups[keys[r]].push_back(r);
    }

    // Filled by the row's original index, since the loop goes through the groups in key order.
    // Every row is in exactly one group, so no id stays empty.
    std::vector<std::string> ids(rows.size());
    for (const auto& [rowKey, members] : groups) {
        auto found = baseGroups.find(rowKey);
        // Declared beside partners because that reference may be bound to it, and it must live as
        // long.
        const std::vector<std::size_t> empty;
        const std::vector<std::size_t>& partners = found == baseGroups.end() ? empty : found->second;
        // Marks base rows already given away, so no base row is paired with two rows.
        std::vector<bool> taken(partners.size(), false);
        std::vector<bool> named(members.size(), false);
        // Exact pass: the first untaken base row with an equal value.
        for (std::size_t i = 0; i < members.size(); ++i) {
            for (std::size_t p = 0; p < partners.size(); ++p) {
                // The whole group goes through this pass before any pairing by order; otherwise an
                // edited row could take the partner of an unchanged one. With base a=1, a=2 and
                // the single row a=2, the row gets "a#1", so a=1 is the one missing. Pairing by
                // order would give "a#0" and show an edit plus a removal.
                if (!taken[p] && base[partners[p]] == rows[members[i]]) {
                    taken[p] = true;
                    named[i] = true;
                    ids[members[i]] = rowKey + "#" + std::to_string(p);
                    // One partner per row: without this, a row would also use up later equal base
                    // rows, and its duplicates would find none left.
                    break;
                }
            }
        }
        // Pairing pass: what is left of the base, in order, to the rows still unnamed.
        std::size_t next = 0;
        std::size_t fresh = 0;
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (named[i])
                continue;
            // next only moves forward, because a taken base row is never released within a group.
            while (next < partners.size() && taken[next])
                ++next;
            if (next < partners.size()) {
                taken[next] = true;
                ids[members[i]] = rowKey + "#" + std::to_string(next);
            } else {
                // More rows than base partners means additions. Numbering starts at 0 for each
                // key, so when two versions each add one row under the same new key, both get
                // "key#new0" and can be compared with each other.
                ids[members[i]] = rowKey + "#new" + std::to_string(fresh++);
            }
        }
    }
    return ids;
}

} // namespace TrevixKit
