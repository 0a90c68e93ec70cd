#include <platform/YAMLDocument.h>

#include <platform/Translate.h>

#include <yaml.h>

#include <unordered_map>
#include <unordered_set>

namespace KelvorPlatform {

namespace {

constexpr std::string_view corePrefix = "tag:yaml.org,2002:";

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// [-+]?[0-9]+
bool isInteger(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return false;
    }
    return true;
}

// [-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?
bool isFloat(std::string_view text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '-' || text[i] == '+'))
        ++i;
    if (i < n && text[i] == '.') {
        ++i;
        const std::size_t digits = i;
        while (i < n && isDigit(text[i]))
            ++i;
        if (i == digits)
            return false;
    } else {
        const std::size_t digits = i;
        while (i < n && isDigit(text[i]))
            ++i;
        if (i == digits)
            return false;
        if (i < n && text[i] == '.') {
            ++i;
            while (i < n && isDigit(text[i]))
                ++i;
        }
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '-' || text[i] == '+'))
            ++i;
        const std::size_t digits = i;
        while (i < n && isDigit(text[i]))
            ++i;
        if (i == digits)
            return false;
    }
    return i == n;
}

std::optional<YAMLScalarType> coreType(std::string_view tag)
{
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
    std::size_t cut = longest;
    while (cut > 0 && (static_cast<unsigned char>(result[cut]) & 0xC0) == 0x80)
        --cut;   // not inside a character
    return std::string(result.substr(0, cut)) + "…";
}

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

class Parser {
public:
    explicit Parser(std::string_view text)
    {
        if (!yaml_parser_initialize(&m_parser))
            throw YAMLError(YAMLError::Kind::other, tr("out of memory"));
        yaml_parser_set_input_string(&m_parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
        yaml_parser_set_encoding(&m_parser, YAML_UTF8_ENCODING);
    }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
    ~Parser() { yaml_parser_delete(&m_parser); }

    yaml_parser_t* get() { return &m_parser; }

private:
    yaml_parser_t m_parser{};
};

struct Frame {
    std::shared_ptr<YAMLNode> node;
    std::string anchor;
    YAMLNodePtr pendingKey;                            // mappings: the key waiting for its value
    std::unordered_set<std::string> scalarKeys;        // mappings past a few pairs: tag + "\n" + text
    bool keysIndexed = false;
};

class Composer {
public:
    Composer(std::string_view text, const YAMLComposeOptions& options) : m_text(text), m_options(options), m_parser(text) {}

    YAMLNodePtr run()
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
                return m_root;
            case YAML_DOCUMENT_START_EVENT:
                if (m_documents++ > 0)
                    fail(YAMLError::Kind::syntax, "but found another document", event->start_mark);
                break;
            case YAML_ALIAS_EVENT: {
                checkDepth(event->start_mark);
                const auto* name = reinterpret_cast<const char*>(event->data.alias.anchor);
                const auto found = m_anchors.find(name);
                if (found == m_anchors.end())
                    fail(YAMLError::Kind::syntax, "found undefined alias", event->start_mark);
                attach(found->second);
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
    [[noreturn]] void fail(YAMLError::Kind kind, std::string message, const yaml_mark_t& mark)
    {
        throw YAMLError(kind, std::move(message), static_cast<std::int64_t>(mark.line) + 1,
                        static_cast<std::int64_t>(mark.column) + 1);
    }

    [[noreturn]] void throwParserError()
    {
        const yaml_parser_t& parser = *m_parser.get();
        const std::string problem = parser.problem ? parser.problem : "unknown problem";
        switch (parser.error) {
        case YAML_SCANNER_ERROR:
        case YAML_PARSER_ERROR:
            fail(YAMLError::Kind::syntax, problem, parser.problem_mark);
        case YAML_READER_ERROR: {
            // Reader faults (bad bytes) carry a byte offset; turn it into a position.
            std::int64_t line = 1, column = 1;
            const auto end = std::min<std::size_t>(parser.problem_offset, m_text.size());
            for (std::size_t i = 0; i < end; ++i) {
                const auto c = static_cast<unsigned char>(m_text[i]);
                if (c == '\n') {
                    ++line;
                    column = 1;
                } else if ((c & 0xC0) != 0x80) {
                    ++column;
                }
            }
            throw YAMLError(YAMLError::Kind::syntax, problem, line, column);
        }
        default:
            throw YAMLError(YAMLError::Kind::other, problem);
        }
    }

    void checkDepth(const yaml_mark_t& mark)
    {
        if (m_stack.size() >= m_options.maxDepth)
            fail(YAMLError::Kind::tooDeep, tr("nesting deeper than ") + std::to_string(m_options.maxDepth) + tr(" levels"), mark);
    }

    static std::shared_ptr<YAMLNode> makeNode(YAMLNode::Kind kind, const yaml_mark_t& mark)
    {
        auto node = std::make_shared<YAMLNode>();
        node->kind = kind;
        node->line = static_cast<std::uint32_t>(mark.line + 1);
        node->column = static_cast<std::uint32_t>(mark.column + 1);
        return node;
    }

    void scalar(const yaml_event_t& event)
    {
        const auto& data = event.data.scalar;
        auto node = makeNode(YAMLNode::Kind::scalar, event.start_mark);
        node->text.assign(reinterpret_cast<const char*>(data.value), data.length);
        switch (data.style) {
        case YAML_SINGLE_QUOTED_SCALAR_STYLE: node->style = YAMLNode::Style::singleQuoted; break;
        case YAML_DOUBLE_QUOTED_SCALAR_STYLE: node->style = YAMLNode::Style::doubleQuoted; break;
        case YAML_LITERAL_SCALAR_STYLE: node->style = YAMLNode::Style::literal; break;
        case YAML_FOLDED_SCALAR_STYLE: node->style = YAMLNode::Style::folded; break;
        default: node->style = YAMLNode::Style::plain; break;
        }
        if (data.tag) {
            node->tag = reinterpret_cast<const char*>(data.tag);
            // "!" is the non-specific tag: not resolved, a string.
            node->type = coreType(node->tag).value_or(YAMLScalarType::string);
        } else if (node->style == YAMLNode::Style::plain) {
            node->type = resolvePlainScalar(node->text);
        } else {
            node->type = YAMLScalarType::string;
        }
        finish(std::move(node), data.anchor);
    }

    void open(const yaml_event_t& event)
    {
        const bool mapping = event.type == YAML_MAPPING_START_EVENT;
        auto node = makeNode(mapping ? YAMLNode::Kind::mapping : YAMLNode::Kind::sequence, event.start_mark);
        const yaml_char_t* anchor = mapping ? event.data.mapping_start.anchor : event.data.sequence_start.anchor;
        const yaml_char_t* tag = mapping ? event.data.mapping_start.tag : event.data.sequence_start.tag;
        const bool flow = mapping ? event.data.mapping_start.style == YAML_FLOW_MAPPING_STYLE
                                  : event.data.sequence_start.style == YAML_FLOW_SEQUENCE_STYLE;
        node->style = flow ? YAMLNode::Style::flow : YAMLNode::Style::block;
        if (tag)
            node->tag = reinterpret_cast<const char*>(tag);
        Frame frame;
        frame.node = std::move(node);
        if (anchor)
            frame.anchor = reinterpret_cast<const char*>(anchor);
        m_stack.push_back(std::move(frame));
    }

    void close()
    {
        Frame frame = std::move(m_stack.back());
        m_stack.pop_back();
        // The anchor is registered only now, so an alias inside its own node is undefined
        // and the tree can't contain itself.
        if (!frame.anchor.empty())
            m_anchors[frame.anchor] = frame.node;
        attach(std::move(frame.node));
    }

    void finish(std::shared_ptr<YAMLNode> node, const yaml_char_t* anchor)
    {
        if (anchor)
            m_anchors[reinterpret_cast<const char*>(anchor)] = node;
        attach(std::move(node));
    }

    void attach(YAMLNodePtr node)
    {
        if (m_stack.empty()) {
            m_root = std::move(node);
            return;
        }
        Frame& parent = m_stack.back();
        YAMLNode& container = *parent.node;
        if (container.kind == YAMLNode::Kind::sequence) {
            container.items.push_back(std::move(node));
            return;
        }
        if (!parent.pendingKey) {
            if (m_options.rejectDuplicateKeys && node->isScalar())
                checkKey(parent, *node);
            parent.pendingKey = std::move(node);
            return;
        }
        container.pairs.emplace_back(std::move(parent.pendingKey), std::move(node));
        parent.pendingKey.reset();
    }

    static std::string_view tagOf(const YAMLNode& node)
    {
        return node.tag.empty() ? yamlCoreTag(node.type) : std::string_view(node.tag);
    }

    // Two scalar keys are equal when their texts and resolved tags are.
    void checkKey(Frame& frame, const YAMLNode& key)
    {
        constexpr std::size_t scanned = 8;
        const auto& pairs = frame.node->pairs;
        bool repeated = false;
        if (pairs.size() < scanned) {
            for (const auto& [other, value] : pairs) {
                if (other->isScalar() && other->text == key.text && tagOf(*other) == tagOf(key)) {
                    repeated = true;
                    break;
                }
            }
        } else {
            if (!frame.keysIndexed) {
                for (const auto& [other, value] : pairs) {
                    if (other->isScalar())
                        frame.scalarKeys.insert(identity(*other));
                }
                frame.keysIndexed = true;
            }
            repeated = !frame.scalarKeys.insert(identity(key)).second;
        }
        if (!repeated)
            return;
        const std::int64_t line = key.line;
        const std::int64_t column = key.column;
        std::string message = tr("Parser: expected all keys to be unique but found the following duplicated key(s): ");
        message += quotedKeyText(key.text) + ".\nContext:\n" + sourceLine(m_text, line) + " in line " + std::to_string(line)
                 + ", column " + std::to_string(column) + "\n";
        throw YAMLError(YAMLError::Kind::duplicateKey, std::move(message), line, column);
    }

    static std::string identity(const YAMLNode& key)
    {
        std::string identity(tagOf(key));
        identity.push_back('\n');
        identity.append(key.text);
        return identity;
    }

    std::string_view m_text;
    const YAMLComposeOptions& m_options;
    Parser m_parser;
    std::vector<Frame> m_stack;
    std::unordered_map<std::string, YAMLNodePtr> m_anchors;
    YAMLNodePtr m_root;
    int m_documents = 0;
};

} // namespace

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
    return "tag:yaml.org,2002:str";
}

std::string YAMLNode::resolvedTag() const
{
    if (!tag.empty())
        return tag;
    return std::string(yamlCoreTag(type));
}

std::string YAMLError::description() const
{
    if (m_line && m_column)
        return "line " + std::to_string(*m_line) + ", column " + std::to_string(*m_column) + ": " + m_message;
    return m_message;
}

YAMLNodePtr composeYAML(std::string_view text, const YAMLComposeOptions& options)
{
    if (text.size() > options.maxBytes)
        throw YAMLError(YAMLError::Kind::tooLarge,
                        tr("the text is larger than the limit of ") + std::to_string(options.maxBytes) + tr(" bytes"));
    return Composer(text, options).run();
}

} // namespace KelvorPlatform
