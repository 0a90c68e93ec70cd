/*
 * Decides what kind of content a text holds and builds the matching ImportedItem. Pasted text,
 * files and raw bytes all end in import(), which tries a cURL command first, then the JSON forms,
 * then OpenAPI in any other notation. The order of these tests matters, since the formats share
 * some keys. Content that fits no test, or an OpenAPI document that cannot be read, ends in an
 * ImportError.
 */
#include <TrevixKit/importing/Importer.h>

#include <TrevixKit/connections/ConnectionText.h>
#include <TrevixKit/importing/CurlImporter.h>
#include <TrevixKit/importing/OpenAPICollectionBuilder.h>
#include <TrevixKit/model/CodingOptions.h>
#include <TrevixKit/model/JSONSource.h>
#include <TrevixKit/model/JSONValue.h>
#include <platform/Files.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <Davazure/OpenAPIDocument.h>

namespace TrevixKit::Importer {
namespace {

// New lower-case UUIDs for the item and everything below it; nothing else changes.
void renewIDs(Item& item)
{
    // Recursion reaches folders at any depth, and an item without children ends it.
    item.id = newID();
    if (item.children)
        for (auto& child : *item.children)
            renewIDs(child);
}

ImportedItem collectionBranch(const JSONValue& json)
{
    Collection collection = Collection::decode(json, CodingOptions());
    // Fresh identifiers keep a second import of the same file from sharing any with the first.
    collection.id = newID();
    for (auto& item : collection.items)
        renewIDs(item);
    return {ImportedItem::CollectionFile {std::move(collection)}};
}

// Files saved by some editors on other systems start with a UTF-8 byte-order mark; it is no
// character of the content, and the collection file reader skips it the same way.
std::string_view withoutByteOrderMark(std::string_view bytes)
{
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    // The mark has to go before import() looks at the first character, or a JSON file would seem
    // to start with byte 0xEF in place of a brace.
    return bytes.starts_with(mark) ? bytes.substr(mark.size()) : bytes;
}

ImportedItem environmentBranch(const JSONValue& json)
{
    VariableEnvironment environment = VariableEnvironment::decode(json, CodingOptions());
    environment.id = newID();
    // The scope is set here whatever the file says, so the result is an environment in every case.
    environment.scope = "environment";
    return {ImportedItem::Environment {std::move(environment)}};
}

} // namespace

std::string ImportError::description() const
{
    using KelvorPlatform::tr;
    switch (m_kind) {
    case Kind::openAPI:
        return tr("The OpenAPI file can\u2019t be imported: ") + m_message;
    case Kind::unrecognized:
        return tr("The content isn\u2019t a Collection v2.x, an OpenAPI file, an environment or a cURL command.");
    }
    return {};
}

ImportedItem importText(std::string_view text)
{
    return import(text, std::nullopt, std::nullopt);
}

ImportedItem importFile(const std::filesystem::path& file, const std::optional<std::filesystem::path>& folder)
{
    // The size limit applies while reading, before any of the content is examined.
    const std::string bytes = KelvorPlatform::readFile(file, maxFileBytes);
    return import(KelvorPlatform::repairedUTF8(withoutByteOrderMark(bytes)), file, folder);
}

ImportedItem importData(const KelvorPlatform::Bytes& bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return import(KelvorPlatform::repairedUTF8(withoutByteOrderMark(text)), std::nullopt, std::nullopt);
}

ImportedItem import(std::string_view text, const std::optional<std::filesystem::path>& fileURL,
                    const std::optional<std::filesystem::path>& folder)
{
    const std::string trimmed = trimWhitespace(text);
    // Only the first 16 bytes are lowered, enough for the test without copying a large document.
    // "CURL " therefore matches too, while the form with a copied shell prompt must be in lower
    // case.
    if (KelvorPlatform::lowercased(std::string_view(trimmed).substr(0, std::min<std::size_t>(trimmed.size(), 16))).starts_with("curl ")
        || trimmed.starts_with("$ curl "))
        return {ImportedItem::RequestItem {CurlImporter::parse(trimmed)}};

    std::optional<JSONValue> json;
    // YAML seldom opens with a brace or bracket, so most of it never reaches the JSON parser.
    if (!trimmed.empty() && (trimmed.front() == '{' || trimmed.front() == '[')) {
        try {
            json = JSONValue::parse(trimmed);
        } catch (const KelvorPlatform::Error&) {
            json.reset();   // not JSON: the OpenAPI test below may still apply
        }
    }
    // A JSON array has no keys to examine and goes on to the OpenAPI test below.
    if (json && json->isObject()) {
        const JSONObject& object = *json->asObject();
        // This test precedes the one for "info", because an OpenAPI document has an "info" object
        // as well.
        if (object.contains("openapi") || object.contains("swagger"))
            return importOpenAPI(trimmed, fileURL, folder);
        if (const auto* info = object.find("info"); info && info->isObject()) {
            const auto* schema = info->member("schema");
            // A schema that is a string decides alone: if it names another format, the "item"
            // array is not consulted. The array counts only when there is no such string.
            if (schema && schema->isString()) {
                const std::string& url = *schema->asString();
                if (url.find("/collection/v2") != std::string::npos || url.find("/collection/v1") != std::string::npos)
                    return collectionBranch(*json);
            } else if (const auto* items = object.find("item"); items && items->isArray())
                return collectionBranch(*json);
        }
        if (const auto* values = object.find("values"); values && values->isArray())
            return environmentBranch(*json);
        // An object with none of the known keys ends here and does not reach the looser OpenAPI
        // test below.
        throw ImportError::unrecognized();
    }
    if (OpenAPICollectionBuilder::looksLikeOpenAPI(trimmed))
        return importOpenAPI(trimmed, fileURL, folder);
    throw ImportError::unrecognized();
}

ImportedItem importOpenAPI(std::string_view bytes, const std::optional<std::filesystem::path>& fileURL,
                           const std::optional<std::filesystem::path>& folder)
{
    Davazure::OpenAPIReadOptions options;
    options.allowedFolder = folder;
    options.maxFiles = 2000;
    // The same bound as for a dropped file, here for the document and what it references together.
    options.maxBytes = static_cast<std::int64_t>(maxFileBytes);
    Davazure::OpenAPIDocument document;
    try {
        document = Davazure::OpenAPIDocument::read(bytes, fileURL, options);
    } catch (const Davazure::OpenAPIError& error) {
        // The library's own error becomes an ImportError, so callers need not know the library's
        // type.
        throw ImportError::openAPI(error.description());
    }
    // The document's title comes first, then the file name without its extension: "petstore.yaml"
    // gives "petstore". Pasted text without a title leaves the name unset for the builder.
    std::optional<std::string> name = document.title;
    if (!name && fileURL)
        name = fileURL->stem().string();
    OpenAPICollectionBuilder builder(document);
    Collection collection = builder.build(name);
    std::vector<std::string> issues;
    issues.reserve(document.issues.size());
    for (const auto& issue : document.issues)
        issues.push_back(issue.description());
    return {ImportedItem::OpenAPI {std::move(collection), std::move(issues)}};
}

} // namespace TrevixKit::Importer
