#pragma once
#include <Davazure/OpenAPIError.h>
#include <Davazure/OpenAPIPointer.h>
#include <Davazure/OpenAPIValue.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Davazure {

// The limits of one read. Every caller reads with 2000 files and 256 MiB.
struct OpenAPIReadOptions {
    // Referenced files are read only inside this folder; when absent, the document's own folder.
    std::optional<std::filesystem::path> allowedFolder;
    std::int64_t maxFiles = 2000;
    std::int64_t maxBytes = 268435456;
    // Values (objects, arrays and scalars) all files together may hold: past it the read fails as
    // too large, before memory runs out.
    std::int64_t maxValues = 5'000'000;
};

// One read file.
struct OpenAPIFile {
    std::optional<std::filesystem::path> url;   // standardised; absent for bytes read without an address
    OpenAPIValue value;                         // the whole parsed file
};

// Canonical path of each read file that has a URL, to its index in the files.
using OpenAPIFileIndex = std::unordered_map<std::string, std::int64_t>;

enum class OpenAPISchemaDialect { openAPI30, jsonSchema2020 };
// The dialect of a document's schemas by its version text ("2.0", "3.0.3", "3.1.0").
OpenAPISchemaDialect schemaDialectOf(std::string_view version);

// Where an element of a read document stands: file 0 is the document itself.
struct OpenAPIPlace {
    std::int64_t file = 0;
    OpenAPIPointer pointer;   // JSON Pointer into that file, without the leading "#"

    std::string description() const;   // "#/paths/~1pets/get" (+ " in file 2")
    bool operator==(const OpenAPIPlace&) const = default;
    std::size_t hash() const;
};

// The "$id" texts the schemas of a read declare (without a trailing "#"), to where each
// stands; the first declaration of a text counts. Empty unless the schemas are JSON Schema 2020-12.
using OpenAPISchemaIDs = std::unordered_map<std::string, OpenAPIPlace>;

// A schema as written (its $ref not followed), with its place.
struct OpenAPISchema {
    OpenAPIValue value;
    OpenAPIPlace place;

    bool operator==(const OpenAPISchema&) const = default;
    std::size_t hash() const;
};

struct OpenAPIServer {
    std::string url;           // as written
    std::string resolvedURL;   // with each "{name}" replaced by its variable's default
    std::string basePath;      // path part of resolvedURL, no query, fragment or trailing "/"
    std::optional<std::string> description;

    bool operator==(const OpenAPIServer&) const = default;
    std::size_t hash() const;
};

// A list that operations inherit and share (their servers): copies share one vector, which is
// never changed once made. Reads as a const vector.
template<class T>
class OpenAPISharedList {
public:
    OpenAPISharedList() = default;
    OpenAPISharedList(std::vector<T> items)
        : m_items(items.empty() ? nullptr : std::make_shared<const std::vector<T>>(std::move(items)))
    {
    }

    const std::vector<T>& items() const
    {
        static const std::vector<T> none;
        return m_items ? *m_items : none;
    }
    operator const std::vector<T>&() const { return items(); }
    auto begin() const { return items().begin(); }
    auto end() const { return items().end(); }
    std::size_t size() const { return items().size(); }
    bool empty() const { return !m_items; }
    const T& operator[](std::size_t index) const { return items()[index]; }
    const T& at(std::size_t index) const { return items().at(index); }
    const T& front() const { return items().front(); }
    const T& back() const { return items().back(); }

    bool operator==(const OpenAPISharedList& other) const { return items() == other.items(); }

private:
    std::shared_ptr<const std::vector<T>> m_items;   // null when empty
};

using OpenAPIServerList = OpenAPISharedList<OpenAPIServer>;

struct OpenAPIEncoding {
    std::string property;
    std::optional<std::string> contentType;
    std::optional<std::string> style;
    std::optional<bool> explode;
};

struct OpenAPIExample {
    std::string name;
    std::optional<std::string> summary;
    std::optional<OpenAPIValue> value;   // dataValue when present, else value
    std::optional<std::string> serializedValue;
    std::optional<std::string> externalValue;   // never fetched
};

struct OpenAPIMediaType {
    std::string type;   // the content key as written
    std::optional<OpenAPISchema> schema;
    std::optional<OpenAPISchema> itemSchema;
    std::optional<OpenAPIValue> example;
    std::vector<OpenAPIExample> examples;
    std::vector<OpenAPIEncoding> encoding;
    OpenAPIPlace place;
};

struct OpenAPIHeader {
    std::string name;
    bool required = false;
    std::optional<OpenAPISchema> schema;
    std::optional<OpenAPIValue> example;
};

struct OpenAPIRequestBody {
    std::optional<std::string> description;
    bool required = false;
    std::vector<OpenAPIMediaType> content;
    OpenAPIPlace place;
};

struct OpenAPIResponse {
    std::string status;   // "200", "2XX", "default", as written
    std::optional<std::string> description;
    std::vector<OpenAPIMediaType> content;
    std::vector<OpenAPIHeader> headers;
    OpenAPIPlace place;

    // The status read as a decimal integer (optional sign), when it is one.
    std::optional<std::int64_t> statusCode() const;
};

struct OpenAPIParameter {
    std::string name;
    std::string location;   // "in" as written
    bool required = false;
    bool deprecated = false;
    std::optional<OpenAPISchema> schema;
    std::optional<std::string> style;
    std::optional<bool> explode;
    std::vector<OpenAPIMediaType> content;
    std::optional<OpenAPIValue> example;
    std::vector<OpenAPIExample> examples;
    OpenAPIPlace place;
};

struct OpenAPISecurityRequirement {
    struct Entry {
        std::string scheme;
        std::vector<std::string> scopes;
        bool operator==(const Entry&) const = default;
        std::size_t hash() const;
    };
    std::vector<Entry> entries;   // an empty list: access without credentials

    bool operator==(const OpenAPISecurityRequirement&) const = default;
    std::size_t hash() const;
};

struct OpenAPISecurityScheme {
    std::string name;   // the key it is declared under
    std::string type;   // as written; a Swagger 2.0 "basic" scheme is "http"
    std::optional<std::string> scheme;
    std::optional<std::string> location;
    std::optional<std::string> parameterName;
};

struct OpenAPIOperation {
    std::string method;   // "GET"; an additional operation's key as written
    std::string path;     // the paths key as written
    std::optional<std::string> operationID;
    std::optional<std::string> summary;
    std::optional<std::string> description;
    std::vector<std::string> tags;
    bool deprecated = false;
    std::vector<OpenAPIParameter> parameters;
    std::optional<OpenAPIRequestBody> requestBody;
    std::vector<OpenAPIResponse> responses;
    std::vector<OpenAPISecurityRequirement> security;
    OpenAPISharedList<OpenAPIServer> servers;   // shared with the operations that inherit the same list
    OpenAPIPlace place;
};

// One read document, Swagger 2.0 or OpenAPI 3.0 to 3.2, from one file or several.
class FollowedSchemas;

// What the checks over one read document find once for its whole life: the targets of its
// $refs. Any thread. A document made by copying or assigning starts with an empty one, as the
// copy may then be changed.
class OpenAPIDocumentCache {
public:
    OpenAPIDocumentCache();
    ~OpenAPIDocumentCache();
    OpenAPIDocumentCache(const OpenAPIDocumentCache&);
    OpenAPIDocumentCache& operator=(const OpenAPIDocumentCache&);

    FollowedSchemas& followed() const { return *m_followed; }

private:
    std::unique_ptr<FollowedSchemas> m_followed;
};

struct OpenAPIDocument {
    std::string version;   // "2.0", or the openapi member's text
    std::optional<std::string> title;
    std::optional<std::string> apiVersion;
    std::vector<OpenAPIServer> servers;
    std::vector<OpenAPIOperation> operations;
    std::vector<OpenAPISecurityScheme> securitySchemes;
    std::vector<OpenAPIFile> files;   // the document first
    std::vector<OpenAPIIssue> issues;
    OpenAPIFileIndex fileIndex;
    OpenAPISchemaIDs schemaIDs;
    // Filled by the checks; the read fields above must not change once a check ran.
    OpenAPIDocumentCache cache;

    const OpenAPIValue& rootValue() const { return files.front().value; }
    OpenAPISchemaDialect schemaDialect() const;
    // The file index and pointer a reference from file `from` names, when the read reached it.
    std::optional<OpenAPIPlace> target(std::string_view reference, std::int64_t from) const;

    // Reads a document and the local files its references name. Synchronous; throws OpenAPIError.
    [[nodiscard]] static OpenAPIDocument read(const std::filesystem::path& file, const OpenAPIReadOptions& options = {});
    [[nodiscard]] static OpenAPIDocument read(std::string_view data, const std::optional<std::filesystem::path>& url,
                                              const OpenAPIReadOptions& options = {});
};

} // namespace Davazure

template<> struct std::hash<Davazure::OpenAPIPlace> {
    std::size_t operator()(const Davazure::OpenAPIPlace& place) const noexcept { return place.hash(); }
};
template<> struct std::hash<Davazure::OpenAPISchema> {
    std::size_t operator()(const Davazure::OpenAPISchema& schema) const noexcept { return schema.hash(); }
};
template<> struct std::hash<Davazure::OpenAPIServer> {
    std::size_t operator()(const Davazure::OpenAPIServer& server) const noexcept { return server.hash(); }
};
template<> struct std::hash<Davazure::OpenAPISecurityRequirement> {
    std::size_t operator()(const Davazure::OpenAPISecurityRequirement& requirement) const noexcept { return requirement.hash(); }
};
