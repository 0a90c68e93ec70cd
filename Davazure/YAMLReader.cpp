/*
 * Reads YAML text into the value tree used for JSON. The three-argument read composes the text
 * into a node document, then Converter walks it from the root, expanding aliases, applying "<<"
 * merges and giving scalars their JSON form. A value budget and a depth limit apply to both
 * stages, since aliases can make the converted tree far larger than the document. Composition
 * errors and exceeded limits leave as YAMLReader::Failure.
 */
#include <Davazure/YAMLReader.h>

#include <Davazure/JSONReader.h>
#include <platform/Translate.h>
#include <platform/YAMLDocument.h>

#include <limits>
#include <unordered_map>

namespace Davazure {

namespace {

using KelvorPlatform::tr;
using KelvorPlatform::YAMLDocument;
using NodeID = KelvorPlatform::YAMLDocument::NodeID;
using KelvorPlatform::YAMLScalarType;

std::string depthMessage()
{
    return tr("nesting deeper than %1 levels", {std::to_string(YAMLReader::maxDepth)});
}

// Drops a plus sign and leading zeros, which JSON numbers don't allow: "+007" gives "7". Zero
// loses its sign too, so "-0" gives "0".
std::string integerText(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    while (!text.empty() && text.front() == '0')
        text.remove_prefix(1);
    if (text.empty())
        return "0";
    std::string result;
    result.reserve(text.size() + 1);
    if (negative)
        result.push_back('-');
    result.append(text);
    return result;
}

// Supplies the digits JSON wants around the point: ".5" gives "0.5", "1." gives "1.0" and "1.e3"
// gives "1.0e3". Unlike integerText it keeps the minus of a zero, as in "-0.0".
std::string floatText(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::string body;
    body.reserve(text.size() + 3);
    if (!text.empty() && text.front() == '.')
        body.push_back('0');
    body.append(text);
    if (const auto dot = body.find('.'); dot != std::string::npos) {
        if (dot + 1 == body.size() || body[dot + 1] == 'e' || body[dot + 1] == 'E')
            body.insert(dot + 1, "0");
    }
    // The integer part ends at the point, else at the exponent, else at the end of the text; only
    // zeros within it may be stripped.
    auto integerEnd = body.find('.');
    if (integerEnd == std::string::npos)
        integerEnd = body.find_first_of("eE");
    if (integerEnd == std::string::npos)
        integerEnd = body.size();
    std::size_t zeros = 0;
    while (zeros < integerEnd && body[zeros] == '0')
        ++zeros;
    std::string result;
    result.reserve(body.size() + 2);
    if (negative)
        result.push_back('-');
    // A part made of zeros alone gets one back: "00.5" is cut to ".5" and becomes "0.5".
    if (zeros == integerEnd)
        result.push_back('0');
    result.append(body, zeros, std::string::npos);
    return result;
}

// The two numbers let a later alias be charged and depth-checked without walking the subtree
// again. The sequence [1, 2] has count 3 and height 1.
struct Converted {
    OpenAPIValue value;
    std::int64_t count = 0;   // values converted for it, itself included
    int height = 0;           // levels below it
};

// Meant for one convert() call, as the count is never reset. It holds the document by reference,
// so the document must outlive it.
class Converter {
public:
    Converter(const YAMLDocument& document, std::int64_t maxValues) : m_document(document), m_maxValues(maxValues) {}

    OpenAPIValue convert() { return value(m_document.root(), 0).value; }

private:
    // A node reached through aliases is converted once and shared, yet it counts toward the
    // value budget and the depth each time it is reached.
    Converted value(NodeID id, int depth)
    {
        const auto& node = m_document.node(id);
        if (node.aliased) {
            if (auto found = m_done.find(id); found != m_done.end()) {
                spend(found->second.count);
                // The deepest level of the shared subtree would be depth + height, and it has to
                // meet the same limit as a node converted afresh.
                if (depth + found->second.height >= YAMLReader::maxDepth)
                    throw YAMLReader::Failure(std::nullopt, std::nullopt, depthMessage());
                return found->second;
            }
        }
        // Taken before spend(1), so that the difference below includes this node.
        const std::int64_t before = m_count;
        spend(1);
        // Checked before any child is visited, which bounds the recursion.
        if (depth >= YAMLReader::maxDepth)
            throw YAMLReader::Failure(std::nullopt, std::nullopt, depthMessage());
        Converted result;
        switch (node.kind) {
        case YAMLDocument::Kind::scalar:
            result.value = scalarValue(id);
            break;
        case YAMLDocument::Kind::sequence: {
            const auto items = m_document.items(id);
            OpenAPIArray elements;
            elements.reserve(items.size());
            for (const auto item : items) {
                auto element = value(item, depth + 1);
                result.height = std::max(result.height, element.height + 1);
                elements.push_back(std::move(element.value));
            }
            result.value = OpenAPIValue::array(std::move(elements));
            break;
        }
        case YAMLDocument::Kind::mapping:
            result.value = mapping(id, depth, result.height);
            break;
        }
        result.count = m_count - before;
        // Stored once count and height are final. A node reached again from inside itself would
        // not be found here yet, and would run into the depth limit.
        if (node.aliased)
            m_done.emplace(id, result);
        return result;
    }

    // Throws as soon as the total passes the budget. A shared subtree of 5 values costs 5 on each
    // visit, so nested aliases use up the budget quickly even though little is converted.
    void spend(std::int64_t count)
    {
        m_count += count;
        if (m_count > m_maxValues)
            throw YAMLReader::Failure(std::nullopt, std::nullopt,
                                      tr("more than %1 values: anchors and aliases repeat too much", {std::to_string(m_maxValues)}));
    }

    // The node's own keys are set first and merged ones afterwards, so the position of "<<" in the
    // mapping doesn't matter. The greatest height among the values goes out through height.
    OpenAPIValue mapping(NodeID id, int depth, int& height)
    {
        const auto pairs = m_document.pairs(id);
        OrderedObject object;
        object.reserve(pairs.size() / 2);
        std::vector<OpenAPIValue> sources;
        // Keys and values alternate in pairs, hence the step of 2.
        for (std::size_t i = 0; i < pairs.size(); i += 2) {
            const NodeID key = pairs[i];
            auto converted = value(pairs[i + 1], depth + 1);
            height = std::max(height, converted.height + 1);
            // Keys are taken as written, before any typing: the key 007 stays 007.
            const std::string_view keyText = m_document.text(key);
            // Only an unquoted << merges; a quoted one is an ordinary key. A merged value has
            // already been converted, so it counts toward both limits and its own merges are
            // resolved. Anything but a mapping or a list of mappings adds nothing.
            if (m_document.isPlainScalar(key) && keyText == "<<") {
                if (converted.value.isObject()) {
                    sources.push_back(std::move(converted.value));
                } else if (const auto* list = converted.value.arrayValue()) {
                    for (const auto& element : *list) {
                        if (element.isObject())
                            sources.push_back(element);
                    }
                }
                continue;
            }
            object.setValue(std::move(converted.value), keyText);
        }
        for (const auto& source : sources) {
            for (const auto& entry : *source.objectValue()) {
                // Existing keys win, and so do earlier sources over later ones: merging {x: 1, y:
                // 2} into {y: 3} gives y 3 and x 1.
                if (!object.value(entry.key))
                    object.setValue(entry.value, entry.key);
            }
        }
        return OpenAPIValue::object(std::move(object));
    }

    OpenAPIValue scalarValue(NodeID id) const
    {
        const auto& node = m_document.node(id);
        const std::string_view text = m_document.text(id);
        // An explicit core tag on a text that doesn't have its form is read as a string,
        // so every number text keeps JSON number syntax.
        const auto plainType = node.tag ? KelvorPlatform::resolvePlainScalar(text) : node.type;
        // node.type is the type asked for and plainType the one the text has by its form. Each
        // break leads to the string at the end, so an integer tag on "abc" gives the string "abc".
        switch (node.type) {
        case YAMLScalarType::null:
            return OpenAPIValue::null();
        case YAMLScalarType::boolean:
            if (plainType != YAMLScalarType::boolean)
                break;
            // The text is known to be a boolean here, so whatever isn't a spelling of true is
            // false.
            return OpenAPIValue::boolean(text == "true" || text == "True" || text == "TRUE");
        case YAMLScalarType::integer:
            if (plainType != YAMLScalarType::integer)
                break;
            return OpenAPIValue::number(integerText(text));
        case YAMLScalarType::floating:
            // A float tag on "3" is accepted, and the number stays "3".
            if (plainType == YAMLScalarType::integer)
                return OpenAPIValue::number(integerText(text));
            if (plainType != YAMLScalarType::floating)
                break;
            return OpenAPIValue::number(floatText(text));
        case YAMLScalarType::string:
            break;
        }
        return OpenAPIValue::string(std::string(text));
    }

    const YAMLDocument& m_document;
    const std::int64_t m_maxValues;
    // Only grows; value() takes the difference of two readings as the size of a subtree.
    std::int64_t m_count = 0;
    std::unordered_map<NodeID, Converted> m_done;
};

} // namespace

// For callers that don't need the node count, which is discarded.
OpenAPIValue YAMLReader::parse(std::string_view text, std::int64_t maxValues)
{
    std::int64_t valuesRead = 0;
    return read(text, maxValues, valuesRead);
}

// valuesRead is set once composing succeeds and stays untouched if it fails. It holds the
// document's node count, not the number of values after aliases are expanded.
OpenAPIValue YAMLReader::read(std::string_view text, std::int64_t maxValues, std::int64_t& valuesRead)
{
    KelvorPlatform::YAMLComposeOptions options;
    options.maxDepth = maxDepth;
    options.maxBytes = std::numeric_limits<std::size_t>::max();
    // A negative maxValues becomes 0; cast directly, it would turn into a huge limit.
    options.maxNodes = static_cast<std::size_t>(std::max<std::int64_t>(0, maxValues));
    YAMLDocument document;
    try {
        document = YAMLDocument::compose(text, options);
    } catch (const KelvorPlatform::YAMLError& error) {
        using Kind = KelvorPlatform::YAMLError::Kind;
        switch (error.kind()) {
        case Kind::syntax:
        case Kind::duplicateKey:
            // Syntax errors and duplicate keys are the failures that carry a line and column.
            throw Failure(error.line(), error.column(), error.message());
        case Kind::tooDeep:
            throw Failure(std::nullopt, std::nullopt, depthMessage());
        case Kind::tooLarge:
            throw Failure(std::nullopt, std::nullopt, tooManyValuesMessage(maxValues), true);
        case Kind::other:
            throw Failure(std::nullopt, std::nullopt, error.message());
        }
        throw Failure(std::nullopt, std::nullopt, error.message());
    }
    valuesRead = static_cast<std::int64_t>(document.nodeCount());
    // A text without a root node reads as null, not as an error.
    if (!document.hasRoot())
        return OpenAPIValue::null();
    return Converter(document, maxValues).convert();
}

OpenAPIValue YAMLReader::read(std::string_view text, std::int64_t maxValues)
{
    // Parsed on the caller's thread: composing is iterative and conversion stops at maxDepth
    // levels, so no input comes near a stack limit. A thread of its own per file cost a fresh
    // malloc arena each time, which doubled the time of a large read.
    return parse(text, maxValues);
}

} // namespace Davazure
