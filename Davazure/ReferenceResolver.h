#pragma once
#include <Davazure/OpenAPIDocument.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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

    ReferenceResolver(const std::vector<OpenAPIFile>& files, const OpenAPIFileIndex& fileIndex,
                      const OpenAPISchemaIDs* schemaIDs = nullptr)
        : m_files(files), m_fileIndex(fileIndex), m_schemaIDs(schemaIDs)
    {
    }
    ReferenceResolver(const ReferenceResolver&) = delete;
    ReferenceResolver& operator=(const ReferenceResolver&) = delete;

    // The final target of a $ref chain, or nothing (with one issue) when a reference on the way
    // can't be followed, loops or points to nothing. A value that is not an object with a text
    // $ref is its own target. Each place a chain passes is walked once per resolver: later
    // references into it take the end already found.
    std::optional<Target> follow(const OpenAPIValue& value, std::int64_t file, OpenAPIPointer pointer);

    // The file index and pointer a reference names, when the read reached that file or the
    // reference is the "$id" of one of its schemas. Reports nothing.
    static std::optional<OpenAPIPlace> target(std::string_view reference, std::int64_t from,
                                              const std::vector<OpenAPIFile>& files, const OpenAPIFileIndex& fileIndex,
                                              const OpenAPISchemaIDs* schemaIDs = nullptr);

    // Over a read document, with issues dropped: the document never changes.
    static std::optional<Target> resolve(const OpenAPIDocument& document, const OpenAPIValue& value, std::int64_t file,
                                         OpenAPIPointer pointer);
    // The schema's final target; for a Swagger 2.0 document brought to the 3.x form, with a
    // nullable mark written beside the $ref carried over.
    static std::optional<OpenAPISchema> resolveSchema(const OpenAPIDocument& document, const OpenAPISchema& schema);

    void addIssue(std::int64_t file, std::string pointer, std::string message);
    const std::vector<OpenAPIIssue>& issues() const { return m_issues.items(); }

private:
    struct Failure {
        OpenAPIPlace place;
        std::string message;
    };
    // Where following from a place ends: a target, or the issue that stopped it. A loop keeps
    // the places on it, as a walk that starts on the loop reports it elsewhere.
    struct Outcome {
        std::optional<Target> target;
        std::optional<Failure> failure;
        std::shared_ptr<const std::unordered_set<OpenAPIPlace>> loop;
    };

    const std::vector<OpenAPIFile>& m_files;
    const OpenAPIFileIndex& m_fileIndex;
    const OpenAPISchemaIDs* m_schemaIDs;
    OpenAPIIssueList m_issues;
    std::unordered_map<OpenAPIPlace, Outcome> m_outcomes;
};

} // namespace Davazure
