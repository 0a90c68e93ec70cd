#pragma once
#include <Davazure/OpenAPIDocument.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Davazure {

// The state of one read: the document, then every local file its references name, breadth
// first, within the caller's limits and inside one allowed folder.
class FileLoader {
public:
    // Where the file part of a $ref would be read from.
    struct Location {
        enum class Kind { local, remote, noBase };
        Kind kind;
        std::filesystem::path url;   // local only: absolute and standardised
    };

    static Location location(std::string_view filePart, const std::optional<std::filesystem::path>& from);
    // Standardised, symbolic links resolved, no trailing "/" (but "/" itself).
    static std::string canonicalPath(const std::filesystem::path& url);

    FileLoader(const OpenAPIReadOptions& options, const std::optional<std::filesystem::path>& url);

    // JSON when the first byte past blanks and byte-order-mark bytes is "[" or "{", else UTF-8 YAML.
    // More than maxValues values fail as too large; valuesRead counts them. mayNameOthers is
    // false only when the file surely holds no reference to another file and no "$id".
    static OpenAPIValue parse(std::string_view data, const std::optional<std::filesystem::path>& url,
                              std::int64_t maxValues, std::int64_t& valuesRead, bool& mayNameOthers);
    // Parsed within what is left of the value budget, which the file's values then use up.
    OpenAPIValue parseWithinBudget(std::string_view data, const std::optional<std::filesystem::path>& url, bool& mayNameOthers);
    // The version text of a Swagger 2.0 or OpenAPI 3.0 to 3.2 document.
    static std::string checkVersion(const OpenAPIValue& root, const std::optional<std::filesystem::path>& url);

    // A file whose parse found nothing that may name another file or schema is not walked for them.
    void add(OpenAPIFile file, std::int64_t byteCount, bool mayNameOthers = true);
    void loadReferencedFiles();

    std::vector<OpenAPIFile> files;
    OpenAPIFileIndex fileIndex;
    OpenAPIIssueList issues;
    OpenAPISchemaIDs schemaIDs;
    bool swagger = false;
    bool readsSchemaIDs = false;   // JSON Schema 2020-12: a schema's "$id" names it

private:
    struct Reference {
        std::string text;
        std::int64_t file;
        std::string pointer;
    };
    // One step of the walk down to a value: a member's key, or an element's index when key is null.
    struct Step {
        const std::string* key;
        std::size_t index;
    };
    void collectReferences(const OpenAPIValue& value, std::int64_t file, std::vector<Step>& steps, bool inNameMap,
                           std::vector<Reference>& into, std::vector<Reference>& ids) const;
    void loadReference(const std::string& filePart, std::int64_t from, const std::string& pointer);
    void addIssue(std::int64_t file, std::string pointer, std::string message);
    void checkRoomFor(std::int64_t byteCount, const std::filesystem::path& url) const;
    [[noreturn]] void failTooLarge(const std::optional<std::filesystem::path>& url) const;

    OpenAPIReadOptions m_options;
    std::optional<std::string> m_allowedFolder;
    std::int64_t m_bytes = 0;
    std::int64_t m_values = 0;
    std::vector<bool> m_mayNameOthers;   // by file
};

} // namespace Davazure
