#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace KelvorPlatform {

// The system's file-type catalogue: a shared-mime-info folder (/usr/share/mime), read lazily
// and kept for the life of the object. Types are compared in lower case and aliases lead to
// their canonical type. Only names the catalogue lists in its "types" file are ever turned
// into a path, so a type text from outside (a server's Content-Type) can't reach another
// file. A folder that is missing or unreadable simply knows no types. Any thread.
class MimeTypes {
public:
    explicit MimeTypes(std::filesystem::path folder);
    MimeTypes(const MimeTypes&) = delete;
    MimeTypes& operator=(const MimeTypes&) = delete;
    ~MimeTypes();

    // The catalogue of the system, /usr/share/mime.
    static const MimeTypes& system();

    // The type of a file name extension without its dot ("json" -> "application/json"), by
    // the highest-weighted "*.ext" glob; case matters only for globs marked case-sensitive.
    std::optional<std::string> typeForExtension(std::string_view extension) const;

    // The canonical, lower-case name of a type the catalogue lists, through its aliases
    // ("text/xml" -> "application/xml"); none for a type it does not know.
    std::optional<std::string> canonicalType(std::string_view mimeType) const;

    // The type's preferred extension without its dot: the first plain "*.ext" glob of the
    // type's own definition file (<folder>/<media>/<subtype>.xml), which is the order the
    // type's maintainers chose ("xml" for application/xml, where globs2 lists "rng" first).
    // None for an unknown type, a type without a definition file or without such a glob,
    // and for application/octet-stream, which names no particular kind of file.
    std::optional<std::string> preferredExtension(std::string_view mimeType) const;

private:
    struct Tables;
    const Tables& tables() const;

    std::filesystem::path m_folder;
    mutable std::once_flag m_loaded;
    mutable std::unique_ptr<Tables> m_tables;
    mutable std::mutex m_extensionsMutex;
    mutable std::map<std::string, std::optional<std::string>, std::less<>> m_extensions;
};

} // namespace KelvorPlatform
