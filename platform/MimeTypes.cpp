/*
 * Answers questions about MIME types from the text files of a shared-mime-info folder. The first
 * lookup reads three index files into hash tables under a once-flag; from then on the tables are
 * only read, so lookups take no lock for them. A type's preferred extension goes further: the name
 * is resolved to its canonical form, that type's XML definition is parsed, and the answer, even an
 * empty one, is kept in a map guarded by a mutex. A file that fails to read with an Error counts
 * as empty, so its types are simply unknown.
 */
#include <platform/MimeTypes.h>

#include <platform/Files.h>
#include <platform/Text.h>

#include <expat.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace KelvorPlatform {

namespace {

// The catalogue's own files are small; anything far larger is not a catalogue file.
constexpr std::size_t maxCatalogueBytes = 16 * 1024 * 1024;
constexpr std::size_t maxTypeFileBytes = 1024 * 1024;

std::string readCatalogueFile(const std::filesystem::path& path, std::size_t limit)
{
    try {
        return readFile(path, limit);
    } catch (const Error&) {
        return {};   // a missing or unreadable catalogue knows nothing
    }
}

// Gives views into the text, copying nothing. Empty lines and those starting with "#" are dropped,
// and a carriage return before the line feed is cut off: "a\r\n#b\nc" gives "a" and "c".
std::vector<std::string_view> lines(std::string_view text)
{
    std::vector<std::string_view> result;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty() && line.front() != '#')
            result.push_back(line);
        // The last line may lack a line feed. Without this exit, npos + 1 would wrap to 0, remove
        // nothing and read the same line for ever.
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return result;
}

// Empty pieces are kept, so a field's position stays meaningful: "50::*.c" gives "50", "" and
// "*.c". An empty line gives one empty field.
std::vector<std::string_view> fields(std::string_view line, char separator)
{
    std::vector<std::string_view> result;
    while (true) {
        const auto end = line.find(separator);
        result.push_back(line.substr(0, end));
        if (end == std::string_view::npos)
            return result;
        line.remove_prefix(end + 1);
    }
}

// "*.ext" with nothing else that matches several names: the extension, else none.
std::optional<std::string_view> plainExtension(std::string_view pattern)
{
    // The search starts at 2 to pass over the leading star. "*.tar.gz" gives "tar.gz", while "*."
    // and "*.[ch]" give none.
    if (pattern.size() <= 2 || !pattern.starts_with("*.") || pattern.find_first_of("*?[", 2) != std::string_view::npos)
        return std::nullopt;
    return pattern.substr(2);
}

// The glob patterns of one type definition file, in the file's order. Malformed XML gives
// those read before the fault.
std::vector<std::string> globPatterns(std::string_view xml)
{
    // Expat takes plain function pointers, so the handlers below capture nothing and reach this
    // state through the user data pointer.
    struct State {
        int depth = 0;
        std::vector<std::string> patterns;
    } state;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (!parser)
        return {};
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            auto& state = *static_cast<State*>(data);
            // Counted before any return, because the end handler lowers the depth for every
            // element. The root is at 1, so a glob is at 3 inside mime-info and at 2 when
            // mime-type is the root.
            ++state.depth;
            // <mime-info>? <mime-type> <glob pattern="…"/>: a glob directly inside the type.
            if (state.depth > 3 || std::string_view(name) != "glob")
                return;
            for (const XML_Char** attribute = attributes; attribute[0] && attribute[1]; attribute += 2) {
                if (std::string_view(attribute[0]) == "pattern")
                    state.patterns.emplace_back(attribute[1]);
            }
        },
        [](void* data, const XML_Char*) { --static_cast<State*>(data)->depth; });
    // XML_TRUE says that this is the whole document. The length is an int, which the 1 MiB limit
    // for definition files fits easily.
    XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE);
    XML_ParserFree(parser);
    // A member of a local is not moved implicitly; without std::move the vector would be copied.
    return std::move(state.patterns);
}

} // namespace

// Filled once by tables() and constant afterwards. Entries go in with emplace, so the first one
// for a key stays and later duplicates are ignored.
struct MimeTypes::Tables {
    std::unordered_set<std::string> types;                    // canonical names
    std::unordered_map<std::string, std::string> aliases;     // alias -> canonical
    std::unordered_map<std::string, std::string> extensions;  // lower-case extension -> type
    std::unordered_map<std::string, std::string> exactExtensions;   // case-sensitive globs
};

MimeTypes::MimeTypes(std::filesystem::path folder)
    : m_folder(std::move(folder))
{
}

// Defined here, where Tables is a complete type, as the unique_ptr member needs that to delete it.
MimeTypes::~MimeTypes() = default;

const MimeTypes& MimeTypes::system()
{
    static const MimeTypes catalogue("/usr/share/mime");
    return catalogue;
}

const MimeTypes::Tables& MimeTypes::tables() const
{
    // Threads arriving during the load wait for it. The tables are built in a local and stored
    // last, so if an exception escapes, m_tables stays empty and the next call tries again.
    std::call_once(m_loaded, [this] {
        auto tables = std::make_unique<Tables>();
        // The lines are views into these texts, which must outlive the loops.
        const std::string typesText = readCatalogueFile(m_folder / "types", maxCatalogueBytes);
        const std::string aliasesText = readCatalogueFile(m_folder / "aliases", maxCatalogueBytes);
        const std::string globsText = readCatalogueFile(m_folder / "globs2", maxCatalogueBytes);
        for (auto line : lines(typesText))
            tables->types.insert(asciiLowercased(line));
        for (auto line : lines(aliasesText)) {
            // A line holds the alias, a space and the canonical name, as in "text/xml
            // application/xml"; one without a space is skipped.
            const auto space = line.find(' ');
            if (space != std::string_view::npos)
                tables->aliases.emplace(asciiLowercased(line.substr(0, space)), asciiLowercased(line.substr(space + 1)));
        }
        // weight:type:glob[:flags…], highest weight first: the first type named for an
        // extension is the one that wins.
        for (auto line : lines(globsText)) {
            const auto parts = fields(line, ':');
            if (parts.size() < 3)
                continue;
            const auto extension = plainExtension(parts[2]);
            if (!extension)
                continue;
            bool caseSensitive = false;
            if (parts.size() > 3) {
                const auto flags = fields(parts[3], ',');
                caseSensitive = std::find(flags.begin(), flags.end(), "cs") != flags.end();
            }
            // "50:text/x-c++src:*.C:cs" is stored under "C" in the exact table, and
            // "50:text/x-csrc:*.c" under "c" in the other, so the two don't collide.
            if (caseSensitive)
                tables->exactExtensions.emplace(std::string(*extension), std::string(parts[1]));
            else
                tables->extensions.emplace(asciiLowercased(*extension), std::string(parts[1]));
        }
        m_tables = std::move(tables);
    });
    return *m_tables;
}

std::optional<std::string> MimeTypes::typeForExtension(std::string_view extension) const
{
    if (extension.empty())
        return std::nullopt;
    const auto& catalogue = tables();
    // The exact spelling is tried first. Otherwise "C" would be lowercased to "c" and find that
    // entry instead of its own case-sensitive one.
    if (auto found = catalogue.exactExtensions.find(std::string(extension)); found != catalogue.exactExtensions.end())
        return found->second;
    if (auto found = catalogue.extensions.find(asciiLowercased(extension)); found != catalogue.extensions.end())
        return found->second;
    return std::nullopt;
}

std::optional<std::string> MimeTypes::canonicalType(std::string_view mimeType) const
{
    const auto& catalogue = tables();
    std::string name = asciiLowercased(mimeType);
    // Follows one alias step, not a chain. The name it leads to must itself be listed, so an alias
    // to an unlisted type gives none.
    if (auto alias = catalogue.aliases.find(name); alias != catalogue.aliases.end())
        name = alias->second;
    if (!catalogue.types.contains(name))
        return std::nullopt;
    return name;
}

std::optional<std::string> MimeTypes::preferredExtension(std::string_view mimeType) const
{
    // Resolved first, so that a type and its aliases share one remembered answer.
    const auto name = canonicalType(mimeType);
    if (!name || *name == "application/octet-stream")
        return std::nullopt;
    {
        // The lock ends with this block and is not held while the definition is read and parsed,
        // so a slow disk doesn't hold up other lookups. A remembered answer may be an empty
        // optional, which saves reading the file again.
        std::lock_guard lock(m_extensionsMutex);
        if (auto known = m_extensions.find(*name); known != m_extensions.end())
            return known->second;
    }
    // The name is one the catalogue lists (never text from outside as such), and a listed
    // name has exactly one "/" between two non-empty parts; anything else has no file.
    std::optional<std::string> extension;
    const auto slash = name->find('/');
    // Names such as "a/b/c" or "a/..b" fail the test, open no file and are remembered as having no
    // extension.
    const bool plainName = slash != std::string::npos && slash > 0 && slash + 1 < name->size()
        && name->find('/', slash + 1) == std::string::npos && name->find("..") == std::string::npos;
    if (plainName) {
        const auto file = m_folder / name->substr(0, slash) / (name->substr(slash + 1) + ".xml");
        const std::string definition = readCatalogueFile(file, maxTypeFileBytes);
        for (const auto& pattern : globPatterns(definition)) {
            if (auto plain = plainExtension(pattern)) {
                extension = std::string(*plain);
                break;
            }
        }
    }
    // Two threads may have read the same definition meanwhile; emplace keeps the first answer, and
    // the second thread returns its own.
    std::lock_guard lock(m_extensionsMutex);
    m_extensions.emplace(*name, extension);
    return extension;
}

} // namespace KelvorPlatform
