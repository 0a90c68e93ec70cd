#include <Davazure/YAMLReader.h>

#include <platform/Translate.h>
#include <platform/YAMLDocument.h>

#include <pthread.h>

#include <limits>
#include <unordered_map>
#include <variant>

namespace Davazure {

namespace {

using KelvorPlatform::tr;
using KelvorPlatform::YAMLNode;
using KelvorPlatform::YAMLNodePtr;
using KelvorPlatform::YAMLScalarType;

std::string depthMessage()
{
    return tr("nesting deeper than ") + std::to_string(YAMLReader::maxDepth) + tr(" levels");
}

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
    if (zeros == integerEnd)
        result.push_back('0');
    result.append(body, zeros, std::string::npos);
    return result;
}

struct Converted {
    OpenAPIValue value;
    std::int64_t count = 0;   // values converted for it, itself included
    int height = 0;           // levels below it
};

class Converter {
public:
    OpenAPIValue convert(const YAMLNodePtr& root) { return value(root, 0).value; }

private:
    // A node reached through several aliases is converted once and shared, yet it counts
    // toward the value budget and the depth each time it is reached.
    Converted value(const YAMLNodePtr& node, int depth)
    {
        const bool shared = node.use_count() > 1;
        if (shared) {
            if (auto found = m_done.find(node.get()); found != m_done.end()) {
                spend(found->second.count);
                if (depth + found->second.height >= YAMLReader::maxDepth)
                    throw YAMLReader::Failure(std::nullopt, std::nullopt, depthMessage());
                return found->second;
            }
        }
        const std::int64_t before = m_count;
        spend(1);
        if (depth >= YAMLReader::maxDepth)
            throw YAMLReader::Failure(std::nullopt, std::nullopt, depthMessage());
        Converted result;
        switch (node->kind) {
        case YAMLNode::Kind::scalar:
            result.value = scalarValue(*node);
            break;
        case YAMLNode::Kind::sequence: {
            OpenAPIArray elements;
            elements.reserve(node->items.size());
            for (const auto& item : node->items) {
                auto element = value(item, depth + 1);
                result.height = std::max(result.height, element.height + 1);
                elements.push_back(std::move(element.value));
            }
            result.value = OpenAPIValue::array(std::move(elements));
            break;
        }
        case YAMLNode::Kind::mapping:
            result.value = mapping(*node, depth, result.height);
            break;
        }
        result.count = m_count - before;
        if (shared)
            m_done.emplace(node.get(), result);
        return result;
    }

    void spend(std::int64_t count)
    {
        m_count += count;
        if (m_count > YAMLReader::maxValues)
            throw YAMLReader::Failure(std::nullopt, std::nullopt,
                                      tr("more than ") + std::to_string(YAMLReader::maxValues)
                                          + tr(" values: anchors and aliases repeat too much"));
    }

    OpenAPIValue mapping(const YAMLNode& node, int depth, int& height)
    {
        OrderedObject object;
        object.reserve(node.pairs.size());
        std::vector<OpenAPIValue> sources;
        for (const auto& [key, valueNode] : node.pairs) {
            auto converted = value(valueNode, depth + 1);
            height = std::max(height, converted.height + 1);
            if (key->isPlainScalar() && key->text == "<<") {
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
            // Keys are taken as written, before any typing: the key 007 stays 007.
            object.setValue(std::move(converted.value), key->isScalar() ? std::string_view(key->text) : std::string_view());
        }
        for (const auto& source : sources) {
            for (const auto& entry : *source.objectValue()) {
                if (!object.value(entry.key))
                    object.setValue(entry.value, entry.key);
            }
        }
        return OpenAPIValue::object(std::move(object));
    }

    static OpenAPIValue scalarValue(const YAMLNode& node)
    {
        const bool explicitTag = !node.tag.empty();
        // An explicit core tag on a text that doesn't have its form is read as a string,
        // so every number text keeps JSON number syntax.
        const auto plainType = explicitTag ? KelvorPlatform::resolvePlainScalar(node.text) : node.type;
        switch (node.type) {
        case YAMLScalarType::null:
            return OpenAPIValue::null();
        case YAMLScalarType::boolean:
            if (plainType != YAMLScalarType::boolean)
                break;
            return OpenAPIValue::boolean(node.text == "true" || node.text == "True" || node.text == "TRUE");
        case YAMLScalarType::integer:
            if (plainType != YAMLScalarType::integer)
                break;
            return OpenAPIValue::number(integerText(node.text));
        case YAMLScalarType::floating:
            if (plainType == YAMLScalarType::integer)
                return OpenAPIValue::number(integerText(node.text));
            if (plainType != YAMLScalarType::floating)
                break;
            return OpenAPIValue::number(floatText(node.text));
        case YAMLScalarType::string:
            break;
        }
        return OpenAPIValue::string(node.text);
    }

    std::int64_t m_count = 0;
    std::unordered_map<const YAMLNode*, Converted> m_done;
};

struct ParseJob {
    std::string_view text;
    std::variant<OpenAPIValue, YAMLReader::Failure> result{YAMLReader::Failure(std::nullopt, std::nullopt, "not read")};
};

void* runParse(void* argument)
{
    auto* job = static_cast<ParseJob*>(argument);
    try {
        job->result = YAMLReader::parse(job->text);
    } catch (const YAMLReader::Failure& failure) {
        job->result = failure;
    } catch (const std::exception& error) {
        job->result = YAMLReader::Failure(std::nullopt, std::nullopt, error.what());
    }
    return nullptr;
}

} // namespace

OpenAPIValue YAMLReader::parse(std::string_view text)
{
    KelvorPlatform::YAMLComposeOptions options;
    options.maxDepth = maxDepth;
    options.maxBytes = std::numeric_limits<std::size_t>::max();
    YAMLNodePtr root;
    try {
        root = KelvorPlatform::composeYAML(text, options);
    } catch (const KelvorPlatform::YAMLError& error) {
        using Kind = KelvorPlatform::YAMLError::Kind;
        switch (error.kind()) {
        case Kind::syntax:
        case Kind::duplicateKey:
            throw Failure(error.line(), error.column(), error.message());
        case Kind::tooDeep:
            throw Failure(std::nullopt, std::nullopt, depthMessage());
        case Kind::tooLarge:
        case Kind::other:
            throw Failure(std::nullopt, std::nullopt, error.message());
        }
        throw Failure(std::nullopt, std::nullopt, error.message());
    }
    if (!root)
        return OpenAPIValue::null();
    return Converter().convert(root);
}

OpenAPIValue YAMLReader::read(std::string_view text)
{
    // Composing is iterative and conversion at most maxDepth deep, but the parse still gets a
    // large stack of its own so no input can reach the caller's stack limit.
    ParseJob job{text};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 64 * 1024 * 1024);
    pthread_t thread;
    const int started = pthread_create(&thread, &attributes, runParse, &job);
    pthread_attr_destroy(&attributes);
    if (started != 0)
        runParse(&job);   // no thread to be had: parse here rather than fail
    else
        pthread_join(thread, nullptr);
    if (auto* failure = std::get_if<Failure>(&job.result))
        throw *failure;
    return std::get<OpenAPIValue>(std::move(job.result));
}

} // namespace Davazure
