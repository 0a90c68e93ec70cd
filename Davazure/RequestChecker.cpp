/*
 * Compares one request with one operation and gathers what doesn't fit. check makes a checker,
 * which goes through the parameters in declared order and then the body; violations reach m_found
 * through record, which drops them once the limit is met. Values are read in the form the schema's
 * shape suggests and handed to a SchemaValidator kept per location. validated returns the findings
 * so that a reading can be tried out, while validate records them at once.
 */
#include <Davazure/RequestChecker.h>

#include <Davazure/JSONReader.h>
#include <Davazure/ValueTexts.h>
#include <platform/Text.h>

namespace Davazure {

using Location = OpenAPIViolation::Location;

const std::set<std::string>& RequestChecker::ignoredHeaderNames()
{
    static const std::set<std::string> names{"accept", "content-type", "authorization"};
    return names;
}

std::vector<OpenAPIViolation> RequestChecker::check(const OpenAPIRequest& request, const OpenAPIOperation& operation,
                                                    const OpenAPIDocument& document, std::int64_t limit)
{
    RequestChecker checker(document, request, limit);
    checker.checkOperation(operation);
    return std::move(checker.m_found);
}

void RequestChecker::record(OpenAPIViolation violation)
{
    // A limit of 0 or less is full from the start, and nothing is recorded.
    if (!full())
        m_found.push_back(std::move(violation));
}

void RequestChecker::checkOperation(const OpenAPIOperation& operation)
{
    // The query names are gathered before the first check, because reading a parameter takes the
    // names of the others, including those declared after it.
    std::set<std::string> queryNames;
    bool cookieParameters = false;
    for (const auto& parameter : operation.parameters) {
        if (parameter.location == "query")
            queryNames.insert(parameter.name);
        cookieParameters = cookieParameters || parameter.location == "cookie";
    }
    // The Cookie header is read only for an operation that declares cookies.
    const auto cookies = cookieParameters ? m_request.cookies() : std::vector<OpenAPIRequest::Field>();
    for (const auto& parameter : operation.parameters) {
        if (full())
            return;
        // The set holds lowercase names, so "Accept" must be lowered to be found.
        if (parameter.location == "header" && ignoredHeaderNames().contains(KelvorPlatform::lowercased(parameter.name)))
            continue;
        std::set<std::string> others = queryNames;
        others.erase(parameter.name);
        checkParameter(parameter, cookies, others);
    }
    // The body comes last: parameter violations can use up the limit and leave it unchecked.
    if (operation.requestBody && !full())
        checkBody(*operation.requestBody);
}

// Reads the value by its declared shape and validates it. If that fails, up to two other readings
// are tried, and one that fits clears the parameter. If none does, the violations of the first
// reading are recorded, not those of the retries.
void RequestChecker::checkParameter(const OpenAPIParameter& parameter, const std::vector<OpenAPIRequest::Field>& cookies,
                                    const std::set<std::string>& otherQueryNames)
{
    const auto location = violationLocation(parameter.location);
    if (!location)
        return;
    const std::string path = memberPath(parameter.location, parameter.name);
    const auto missing = [&] { record(OpenAPIViolation{*location, path, "is required", OpenAPIViolation::Kind::missing()}); };

    // Without a schema the parameter is described by its content, of which the first entry counts.
    // JSON text is parsed; text of another type is validated as one string. With no content, or no
    // schema in it, presence is all that is checked.
    if (!parameter.schema) {
        const auto raw = m_request.rawValue(parameter, cookies);
        if (!raw) {
            if (parameter.required)
                missing();
            return;
        }
        if (parameter.content.empty())
            return;
        const auto& media = parameter.content.front();
        if (!media.schema)
            return;
        if (isJSONMediaType(normalizedMediaType(media.type))) {
            try {
                validate(JSONReader::parse(*raw), *media.schema, *location, path);
            } catch (const JSONReader::Failure& failure) {
                record(OpenAPIViolation{*location, path, "isn't valid JSON: " + failure.message, OpenAPIViolation::Kind::syntax()});
            }
            return;
        }
        validate(OpenAPIValue::string(*raw), *media.schema, *location, path);
        return;
    }

    const ParameterShape parameterShape = shape(*parameter.schema, *location);
    const auto value = m_request.value(parameter, parameterShape, cookies, otherQueryNames);
    if (!value) {
        if (parameter.required)
            missing();
        return;
    }
    auto first = validated(*value, *parameter.schema, *location, path);
    if (first.empty())
        return;

    // onlyField ends up as the last field of that name, so it is the only one just when sameNamed
    // is 1, which the comma case below asks for before using it.
    std::size_t sameNamed = 0;
    const OpenAPIRequest::Field* onlyField = nullptr;
    for (const auto& field : m_request.query) {
        if (field.name == parameter.name) {
            ++sameNamed;
            onlyField = &field;
        }
    }
    const bool inQuery = parameter.location == "query";
    const bool scalarTypes = parameterShape.hasType("string") || parameterShape.hasType("integer") || parameterShape.hasType("number")
        || parameterShape.hasType("boolean");
    // A schema may allow a scalar beside an array or object, as in type ["array", "integer"], so
    // the value is read again as a single one. Several query fields of the same name can't be one
    // scalar, and the retry is left out for them.
    if (parameterShape.kind != ParameterShape::Kind::primitive && scalarTypes && (!inQuery || sameNamed <= 1)) {
        ParameterShape single = parameterShape;
        single.kind = ParameterShape::Kind::primitive;
        if (const auto again = m_request.value(parameter, single, cookies, otherQueryNames)) {
            if (validated(*again, *parameter.schema, *location, path).empty())
                return;
        }
    }
    // Left unset, explode is true for the style "form" and for no style, which is the OpenAPI
    // default for query parameters.
    const bool explode = parameter.explode.value_or(!parameter.style || *parameter.style == "form");
    if (parameterShape.kind == ParameterShape::Kind::array && inQuery && sameNamed == 1 && onlyField->value.find(',') != std::string::npos
        && explode) {
        // An exploded array has one field per item, so "ids=1,2,3" stands for the single item
        // "1,2,3"; splitting gives 1, 2 and 3. The last piece is pushed before the break, and "1,"
        // ends with an empty item.
        OpenAPIArray items;
        std::size_t start = 0;
        const std::string& text = onlyField->value;
        while (true) {
            const auto comma = text.find(',', start);
            const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            items.push_back(parameterShape.itemShape ? parameterShape.itemShape->shape.typedValue(piece) : OpenAPIValue::string(piece));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        if (validated(OpenAPIValue::array(std::move(items)), *parameter.schema, *location, path).empty())
            return;
    }
    for (auto& violation : first)
        record(std::move(violation));
}

namespace {

// Whether the type, normalized, is the normalized text, normalizing only what needs it.
bool normalizesTo(std::string_view type, std::string_view normalized)
{
    if (type == normalized)
        return true;
    return !isNormalizedMediaType(type) && normalizedMediaType(type) == normalized;
}

const OpenAPIMediaType* matchingNormalizedMediaType(std::string_view type, const std::vector<OpenAPIMediaType>& content)
{
    for (const auto& entry : content) {
        if (normalizesTo(entry.type, type))
            return &entry;
    }
    std::string_view major = type;
    while (major.starts_with('/'))
        major.remove_prefix(1);
    major = major.substr(0, major.find('/'));
    if (major.empty())
        major = type;
    const std::string wildcard = std::string(major) + "/*";
    for (const auto& entry : content) {
        if (normalizesTo(entry.type, wildcard))
            return &entry;
    }
    for (const auto& entry : content) {
        if (normalizesTo(entry.type, "*/*"))
            return &entry;
    }
    return nullptr;
}

} // namespace

void RequestChecker::checkBody(const OpenAPIRequestBody& body)
{
    // For an empty body presence is the whole check; its Content-Type isn't looked at.
    if (m_request.body.empty()) {
        if (body.required)
            record(OpenAPIViolation{Location::body, "body", "is required", OpenAPIViolation::Kind::missing()});
        return;
    }
    if (body.content.empty())
        return;
    const auto contentType = m_request.headerValue("Content-Type");
    // Its normalized form, used as sent when it is already normalized.
    std::string normalized;
    // This is a view, so normalized stands outside the branch that fills it and lives as long as
    // sent is used.
    std::string_view sent;
    if (contentType && isNormalizedMediaType(*contentType)) {
        sent = *contentType;
    } else if (contentType) {
        normalized = normalizedMediaType(*contentType);
        sent = normalized;
    }
    const OpenAPIMediaType* media = nullptr;
    if (contentType) {
        media = matchingNormalizedMediaType(sent, body.content);
        if (!media) {
            std::vector<std::string> types;
            for (const auto& entry : body.content)
                types.push_back(entry.type);
            // The mismatch is placed in the header, and the body isn't read, as there is no
            // declared schema to hold it against.
            record(OpenAPIViolation{Location::header, "header.Content-Type",
                                    "is " + std::string(sent) + "; the operation takes " + listText(types),
                                    OpenAPIViolation::Kind::mediaType()});
            return;
        }
    } else {
        // With no Content-Type the first JSON entry is assumed, or else the first entry, which
        // exists because empty content returned above.
        for (const auto& entry : body.content) {
            if (isJSONMediaType(normalizedMediaType(entry.type))) {
                media = &entry;
                break;
            }
        }
        if (!media)
            media = &body.content.front();
    }
    if (!media->schema)
        return;
    std::string mediaType;
    std::string_view effective = sent;
    if (!contentType || sent.find('*') != std::string_view::npos) {
        mediaType = normalizedMediaType(media->type);
        effective = mediaType;
    }
    const std::string_view bytes = m_request.bodyText();
    if (isJSONMediaType(effective)) {
        try {
            validate(JSONReader::parse(bytes), *media->schema, Location::body, "body");
        } catch (const JSONReader::Failure& failure) {
            const auto position = JSONReader::position(failure.offset, bytes);
            record(OpenAPIViolation{Location::body, "body",
                                    "isn't valid JSON: " + failure.message + " (line " + std::to_string(position.line) + ", column "
                                        + std::to_string(position.column) + ")",
                                    OpenAPIViolation::Kind::syntax()});
        }
        return;
    }
    if (effective == "application/x-www-form-urlencoded") {
        if (!KelvorPlatform::isValidUTF8(bytes))
            return;
        const auto form = formValue(bytes, *media, *media->schema, validator(Location::body));
        validate(form, *media->schema, Location::body, "body");
        return;
    }
    // A text body is one string to the schema. Types that fit none of the three cases, such as
    // "image/png", pass without a look at their content.
    if (effective.starts_with("text/")) {
        if (!KelvorPlatform::isValidUTF8(bytes))
            return;
        validate(OpenAPIValue::string(std::string(bytes)), *media->schema, Location::body, "body");
    }
}

SchemaValidator& RequestChecker::validator(Location location)
{
    // The slot is found by the enum's number, so the array is large enough while body is the
    // largest Location. A validator is built on first use and stays in its slot, so the reference
    // holds for the checker's life.
    auto& slot = m_validators[static_cast<int>(location)];
    if (!slot)
        slot.emplace(m_document, SchemaValidator::Direction::request, location, m_limit);
    return *slot;
}

std::vector<OpenAPIViolation> RequestChecker::validated(const OpenAPIValue& value, const OpenAPISchema& schema, Location location,
                                                        const std::string& at)
{
    // The list is apart from m_found so that the findings of a trial reading can be thrown away.
    std::vector<OpenAPIViolation> list;
    validator(location).check(value, schema, at, list);
    return list;
}

void RequestChecker::validate(const OpenAPIValue& value, const OpenAPISchema& schema, Location location, const std::string& at)
{
    for (auto& violation : validated(value, schema, location, at))
        record(std::move(violation));
}

ParameterShape RequestChecker::shape(const OpenAPISchema& schema, Location location)
{
    return ParameterShape(schema, validator(location), 0);
}

const OpenAPIMediaType* matchingMediaType(std::string_view contentType, const std::vector<OpenAPIMediaType>& content)
{
    // The normalized text need not outlive the call, but the pointer returned leads into content,
    // which must outlive its use.
    return matchingNormalizedMediaType(normalizedMediaType(contentType), content);
}

} // namespace Davazure
