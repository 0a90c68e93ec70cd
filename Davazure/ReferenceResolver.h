#pragma once
#include <Davazure/OpenAPIDocument.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Davazure {

// Follows $ref values over the read files of one document; what can't be followed becomes an
// issue. Reads nothing: only files the loading read can be reached. Holds references to the
// files and index it was made over, which must outlive it.
class ReferenceResolver {
public:
    struct Target {
        OpenAPIValue value;
        OpenAPIPlace place;
    };

    ReferenceResolver(const std::vector<OpenAPIFile>& files, const OpenAPIFileIndex& fileIndex)
        : m_files(files), m_fileIndex(fileIndex)
    {
    }
    ReferenceResolver(const ReferenceResolver&) = delete;
    ReferenceResolver& operator=(const ReferenceResolver&) = delete;

    // The final target of a $ref chain, or nothing (with one issue) when a reference on the way
    // can't be followed, loops or points to nothing. A value that is not an object with a text
    // $ref is its own target.
    std::optional<Target> follow(const OpenAPIValue& value, std::int64_t file, std::string pointer);

    // The file index and pointer a reference names, when the read reached that file. Reports nothing.
    static std::optional<OpenAPIPlace> target(std::string_view reference, std::int64_t from,
                                              const std::vector<OpenAPIFile>& files, const OpenAPIFileIndex& fileIndex);

    // Over a read document, with issues dropped: the document never changes.
    static std::optional<Target> resolve(const OpenAPIDocument& document, const OpenAPIValue& value, std::int64_t file,
                                         std::string pointer);
    // The schema's final target; for a Swagger 2.0 document brought to the 3.x form, with a
    // nullable mark written beside the $ref carried over.
    static std::optional<OpenAPISchema> resolveSchema(const OpenAPIDocument& document, const OpenAPISchema& schema);

    void addIssue(std::int64_t file, std::string pointer, std::string message);
    const std::vector<OpenAPIIssue>& issues() const { return m_issues.items(); }

private:
    const std::vector<OpenAPIFile>& m_files;
    const OpenAPIFileIndex& m_fileIndex;
    OpenAPIIssueList m_issues;
};

} // namespace Davazure
