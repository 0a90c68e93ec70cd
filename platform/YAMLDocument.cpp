/*
 * Turns YAML text into a document held in flat arrays: nodes, child ids, tags and one string with
 * the text of the scalars. YAMLDocument::compose() checks the size limit and runs a YAMLComposer,
 * which takes libyaml's events one by one and keeps a stack of the collections still open. A
 * scalar is attached to the collection on top as it is read, and a collection to its parent when
 * it closes; with nothing open, the node becomes the root. Nodes refer to text and children by
 * offset and count, so growing arrays break no link. Failures leave as YAMLError.
 */
#include <platform/YAMLDocument.h>

#include <platform/NumberText.h>
#include <platform/Translate.h>

#include <yaml.h>

#include <unordered_map>
#include <unordered_set>

namespace KelvorPlatform {

namespace {

// libyaml hands over tags in their long form: !!int arrives as this prefix followed by "int".
constexpr std::string_view corePrefix = "tag:yaml.org,2002:";

// libyaml's words for what it could not read, handed to tr() when one stops a read, so the
// catalogue holds them.
[[maybe_unused]] const char* const libyamlProblems[] = {
    KT_TR_NOOP("block sequence entries are not allowed in this context"),
    KT_TR_NOOP("control characters are not allowed"),
    KT_TR_NOOP("could not find expected ':'"),
    KT_TR_NOOP("could not find expected directive name"),
    KT_TR_NOOP("did not find URI escaped octet"),
    KT_TR_NOOP("did not find expected '!'"),
    KT_TR_NOOP("did not find expected ',' or ']'"),
    KT_TR_NOOP("did not find expected ',' or '}'"),
    KT_TR_NOOP("did not find expected '-' indicator"),
    KT_TR_NOOP("did not find expected <document start>"),
    KT_TR_NOOP("did not find expected <stream-start>"),
    KT_TR_NOOP("did not find expected alphabetic or numeric character"),
    KT_TR_NOOP("did not find expected comment or line break"),
    KT_TR_NOOP("did not find expected digit or '.' character"),
    KT_TR_NOOP("did not find expected hexdecimal number"),
    KT_TR_NOOP("did not find expected key"),
    KT_TR_NOOP("did not find expected node content"),
    KT_TR_NOOP("did not find expected tag URI"),
    KT_TR_NOOP("did not find expected version number"),
    KT_TR_NOOP("did not find expected whitespace"),
    KT_TR_NOOP("did not find expected whitespace or line break"),
    KT_TR_NOOP("did not find the expected '>'"),
    KT_TR_NOOP("found a tab character that violates indentation"),
    KT_TR_NOOP("found a tab character where an indentation space is expected"),
    KT_TR_NOOP("found an incorrect leading UTF-8 octet"),
    KT_TR_NOOP("found an incorrect trailing UTF-8 octet"),
    KT_TR_NOOP("found an indentation indicator equal to 0"),
    KT_TR_NOOP("found character that cannot start any token"),
    KT_TR_NOOP("found duplicate %TAG directive"),
    KT_TR_NOOP("found duplicate %YAML directive"),
    KT_TR_NOOP("found extremely long version number"),
    KT_TR_NOOP("found incompatible YAML document"),
    KT_TR_NOOP("found invalid Unicode character escape code"),
    KT_TR_NOOP("found undefined alias"),
    KT_TR_NOOP("found undefined tag handle"),
    KT_TR_NOOP("found unexpected ':'"),
    KT_TR_NOOP("found unexpected document indicator"),
    KT_TR_NOOP("found unexpected end of stream"),
    KT_TR_NOOP("found unknown escape character"),
    KT_TR_NOOP("incomplete UTF-16 character"),
    KT_TR_NOOP("incomplete UTF-16 surrogate pair"),
    KT_TR_NOOP("incomplete UTF-8 octet sequence"),
    KT_TR_NOOP("input error"),
    KT_TR_NOOP("input is too long"),
    KT_TR_NOOP("invalid Unicode character"),
    KT_TR_NOOP("invalid leading UTF-8 octet"),
    KT_TR_NOOP("invalid length of a UTF-8 sequence"),
    KT_TR_NOOP("invalid trailing UTF-8 octet"),
    KT_TR_NOOP("mapping keys are not allowed in this context"),
    KT_TR_NOOP("mapping values are not allowed in this context"),
    KT_TR_NOOP("unexpected low surrogate area"),
    KT_TR_NOOP("unknown problem"),
};

// [-+]?[0-9]+
bool isInteger(std::string_view text)
{
    // A lone sign or empty text fails the first test, and anything left after the digits fails the
    // second: "-12" passes, "-" and "12a" don't.
    const std::size_t start = NumberText::skipSign(text, 0, true);
    return start < text.size() && NumberText::skipDigits(text, start) == text.size();
}

// [-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?
bool isFloat(std::string_view text)
{
    // Whole numbers match here too, so resolvePlainScalar() has to ask isInteger() first. A point
    // needs a digit on at least one side: ".5" and "5." pass, "." doesn't. ".inf" stops at the
    // same test and so stays a string.
    const std::size_t start = NumberText::skipSign(text, 0, true);
    std::size_t i = 0;
    if (start < text.size() && text[start] == '.') {
        i = NumberText::skipDigits(text, start + 1);
        if (i == start + 1)
            return false;
    } else {
        i = NumberText::skipDigits(text, start);
        if (i == start)
            return false;
        if (i < text.size() && text[i] == '.')
            i = NumberText::skipDigits(text, i + 1);
    }
    return NumberText::skipExponent(text, i) == text.size();
}

// The tag alone decides; the scalar's text isn't looked at. None means a tag outside the five
// names below, which scalar() then treats as a string.
std::optional<YAMLScalarType> coreType(std::string_view tag)
{
    // substr() shortens its count at the end of the text, so a tag shorter than the prefix just
    // compares unequal.
    if (tag.substr(0, corePrefix.size()) != corePrefix)
        return std::nullopt;
    const auto name = tag.substr(corePrefix.size());
    if (name == "null")
        return YAMLScalarType::null;
    if (name == "bool")
        return YAMLScalarType::boolean;
    if (name == "int")
        return YAMLScalarType::integer;
    if (name == "float")
        return YAMLScalarType::floating;
    if (name == "str")
        return YAMLScalarType::string;
    return std::nullopt;
}

// The one line of the text with that number (from 1), cut to a readable length.
std::string sourceLine(std::string_view text, std::int64_t line)
{
    constexpr std::size_t longest = 160;
    std::size_t start = 0;
    // A line number beyond the last line gives empty text.
    for (std::int64_t current = 1; current < line; ++current) {
        const auto next = text.find('\n', start);
        if (next == std::string_view::npos)
            return {};
        start = next + 1;
    }
    auto end = text.find('\n', start);
    if (end == std::string_view::npos)
        end = text.size();
    auto result = text.substr(start, end - start);
    if (!result.empty() && result.back() == '\r')
        result.remove_suffix(1);
    if (result.size() <= longest)
        return std::string(result);
    // The byte at the cut is the first one dropped, so it has to start a character. With a
    // three-byte character at bytes 159 to 161, byte 160 is a continuation byte; the cut moves
    // back to 159 and the whole character goes.
    std::size_t cut = longest;
    while (cut > 0 && (static_cast<unsigned char>(result[cut]) & 0xC0) == 0x80)
        --cut;   // not inside a character
    return std::string(result.substr(0, cut)) + "…";
}

// Quotes a key for the duplicate key message. The limit counts bytes, not characters, and a longer
// key is cut at the start of a character, with the ellipsis inside the quotes.
std::string quotedKeyText(const std::string& text)
{
    constexpr std::size_t longest = 80;
    if (text.size() <= longest)
        return "'" + text + "'";
    std::size_t cut = longest;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return "'" + text.substr(0, cut) + "…'";
}

// Owns what libyaml allocates for one event and is reused for the whole read. The order is slot(),
// a successful parse, then filled(); the event's strings last only until the next slot(), so what
// must be kept is copied before that.
class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event()
    {
        if (m_filled)
            yaml_event_delete(&m_event);
    }
    // The flag is cleared before the storage is handed out: if the parse then fails, the
    // destructor has nothing to delete.
    yaml_event_t* slot()
    {
        if (m_filled)
            yaml_event_delete(&m_event);
        m_filled = false;
        return &m_event;
    }
    void filled() { m_filled = true; }
    const yaml_event_t& operator*() const { return m_event; }
    const yaml_event_t* operator->() const { return &m_event; }

private:
    yaml_event_t m_event{};
    bool m_filled = false;
};

// Owns the libyaml parser. The text is not copied, so it must outlive this object.
class Parser {
public:
    explicit Parser(std::string_view text)
    {
        // When this throws, the destructor doesn't run, so yaml_parser_delete() is never called on
        // a parser that failed to initialize.
        if (!yaml_parser_initialize(&m_parser))
            throw YAMLError(YAMLError::Kind::other, tr("out of memory"));
        yaml_parser_set_input_string(&m_parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
        // With the encoding set, libyaml doesn't guess it from the first bytes of the text.
        yaml_parser_set_encoding(&m_parser, YAML_UTF8_ENCODING);
    }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
    ~Parser() { yaml_parser_delete(&m_parser); }

    yaml_parser_t* get() { return &m_parser; }

private:
    yaml_parser_t m_parser{};
};

} // namespace

// Builds one document from one text; run() moves the result out, so it is called once. The text
// and the options are only referred to and must outlive the composer. The key sets hold a pointer
// to m_document, which stays valid because the Parser member keeps the composer from being copied
// or moved.
class YAMLComposer {
public:
    using NodeID = YAMLDocument::NodeID;
    using Node = YAMLDocument::Node;

    YAMLComposer(std::string_view text, const YAMLComposeOptions& options) : m_text(text), m_options(options), m_parser(text)
    {
        // Room up front: growing these by doubling copies them and touches fresh pages each time.
        // A node takes a dozen bytes of text or more; the guess is capped so a large text of
        // comments doesn't claim memory it will never use.
        const std::size_t nodes = std::min<std::size_t>(text.size() / 10 + 16, std::size_t(1) << 22);
        m_document.m_texts.reserve(text.size());
        // A text of 1000 bytes reserves room for 116 nodes; the cap of 4194304 is reached at about
        // 42 MB. These are only first guesses, and the arrays still grow when they fall short.
        m_document.m_nodes.reserve(nodes);
        m_document.m_children.reserve(nodes);
    }

    // Text that holds no document, such as an empty one, goes from stream start to stream end
    // without attaching anything, so no root is set here.
    YAMLDocument run()
    {
        Event event;
        while (true) {
            if (!yaml_parser_parse(m_parser.get(), event.slot()))
                throwParserError();
            event.filled();
            switch (event->type) {
            case YAML_NO_EVENT:
            case YAML_STREAM_START_EVENT:
            case YAML_DOCUMENT_END_EVENT:
                break;
            case YAML_STREAM_END_EVENT:
                return std::move(m_document);
            case YAML_DOCUMENT_START_EVENT:
                // The first document start finds 0 and passes; a second one finds 1 and is refused
                // at its own position.
                if (m_documents++ > 0)
                    fail(YAMLError::Kind::syntax, tr("but found another document"), event->start_mark);
                break;
            case YAML_ALIAS_EVENT: {
                checkDepth(event->start_mark);
                const auto found = m_anchors.find(reinterpret_cast<const char*>(event->data.alias.anchor));
                if (found == m_anchors.end())
                    fail(YAMLError::Kind::syntax, tr("found undefined alias"), event->start_mark);
                // A resolved alias attaches the id of the anchored node itself, with no copy. The
                // node can then be reached by several paths, and it counts once against maxNodes
                // however often it is used; walking all paths can take far more steps than there
                // are nodes.
                if (m_options.resolveAliases) {
                    m_document.m_nodes[found->second].aliased = true;
                    attach(found->second);
                } else {
                    // An alias left unresolved becomes a null scalar of its own, at the alias's
                    // position and marked as aliased. Its anchor must still exist, as the check
                    // above comes first.
                    const NodeID standIn = makeNode(YAMLDocument::Kind::scalar, event->start_mark, nullptr);
                    Node& node = m_document.m_nodes[standIn];
                    node.type = YAMLScalarType::null;
                    node.aliased = true;
                    // text() takes a substring from this offset, so it is set to the end of the
                    // texts, which is a valid start for an empty piece.
                    node.first = static_cast<std::uint32_t>(m_document.m_texts.size());
                    attach(standIn);
                }
                break;
            }
            case YAML_SCALAR_EVENT:
                checkDepth(event->start_mark);
                scalar(*event);
                break;
            case YAML_SEQUENCE_START_EVENT:
            case YAML_MAPPING_START_EVENT:
                checkDepth(event->start_mark);
                open(*event);
                break;
            case YAML_SEQUENCE_END_EVENT:
            case YAML_MAPPING_END_EVENT:
                close();
                break;
            }
        }
    }

private:
    // A collection whose end event hasn't come yet. For a mapping, children alternates key and
    // value. An empty anchor means that it has none.
    struct Frame {
        NodeID node;
        std::string anchor;
        std::vector<NodeID>* children;   // from m_childLists, one per depth, reused
        bool keysIndexed = false;
    };

    // Scalar keys of one large mapping, compared by text and resolved tag.
    struct KeyHash {
        // Only the text is hashed. Keys with equal text and different tags share a hash, and
        // KeyEqual tells them apart.
        const YAMLDocument* document;
        std::size_t operator()(NodeID id) const { return std::hash<std::string_view>{}(document->text(id)); }
    };
    struct KeyEqual {
        const YAMLDocument* document;
        bool operator()(NodeID a, NodeID b) const
        {
            // The plain key 1 and the quoted key "1" have the same text but resolve to int and
            // str, so they may stand in one mapping. 1 and 01 differ as text and are not equal
            // either.
            return document->text(a) == document->text(b) && document->resolvedTag(a) == document->resolvedTag(b);
        }
    };
    using KeySet = std::unordered_set<NodeID, KeyHash, KeyEqual>;

    // libyaml counts lines and columns from 0, YAMLError from 1.
    [[noreturn]] void fail(YAMLError::Kind kind, std::string message, const yaml_mark_t& mark)
    {
        throw YAMLError(kind, std::move(message), static_cast<std::int64_t>(mark.line) + 1,
                        static_cast<std::int64_t>(mark.column) + 1);
    }

    [[noreturn]] void throwParserError()
    {
        const yaml_parser_t& parser = *m_parser.get();
        // In the language shown: the sentence that names the fault is read by a person.
        const std::string problem = tr(parser.problem ? parser.problem : "unknown problem");
        switch (parser.error) {
        case YAML_SCANNER_ERROR:
        case YAML_PARSER_ERROR:
            fail(YAMLError::Kind::syntax, problem, parser.problem_mark);
        case YAML_READER_ERROR: {
            // Reader faults (bad bytes) carry a byte offset; turn it into a position.
            std::int64_t line = 1, column = 1;
            // The offset is held to the text's length, so the scan below can't run past its end.
            const auto end = std::min<std::size_t>(parser.problem_offset, m_text.size());
            for (std::size_t i = 0; i < end; ++i) {
                const auto c = static_cast<unsigned char>(m_text[i]);
                if (c == '\n') {
                    ++line;
                    column = 1;
                } else if ((c & 0xC0) != 0x80) {
                    // Columns count characters: continuation bytes of UTF-8 are passed over. For a
                    // fault at byte 4 after "é: ", where é takes two bytes and two more characters
                    // than shown precede nothing else, the count adds one for é, not two.
                    ++column;
                }
            }
            throw YAMLError(YAMLError::Kind::syntax, problem, line, column);
        }
        // What is left, such as a failed allocation, has no place in the text, so the error
        // carries no position.
        default:
            throw YAMLError(YAMLError::Kind::other, problem);
        }
    }

    // Called before a node is added, with the stack holding the collections around it. With
    // maxDepth 2, "[[]]" passes, but in "[[a]]" the scalar finds two open collections and is
    // refused.
    void checkDepth(const yaml_mark_t& mark)
    {
        if (m_stack.size() >= m_options.maxDepth)
            fail(YAMLError::Kind::tooDeep, tr("nesting deeper than %1 levels", {std::to_string(m_options.maxDepth)}), mark);
    }

    // Appends a node and gives its index. The append can move the array, so callers take a
    // reference to a node only after this returns.
    NodeID makeNode(YAMLDocument::Kind kind, const yaml_mark_t& mark, const yaml_char_t* tag)
    {
        // Ids are 32 bits wide; this keeps the highest one at 0xFFFFFFFE, whatever maxNodes
        // allows.
        if (m_document.m_nodes.size() >= 0xFFFFFFFFu)
            throw YAMLError(YAMLError::Kind::tooLarge, tr("too many nodes"));
        if (m_document.m_nodes.size() >= m_options.maxNodes)
            throw YAMLError(YAMLError::Kind::tooLarge,
                            tr("more than %1 values", {std::to_string(m_options.maxNodes)}));
        Node node;
        node.kind = kind;
        node.line = static_cast<std::uint32_t>(mark.line + 1);
        node.column = static_cast<std::uint32_t>(mark.column + 1);
        if (tag) {
            // Index 0 means that a node has no tag, so m_tags must already hold an entry before
            // the first real tag is added.
            node.tag = static_cast<std::uint32_t>(m_document.m_tags.size());
            m_document.m_tags.emplace_back(reinterpret_cast<const char*>(tag));
        }
        m_document.m_nodes.push_back(node);
        return static_cast<NodeID>(m_document.m_nodes.size() - 1);
    }

    void scalar(const yaml_event_t& event)
    {
        const auto& data = event.data.scalar;
        const NodeID id = makeNode(YAMLDocument::Kind::scalar, event.start_mark, data.tag);
        auto& texts = m_document.m_texts;
        // Checked before the casts below, so that both the offset and the length fit in 32 bits.
        if (texts.size() + data.length > 0xFFFFFFFFu)
            throw YAMLError(YAMLError::Kind::tooLarge, tr("the text is too large"));
        Node& node = m_document.m_nodes[id];
        node.first = static_cast<std::uint32_t>(texts.size());
        node.count = static_cast<std::uint32_t>(data.length);
        texts.append(reinterpret_cast<const char*>(data.value), data.length);
        switch (data.style) {
        case YAML_SINGLE_QUOTED_SCALAR_STYLE: node.style = YAMLDocument::Style::singleQuoted; break;
        case YAML_DOUBLE_QUOTED_SCALAR_STYLE: node.style = YAMLDocument::Style::doubleQuoted; break;
        case YAML_LITERAL_SCALAR_STYLE: node.style = YAMLDocument::Style::literal; break;
        case YAML_FOLDED_SCALAR_STYLE: node.style = YAMLDocument::Style::folded; break;
        default: node.style = YAMLDocument::Style::plain; break;
        }
        // An explicit tag wins over the style, and only plain text is resolved by its looks: 5 is
        // an integer, "5" and !!str 5 are strings, and !!int "5" is an integer.
        if (node.tag)
            // "!" is the non-specific tag: not resolved, a string.
            node.type = coreType(m_document.m_tags[node.tag]).value_or(YAMLScalarType::string);
        else if (node.style == YAMLDocument::Style::plain)
            node.type = resolvePlainScalar(m_document.text(id));
        else
            node.type = YAMLScalarType::string;
        // An anchor name used again replaces the earlier one, so an alias refers to the latest
        // node before it.
        if (data.anchor)
            m_anchors[reinterpret_cast<const char*>(data.anchor)] = id;
        // Attaching comes last because the duplicate key check reads the node's text, tag and
        // type.
        attach(id);
    }

    // Makes the collection's node at once, so its id is lower than those of the nodes inside it.
    // Where its children lie and how many they are is known only in close(), which also attaches
    // it.
    void open(const yaml_event_t& event)
    {
        const bool mapping = event.type == YAML_MAPPING_START_EVENT;
        const yaml_char_t* anchor = mapping ? event.data.mapping_start.anchor : event.data.sequence_start.anchor;
        const yaml_char_t* tag = mapping ? event.data.mapping_start.tag : event.data.sequence_start.tag;
        const bool flow = mapping ? event.data.mapping_start.style == YAML_FLOW_MAPPING_STYLE
                                  : event.data.sequence_start.style == YAML_FLOW_SEQUENCE_STYLE;
        const NodeID id = makeNode(mapping ? YAMLDocument::Kind::mapping : YAMLDocument::Kind::sequence, event.start_mark, tag);
        m_document.m_nodes[id].style = flow ? YAMLDocument::Style::flow : YAMLDocument::Style::block;
        const std::size_t depth = m_stack.size();
        // The depth grows by one at a time, so one new entry is enough. The lists are held by
        // pointer, so the frames' pointers to them survive when the outer vector grows.
        if (m_childLists.size() <= depth)
            m_childLists.push_back(std::make_unique<std::vector<NodeID>>());
        if (m_keySets.size() <= depth)
            m_keySets.push_back(nullptr);
        auto* children = m_childLists[depth].get();
        // The list may still hold the ids of an earlier collection at this depth; clearing it
        // keeps its capacity.
        children->clear();
        m_stack.push_back(Frame{id, anchor ? std::string(reinterpret_cast<const char*>(anchor)) : std::string(), children});
    }

    // Copies the children in one run, since nested collections finish before the outer one. In
    // "[a, [b, c]]" the ids are 0 for the outer list, 1 for a, 2 for the inner list, 3 for b and 4
    // for c. The inner list closes first and stores 3, 4 at offset 0; the outer one then stores 1,
    // 2 at offset 2.
    void close()
    {
        Frame frame = std::move(m_stack.back());
        m_stack.pop_back();
        auto& children = m_document.m_children;
        if (children.size() + frame.children->size() > 0xFFFFFFFFu)
            throw YAMLError(YAMLError::Kind::tooLarge, tr("too many nodes"));
        Node& node = m_document.m_nodes[frame.node];
        node.first = static_cast<std::uint32_t>(children.size());
        const auto count = frame.children->size();
        // A mapping counts pairs, not ids: "{a: 1, b: 2}" has four children and a count of 2.
        node.count = static_cast<std::uint32_t>(node.kind == YAMLDocument::Kind::mapping ? count / 2 : count);
        children.insert(children.end(), frame.children->begin(), frame.children->end());
        // After the pop, the stack's size is the depth of the frame that closed, and so the index
        // of its key set.
        if (frame.keysIndexed)
            m_keySets[m_stack.size()]->clear();
        // The anchor is registered only now, so an alias inside its own node is undefined and
        // the tree can't contain itself.
        if (!frame.anchor.empty())
            m_anchors[frame.anchor] = frame.node;
        // The frame is already off the stack, so this reaches the parent, or makes the node the
        // root.
        attach(frame.node);
    }

    void attach(NodeID id)
    {
        if (m_stack.empty()) {
            m_document.m_root = id;
            m_document.m_hasRoot = true;
            return;
        }
        Frame& parent = m_stack.back();
        auto& children = *parent.children;
        // An even number of children means that the next one is a key: 0 before the first key, 1
        // before its value, 2 before the second key. Keys that are collections are not compared.
        const bool key = m_document.m_nodes[parent.node].kind == YAMLDocument::Kind::mapping && children.size() % 2 == 0;
        if (key && m_options.rejectDuplicateKeys && m_document.m_nodes[id].kind == YAMLDocument::Kind::scalar)
            checkKey(parent, id);
        children.push_back(id);
    }

    // Two scalar keys are equal when their texts and resolved tags are.
    void checkKey(Frame& frame, NodeID key)
    {
        // Small mappings are scanned, which needs no set. The first eight keys are compared one by
        // one; the ninth finds eight pairs and switches to the set.
        constexpr std::size_t scanned = 8;
        const auto& children = *frame.children;
        const std::size_t pairs = children.size() / 2;
        const auto& nodes = m_document.m_nodes;
        bool repeated = false;
        if (pairs < scanned) {
            const KeyEqual equal{&m_document};
            for (std::size_t i = 0; i < children.size(); i += 2) {
                if (nodes[children[i]].kind == YAMLDocument::Kind::scalar && equal(children[i], key)) {
                    repeated = true;
                    break;
                }
            }
        } else {
            // The frame must be the top of the stack, as its depth picks the set. A set is made
            // when first needed and then reused by later mappings at that depth.
            auto& set = m_keySets[m_stack.size() - 1];
            if (!set)
                set = std::make_unique<KeySet>(64, KeyHash{&m_document}, KeyEqual{&m_document});
            // The first time, the keys before this one are put in. They have already passed this
            // check, so none of them repeats another.
            if (!frame.keysIndexed) {
                set->clear();
                for (std::size_t i = 0; i < children.size(); i += 2) {
                    if (nodes[children[i]].kind == YAMLDocument::Kind::scalar)
                        set->insert(children[i]);
                }
                frame.keysIndexed = true;
            }
            // One insert both looks the key up and records it for those that follow.
            repeated = !set->insert(key).second;
        }
        if (!repeated)
            return;
        // The position is that of the repeated key, not of its first use.
        const std::int64_t line = nodes[key].line;
        const std::int64_t column = nodes[key].column;
        std::string message = tr("Parser: expected all keys to be unique but found the following duplicated key(s): ");
        message += quotedKeyText(std::string(m_document.text(key))) + ".\nContext:\n" + sourceLine(m_text, line) + " in line "
                 + std::to_string(line) + ", column " + std::to_string(column) + "\n";
        throw YAMLError(YAMLError::Kind::duplicateKey, std::move(message), line, column);
    }

    std::string_view m_text;
    const YAMLComposeOptions& m_options;
    Parser m_parser;
    YAMLDocument m_document;
    std::vector<Frame> m_stack;
    std::vector<std::unique_ptr<std::vector<NodeID>>> m_childLists;
    // One entry per depth, null until a mapping there gets its ninth key while duplicates are
    // rejected.
    std::vector<std::unique_ptr<KeySet>> m_keySets;
    std::unordered_map<std::string, NodeID> m_anchors;
    int m_documents = 0;
};

// Words match only in the spellings listed, so "yes" is a string, as is "0x1F". Empty text is
// null, which is what a key with nothing after its colon gets.
YAMLScalarType resolvePlainScalar(std::string_view text)
{
    if (text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL")
        return YAMLScalarType::null;
    if (text == "true" || text == "True" || text == "TRUE" || text == "false" || text == "False" || text == "FALSE")
        return YAMLScalarType::boolean;
    if (isInteger(text))
        return YAMLScalarType::integer;
    if (isFloat(text))
        return YAMLScalarType::floating;
    return YAMLScalarType::string;
}

std::string_view yamlCoreTag(YAMLScalarType type)
{
    switch (type) {
    case YAMLScalarType::null: return "tag:yaml.org,2002:null";
    case YAMLScalarType::boolean: return "tag:yaml.org,2002:bool";
    case YAMLScalarType::integer: return "tag:yaml.org,2002:int";
    case YAMLScalarType::floating: return "tag:yaml.org,2002:float";
    case YAMLScalarType::string: return "tag:yaml.org,2002:str";
    }
    // Reached only with a value outside the enumeration.
    return "tag:yaml.org,2002:str";
}

// The view points into the document's own text and is good only while the document stays in place
// and unchanged. A collection gives empty text, as an empty scalar does, so the kind is needed to
// tell them apart.
std::string_view YAMLDocument::text(NodeID id) const
{
    const Node& node = m_nodes[id];
    if (node.kind != Kind::scalar)
        return {};
    return std::string_view(m_texts).substr(node.first, node.count);
}

// A node without a tag gives the entry at index 0.
std::string_view YAMLDocument::explicitTag(NodeID id) const
{
    return m_tags[m_nodes[id].tag];
}

// An explicit tag comes back as stored, even one that coreType() doesn't know; otherwise the kind
// decides, and for a scalar the resolved type.
std::string_view YAMLDocument::resolvedTag(NodeID id) const
{
    const Node& node = m_nodes[id];
    if (node.tag)
        return m_tags[node.tag];
    if (node.kind == Kind::sequence)
        return "tag:yaml.org,2002:seq";
    if (node.kind == Kind::mapping)
        return "tag:yaml.org,2002:map";
    return yamlCoreTag(node.type);
}

std::span<const YAMLDocument::NodeID> YAMLDocument::items(NodeID id) const
{
    const Node& node = m_nodes[id];
    if (node.kind != Kind::sequence)
        return {};
    return std::span<const NodeID>(m_children).subspan(node.first, node.count);
}

// Keys and values alternate, so the span is twice the count: k0, v0, k1, v1 for two pairs. A node
// of another kind gives an empty span.
std::span<const YAMLDocument::NodeID> YAMLDocument::pairs(NodeID id) const
{
    const Node& node = m_nodes[id];
    if (node.kind != Kind::mapping)
        return {};
    return std::span<const NodeID>(m_children).subspan(node.first, std::size_t(node.count) * 2);
}

// The position is shown only when both line and column are known.
std::string YAMLError::description() const
{
    if (m_line && m_column)
        return tr("line %1, column %2: %3", {std::to_string(*m_line), std::to_string(*m_column), m_message});
    return m_message;
}

// Text of exactly maxBytes is accepted. The text and options are needed only during the call, as
// the document keeps its own copies of scalars and tags.
YAMLDocument YAMLDocument::compose(std::string_view text, const YAMLComposeOptions& options)
{
    if (text.size() > options.maxBytes)
        throw YAMLError(YAMLError::Kind::tooLarge,
                        tr("the text is larger than the limit of %1 bytes", {std::to_string(options.maxBytes)}));
    return YAMLComposer(text, options).run();
}

} // namespace KelvorPlatform
