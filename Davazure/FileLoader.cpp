/*
 * Turns an OpenAPI or Swagger document, and the local files its references lead to, into one
 * OpenAPIDocument. OpenAPIDocument::read has a FileLoader parse the root, checks its version, adds
 * it as the first file and starts loadReferencedFiles, which walks each file's values and sends
 * the references it finds to loadReference. That appends further files to the list being walked,
 * and at the end DocumentBuilder takes over everything gathered. Counts of files, bytes and values
 * run over the whole read: passing a limit throws, while a single reference that can't be followed
 * is noted as an issue. The swagger and readsSchemaIDs flags steer the walk, so they must be set
 * before it starts.
 */
#include <Davazure/FileLoader.h>

#include <Davazure/DocumentBuilder.h>
#include <Davazure/JSONReader.h>
#include <Davazure/JSONStrings.h>
#include <Davazure/YAMLReader.h>
#include <platform/Files.h>
#include <platform/PercentEncoding.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <algorithm>
#include <charconv>
#include <string_view>
#include <unordered_map>

namespace Davazure {

namespace fs = std::filesystem;
using KelvorPlatform::tr;

namespace {

// How the scan of references treats a member by its key.
enum class MemberRule : std::uint8_t {
    // With this rule an "example" holding {"$ref": "a.yaml"} doesn't make a.yaml a file to load.
    data,      // its value is data, not document structure: its $ref values are not references
    // A property that happens to be named "$ref" is thus walked as a schema and not taken for a
    // reference.
    nameMap,   // its value maps a user's names to objects: a member called $ref there is a name
};

const std::unordered_map<std::string_view, MemberRule>& memberRules()
{
    // Built on the first call and shared by later ones. The keys are views of string literals,
    // which live as long as the program, so the map may keep them without owning text.
    static const std::unordered_map<std::string_view, MemberRule> rules = [] {
        std::unordered_map<std::string_view, MemberRule> made;
        for (std::string_view key : {"example", "default", "const", "enum", "value", "dataValue"})
            made.emplace(key, MemberRule::data);
        for (std::string_view key :
             {"paths", "webhooks", "properties", "patternProperties", "$defs", "definitions", "dependentSchemas", "schemas",
              "responses", "parameters", "examples", "requestBodies", "headers", "securitySchemes", "links", "callbacks",
              "pathItems", "mediaTypes", "content", "encoding", "variables", "additionalOperations", "securityDefinitions"})
            made.emplace(key, MemberRule::nameMap);
        return made;
    }();
    return rules;
}

// A URL scheme of two characters or more ("C:" is a drive, not a scheme): its length, or 0.
std::size_t schemeLength(std::string_view text)
{
    const auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (text.empty() || !isAlpha(text.front()))
        return 0;
    std::size_t i = 1;
    // The letters, digits, "+", "-" and "." a scheme may hold after its first letter.
    while (i < text.size() && (isAlpha(text[i]) || (text[i] >= '0' && text[i] <= '9') || text[i] == '+' || text[i] == '-' || text[i] == '.'))
        ++i;
    // A scheme needs its colon: "types.yaml" runs to the end without one and gives 0. "C:/a" stops
    // at the colon with i at 1 and gives 0 too, while "file:/a" gives 4.
    if (i >= text.size() || text[i] != ':' || i < 2)
        return 0;
    return i;
}

// The value must be a string or a number, since numberText is dereferenced unchecked; checkVersion
// tests this before both its calls.
std::string versionText(const OpenAPIValue& value)
{
    if (const auto* text = value.stringValue())
        return *text;
    return *value.numberText();
}

std::string limitMessage(std::int64_t maxFiles, std::int64_t maxBytes)
{
    // Bytes are shown as whole MB, rounded down: a limit of 5000000 bytes reads as 4 MB.
    return tr("the document and its references pass the limit of %1 files or %2 MB",
              {std::to_string(maxFiles), std::to_string(maxBytes / 1048576)});
}

} // namespace

// Works on the text alone and touches no file; whether the place exists or may be read is decided
// in loadReference.
FileLoader::Location FileLoader::location(std::string_view filePart, const std::optional<fs::path>& from)
{
    const auto relativeTo = [&from](const fs::path& path) -> Location {
        // An absolute path needs no base, so it is found even for a document read without an
        // address.
        if (path.is_absolute())
            return {Location::Kind::local, path.lexically_normal()};
        if (!from)
            return {Location::Kind::noBase, {}};
        // The base is the folder of the referring file: "../common/types.yaml" in
        // /api/v1/root.yaml becomes /api/common/types.yaml.
        return {Location::Kind::local, (from->parent_path() / path).lexically_normal()};
    };
    if (const auto scheme = schemeLength(filePart)) {
        // The comparison is exact, so any other scheme counts as remote.
        if (filePart.substr(0, scheme) != "file")
            return {Location::Kind::remote, {}};
        std::string_view rest = filePart.substr(scheme + 1);
        if (rest.starts_with("//")) {
            // file://host/path: the path from the first "/" after the host.
            rest.remove_prefix(2);
            const auto slash = rest.find('/');
            // The host is dropped without being looked at. A URL with a host and no path means the
            // root folder.
            rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
        }
        // The query and fragment are cut before decoding, so an escaped "%23" or "%3F" stays part
        // of the file name.
        for (char stop : {'?', '#'}) {
            if (const auto at = rest.find(stop); at != std::string_view::npos)
                rest = rest.substr(0, at);
        }
        // When the escapes can't be decoded, the text is taken literally as the path.
        return relativeTo(fs::path(KelvorPlatform::percentDecoded(rest).value_or(std::string(rest))));
    }
    // A plain path is decoded as well, so "my%20types.yaml" names "my types.yaml".
    return relativeTo(fs::path(KelvorPlatform::percentDecoded(filePart).value_or(std::string(filePart))));
}

std::string FileLoader::canonicalPath(const fs::path& url)
{
    std::error_code error;
    // The weak form also takes a path whose last parts don't exist: links are resolved in the part
    // that does, and the rest is only normalised.
    fs::path resolved = fs::weakly_canonical(url.lexically_normal(), error);
    if (error)
        resolved = url.lexically_normal();
    std::string path = resolved.string();
    // Both the keys of fileIndex and the folder test compare these strings, so "/specs/" and
    // "/specs" must come out the same. The size test keeps "/" from becoming empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

FileLoader::FileLoader(const OpenAPIReadOptions& options, const std::optional<fs::path>& url)
    : m_options(options)
{
    // The caller's folder wins over the document's own. With neither a folder nor an address,
    // m_allowedFolder stays empty and loadReference refuses every local file it hasn't already
    // loaded.
    if (options.allowedFolder)
        m_allowedFolder = canonicalPath(fs::absolute(*options.allowedFolder));
    else if (url)
        m_allowedFolder = canonicalPath(url->parent_path().empty() ? fs::path("/") : url->parent_path());
}

OpenAPIValue FileLoader::parseWithinBudget(std::string_view data, const std::optional<fs::path>& url, bool& mayNameOthers)
{
    std::int64_t valuesRead = 0;
    try {
        // The parser gets only what earlier files left over: with a budget of 1000 and 900 values
        // read, this file may hold 100.
        auto value = parse(data, url, m_options.maxValues - m_values, valuesRead, mayNameOthers);
        // Reached only when the parse succeeds, so a file with a syntax error takes nothing from
        // the budget.
        m_values += valuesRead;
        return value;
    } catch (const OpenAPIError& error) {
        if (error.kind != OpenAPIError::Kind::tooLarge)
            throw;
        // Named with the whole budget, not what this file had left of it.
        throw OpenAPIError(OpenAPIError::Kind::tooLarge, url, std::nullopt, std::nullopt,
                           tooManyValuesMessage(m_options.maxValues));
    }
}

OpenAPIValue FileLoader::parse(std::string_view data, const std::optional<fs::path>& url, std::int64_t maxValues,
                               std::int64_t& valuesRead, bool& mayNameOthers)
{
    // Only the JSON reader can lower this. A YAML file keeps it true and is therefore walked for
    // references in full.
    mayNameOthers = true;
    std::size_t start = 0;
    // Skips blanks and the three byte-order-mark bytes just to find the first telling byte; the
    // reader is still given the whole text.
    while (start < data.size()) {
        const auto byte = static_cast<unsigned char>(data[start]);
        if (byte != ' ' && byte != '\t' && byte != '\n' && byte != '\r' && byte != 0xEF && byte != 0xBB && byte != 0xBF)
            break;
        ++start;
    }
    // A text that starts like JSON is judged as JSON alone: its failure isn't tried again as YAML.
    // Empty or blank text fails the size test and goes on to the YAML reader.
    if (start < data.size() && (data[start] == '[' || data[start] == '{')) {
        try {
            return JSONReader::parse(data, maxValues, valuesRead, mayNameOthers);
        } catch (const JSONReader::Failure& failure) {
            if (failure.tooLarge)
                throw OpenAPIError(OpenAPIError::Kind::tooLarge, url, std::nullopt, std::nullopt, failure.message);
            // The JSON reader reports a byte offset, which is turned into a line and column here;
            // the YAML reader's failure already carries both.
            const auto position = JSONReader::position(failure.offset, data);
            throw OpenAPIError(OpenAPIError::Kind::syntax, url, position.line, position.column,
                               tr("isn't valid JSON: ") + failure.message);
        }
    }
    if (!KelvorPlatform::isValidUTF8(data))
        throw OpenAPIError(OpenAPIError::Kind::unreadable, url, std::nullopt, std::nullopt, tr("isn't UTF-8 text"));
    try {
        return YAMLReader::read(data, maxValues, valuesRead);
    } catch (const YAMLReader::Failure& failure) {
        if (failure.tooLarge)
            throw OpenAPIError(OpenAPIError::Kind::tooLarge, url, std::nullopt, std::nullopt, failure.message);
        throw OpenAPIError(OpenAPIError::Kind::syntax, url, failure.line, failure.column, tr("isn't valid YAML: ") + failure.message);
    }
}

// Returns the version as the document writes it, such as "3.1.0", and throws for anything else.
// The caller derives the loader's flags from this text.
std::string FileLoader::checkVersion(const OpenAPIValue& root, const std::optional<fs::path>& url)
{
    const auto fail = [&url](OpenAPIError::Kind kind, std::string message) {
        return OpenAPIError(kind, url, std::nullopt, std::nullopt, std::move(message));
    };
    if (!root.isObject())
        throw fail(OpenAPIError::Kind::notOpenAPI,
                   tr("isn't an OpenAPI document: it should be an object with an «openapi» or «swagger» field"));
    // An "openapi" field takes precedence: once it is present "swagger" isn't looked at, and if
    // its value is neither text nor number the last throw is reached.
    const auto* openapi = root.value("openapi");
    if (!openapi) {
        const auto* swagger = root.value("swagger");
        // A number is accepted because YAML reads an unquoted version as one.
        if (swagger && (swagger->isString() || swagger->isNumber())) {
            const auto text = versionText(*swagger);
            if (text != "2.0")
                throw fail(OpenAPIError::Kind::unsupportedVersion,
                           tr("is Swagger %1; Swagger 2.0 and OpenAPI 3.0, 3.1 and 3.2 are read", {text}));
            return text;
        }
    } else if (openapi->isString() || openapi->isNumber()) {
        const auto text = versionText(*openapi);
        for (std::string_view accepted : {"3.0", "3.1", "3.2"}) {
            // Takes "3.1" itself or "3.1." and more. "3.10" also starts with "3.1" but has "0"
            // where the dot must be, so it is refused; the size test comes before text[3] is read.
            if (text == accepted || (text.starts_with(accepted) && text.size() > 3 && text[3] == '.'))
                return text;
        }
        throw fail(OpenAPIError::Kind::unsupportedVersion,
                   tr("is OpenAPI %1; Swagger 2.0 and OpenAPI 3.0, 3.1 and 3.2 are read", {text}));
    }
    throw fail(OpenAPIError::Kind::notOpenAPI, tr("isn't an OpenAPI document: it has no «openapi» or «swagger» field"));
}

void FileLoader::failTooLarge(const std::optional<fs::path>& url) const
{
    throw OpenAPIError(OpenAPIError::Kind::tooLarge, url, std::nullopt, std::nullopt,
                       limitMessage(m_options.maxFiles, m_options.maxBytes));
}

// Throws before the file is stored if it would pass a limit. With maxFiles at 3 the third file is
// still taken, as two are held when it arrives, and the root counts as one.
void FileLoader::add(OpenAPIFile file, std::int64_t byteCount, bool mayNameOthers)
{
    m_bytes += byteCount;
    if (static_cast<std::int64_t>(files.size()) >= m_options.maxFiles || m_bytes > m_options.maxBytes)
        failTooLarge(file.url);
    // The index is the size before the push, so this must come first. A file without an address
    // gets no entry.
    if (file.url)
        fileIndex.emplace(canonicalPath(*file.url), static_cast<std::int64_t>(files.size()));
    files.push_back(std::move(file));
    // Kept in step with files: both are read with the same index in loadReferencedFiles.
    m_mayNameOthers.push_back(mayNameOthers);
}

// The file must already be in files, as its address is looked up there by index.
void FileLoader::addIssue(std::int64_t file, std::string pointer, std::string message)
{
    issues.add(OpenAPIIssue{files[static_cast<std::size_t>(file)].url, std::move(pointer), std::move(message)});
}

void FileLoader::loadReferencedFiles()
{
    // Files appended while the walk runs are walked in their turn: breadth first.
    std::vector<Step> steps;
    // The size is read anew each round because loadReference may append to files inside the loop.
    for (std::size_t index = 0; index < files.size(); ++index) {
        if (!m_mayNameOthers[index])
            continue;   // the parse saw no member the walk would take
        std::vector<Reference> references;
        std::vector<Reference> ids;
        steps.clear();
        const OpenAPIValue root = files[index].value;   // shared, not copied
        collectReferences(root, static_cast<std::int64_t>(index), steps, false, references, ids);
        // The names are registered before this file's references are followed, so a reference to a
        // schema's "$id" in this file isn't mistaken for a file to read.
        for (auto& id : ids) {
            std::string text = std::move(id.text);
            // An empty fragment says nothing: "pet.json#" is registered as "pet.json", while
            // "#node" and "pet.json#node" are left out.
            if (text.ends_with('#'))
                text.pop_back();
            // A fragment names an anchor, not a schema of its own.
            if (!text.empty() && text.find('#') == std::string::npos)
                schemaIDs.emplace(std::move(text), OpenAPIPlace{id.file, std::move(id.pointer)});
        }
        for (const auto& reference : references) {
            const auto hash = reference.text.find('#');
            // "types.yaml#/Pet" gives "types.yaml". Without a "#", find returns npos and substr
            // takes the whole text.
            const std::string filePart = reference.text.substr(0, hash);
            if (!schemaIDs.contains(filePart))
                loadReference(filePart, reference.file, reference.pointer);
        }
    }
}

namespace {

// The JSON Pointer of the walk's steps.
template<class Step>
std::string pointerOf(const std::vector<Step>& steps)
{
    // Step is a template parameter because FileLoader::Step is private and can't be named here.
    // The keys "paths" and "/pets" followed by index 0 give "/paths/~1pets/0"; no steps give the
    // empty pointer, the whole document.
    std::string pointer;
    for (const auto& step : steps) {
        pointer.push_back('/');
        if (!step.key) {
            // A 64-bit index has at most 20 digits, so the conversion always fits and its error
            // code needn't be read.
            char digits[24];
            pointer.append(digits, std::to_chars(digits, digits + sizeof digits, step.index).ptr);
        } else if (needsPointerEscape(*step.key)) {
            pointer.append(escapePointerToken(*step.key));
        } else {
            pointer.append(*step.key);
        }
    }
    return pointer;
}

} // namespace

// Recurses depth first and gathers without loading anything. The steps vector is one stack shared
// by all levels: each push is matched by a pop, so it spells the path to the current value
// whenever pointerOf is called.
void FileLoader::collectReferences(const OpenAPIValue& value, std::int64_t file, std::vector<Step>& steps, bool inNameMap,
                                   std::vector<Reference>& into, std::vector<Reference>& ids) const
{
    if (const auto* elements = value.arrayValue()) {
        for (std::size_t i = 0; i < elements->size(); ++i) {
            const auto& element = (*elements)[i];
            // A scalar can't hold a reference, so no step is spent on it.
            if (!element.isObject() && !element.isArray())
                continue;
            steps.push_back(Step{nullptr, i});
            // Elements of an array have no names, so they are ordinary structure whatever the
            // array stood in.
            collectReferences(element, file, steps, false, into, ids);
            steps.pop_back();
        }
        return;
    }
    const auto* object = value.objectValue();
    if (!object)
        return;
    // In a name map "$ref" and "$id" would be names the user chose, so neither is read as a
    // keyword.
    if (!inNameMap) {
        // One pass for both keywords: most objects hold neither.
        const OpenAPIValue* reference = nullptr;
        const OpenAPIValue* id = nullptr;
        for (const auto& entry : *object) {
            if (entry.key.size() == 4 && entry.key == "$ref")
                reference = &entry.value;
            else if (entry.key.size() == 3 && entry.key == "$id")
                id = &entry.value;
        }
        // Only a reference with a file part can name a file to read; the pointer is made just for those.
        if (reference && reference->isString()) {
            const auto& text = *reference->stringValue();
            // An empty text or one starting with "#" stays within its own file and needs no
            // loading.
            if (!text.empty() && text.front() != '#')
                into.push_back({text, file, pointerOf(steps)});
        }
        if (readsSchemaIDs && id && id->isString())
            ids.push_back({*id->stringValue(), file, pointerOf(steps)});
    }
    const auto& rules = memberRules();
    for (const auto& entry : *object) {
        if (!entry.value.isObject() && !entry.value.isArray())
            continue;
        bool nameMap = false;
        // The key rules hold only outside a name map. A schema called "default" under "schemas" is
        // still walked, because its key is a name there and not the keyword.
        if (!inNameMap) {
            const std::string_view key = entry.key;
            // Extensions are skipped with everything below them.
            if (key.starts_with("x-"))
                continue;
            if (const auto rule = rules.find(key); rule != rules.end()) {
                if (rule->second == MemberRule::data)
                    continue;
                // As an object in OpenAPI 3.x, "examples" maps names to objects that may be
                // references. As an array, or in Swagger 2.0, it holds plain data.
                if (key == "examples" && (swagger || entry.value.isArray()))
                    continue;
                nameMap = true;
            }
        }
        // The step borrows the key's address, which holds because the object outlives the
        // recursion and the step is popped right after it.
        steps.push_back(Step{&entry.key, 0});
        collectReferences(entry.value, file, steps, nameMap, into, ids);
        steps.pop_back();
    }
}

void FileLoader::checkRoomFor(std::int64_t byteCount, const fs::path& url) const
{
    if (m_bytes + byteCount > m_options.maxBytes)
        failTooLarge(url);
}

// Every outcome but a passed limit lets the read go on: the file is added, was there already, or
// leaves an issue at the place of the reference.
void FileLoader::loadReference(const std::string& filePart, std::int64_t from, const std::string& pointer)
{
    const auto where = location(filePart, files[static_cast<std::size_t>(from)].url);
    switch (where.kind) {
    case Location::Kind::remote:
        addIssue(from, pointer, tr("refers to %1, on the network: addresses are never fetched", {filePart}));
        return;
    case Location::Kind::noBase:
        addIssue(from, pointer,
                 tr("refers to the file %1, but the document was read with no address to find it from", {filePart}));
        return;
    case Location::Kind::local:
        break;
    }
    // Links and ".." are resolved before the checks below, so a file reached by two spellings is
    // loaded once and a link is judged by where it leads.
    const auto path = canonicalPath(where.url);
    if (fileIndex.contains(path))
        return;
    // The byte after the folder must be "/": "/specs" admits "/specs/a.yaml" but not
    // "/specs-old/a.yaml". The folder "/" is its own case, since its paths have no second "/" at
    // that spot.
    const bool inside = m_allowedFolder
                     && (path == *m_allowedFolder || *m_allowedFolder == "/"
                         || (path.size() > m_allowedFolder->size() && path.starts_with(*m_allowedFolder)
                             && path[m_allowedFolder->size()] == '/'));
    if (!inside) {
        addIssue(from, pointer, tr("refers to %1, outside the folder references may read", {filePart}));
        return;
    }
    // Only a regular file is read (a FIFO or device is refused without blocking), and only
    // when it fits in what is left of the byte budget.
    std::string data;
    try {
        // Clamped at zero because a negative number cast to size_t would become a huge allowance.
        const auto room = std::max<std::int64_t>(0, m_options.maxBytes - m_bytes);
        // Reads the resolved path, the one the folder test was made on, and not where.url.
        data = KelvorPlatform::readFile(path, static_cast<std::size_t>(room));
    } catch (const KelvorPlatform::FileError& error) {
        if (error.kind() == KelvorPlatform::FileError::Kind::tooLarge)
            failTooLarge(where.url);
        addIssue(from, pointer, tr("refers to %1, which can't be read", {filePart}));
        return;
    }
    OpenAPIValue value;
    bool mayNameOthers = true;
    try {
        value = parseWithinBudget(data, where.url, mayNameOthers);
    } catch (const OpenAPIError& error) {
        if (error.kind == OpenAPIError::Kind::tooLarge)
            throw;   // the document as a whole is past the limit
        addIssue(from, pointer, tr("refers to %1: %2", {filePart, error.description()}));
        return;
    }
    // The unresolved address is stored, so references inside a linked file are found from the
    // folder that holds the link. The index entry made in add uses the resolved path.
    add(OpenAPIFile{where.url, std::move(value)}, static_cast<std::int64_t>(data.size()), mayNameOthers);
}

// MARK: Reading a document

OpenAPIDocument OpenAPIDocument::read(const fs::path& file, const OpenAPIReadOptions& options)
{
    // Made absolute first, so relative references have a full folder to start from.
    const fs::path url = fs::absolute(file).lexically_normal();
    std::string data;
    try {
        // The limit is given to the read itself, so a file that passes it is refused here and
        // never parsed.
        data = KelvorPlatform::readFile(url, static_cast<std::size_t>(std::max<std::int64_t>(0, options.maxBytes)));
    } catch (const KelvorPlatform::FileError& error) {
        if (error.kind() == KelvorPlatform::FileError::Kind::tooLarge)
            throw OpenAPIError(OpenAPIError::Kind::tooLarge, url, std::nullopt, std::nullopt,
                               limitMessage(options.maxFiles, options.maxBytes));
        throw OpenAPIError(OpenAPIError::Kind::unreadable, url, std::nullopt, std::nullopt,
                           tr("can't be read: ") + error.description());
    }
    return read(data, url, options);
}

OpenAPIDocument OpenAPIDocument::read(std::string_view data, const std::optional<fs::path>& url, const OpenAPIReadOptions& options)
{
    // Stays empty for a document given as bytes alone; its relative references then end as noBase
    // issues.
    std::optional<fs::path> standardised;
    if (url)
        standardised = fs::absolute(*url).lexically_normal();
    FileLoader loader(options, standardised);
    // A document past the byte limit fails as it would after parsing, without the parse.
    if (static_cast<std::int64_t>(data.size()) > options.maxBytes)
        throw OpenAPIError(OpenAPIError::Kind::tooLarge, standardised, std::nullopt, std::nullopt,
                           limitMessage(options.maxFiles, options.maxBytes));
    try {
        bool mayNameOthers = true;
        // The root draws on the same value budget as the files loaded after it.
        auto root = loader.parseWithinBudget(data, standardised, mayNameOthers);
        auto version = FileLoader::checkVersion(root, standardised);
        // Both flags depend on the root's version and hold for every file it leads to.
        loader.swagger = version == "2.0";
        loader.readsSchemaIDs = schemaDialectOf(version) == OpenAPISchemaDialect::jsonSchema2020;
        // The root gets index 0, where the walk begins.
        loader.add(OpenAPIFile{standardised, std::move(root)}, static_cast<std::int64_t>(data.size()), mayNameOthers);
        loader.loadReferencedFiles();
        // The loader's lists are moved out, so it must not be used after this.
        DocumentBuilder builder(std::move(loader.files), std::move(loader.fileIndex), std::move(loader.schemaIDs),
                                loader.issues.take());
        return builder.build(version);
    } catch (const std::bad_alloc&) {
        // The value budget keeps well within memory; this stays the promised error should
        // memory run out all the same.
        throw OpenAPIError(OpenAPIError::Kind::tooLarge, standardised, std::nullopt, std::nullopt,
                           tr("the document is too large for the memory available"));
    }
}

} // namespace Davazure
