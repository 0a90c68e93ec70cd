#pragma once
#include <TrevixKit/model/JSONValue.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorPlatform {
class UserDefaults;
}

namespace KelvorTrevix {

// A folder of collection files that the application opens as a whole: the personal space,
// or a team space the user added (a folder in the workspace layout, or a code repository
// with chosen collection files). The list of team spaces lives in the user defaults; every
// operation reads it afresh and every change writes the whole list back. Main thread.
struct Space {
    static constexpr std::string_view personalID = "personal";
    static constexpr std::string_view teamSpacesKey = "teamSpaces";
    static constexpr std::string_view currentSpaceKey = "currentSpace";
    static constexpr std::string_view cloneParentKey = "cloneParent";

    std::string id;     // "personal", or a team space's lower-case UUID text
    std::string path;   // the space's folder
    std::optional<std::vector<std::string>> files;   // a code repository's chosen collection files

    // The space the application always has: "Personal" in the application folder.
    static Space personal();
    // Where the space keeps its local state ("Spaces/<id>" in the application folder); makes nothing.
    std::filesystem::path dataFolder() const;
    // Writes "seen-files.json" (a sorted compact JSON array) into the data folder, atomically;
    // failures leave the previous file as it was and are not reported.
    void saveSeenFiles(const std::set<std::string>& paths) const;
    // What "seen-files.json" holds; none when it is missing, unreadable or not a list of texts.
    std::optional<std::set<std::string>> seenFiles() const;

    // The saved team spaces in their saved order; empty when the value is absent or unreadable.
    static std::vector<Space> teamSpaces(const KelvorPlatform::UserDefaults&);
    static void saveTeamSpaces(const std::vector<Space>&, KelvorPlatform::UserDefaults&);
    // The saved team space of that folder (its chosen files replaced when other files are
    // given), or a new one with a fresh id appended to the list.
    static Space addTeamSpace(const std::filesystem::path& folder, const std::optional<std::vector<std::string>>& files,
                              KelvorPlatform::UserDefaults&);
    // Every saved entry with the space's id becomes the space; the list is written back and
    // the space returned, listed or not.
    static Space updateTeamSpace(const Space&, KelvorPlatform::UserDefaults&);
    static Space relocateTeamSpace(std::string_view id, const std::optional<std::vector<std::string>>& files,
                                   const std::filesystem::path& folder, KelvorPlatform::UserDefaults&);
    // Takes the space off the list; its folder and files stay.
    static void removeTeamSpace(std::string_view id, KelvorPlatform::UserDefaults&);

    // Whether the folder is no longer usable; never for the personal space.
    bool isMissing() const;
    // Whether a folder can serve a team space with these chosen files.
    static bool folderMatches(const std::filesystem::path& folder, const std::optional<std::vector<std::string>>& files);

    // The space to open at start-up and, when a remembered team space had to be passed over,
    // the sentence that says so.
    struct Current;
    static Current current(const KelvorPlatform::UserDefaults&);

    std::string name() const;       // "Personal", or the folder's name
    std::string location() const;   // "Only on this computer", or the path with "~" for home
    // A path as shown to the user: the home folder at its start written "~".
    static std::string shownPath(const std::filesystem::path&);
    // The name, followed by " — " and the location when another space of the list shares it.
    std::string displayName(const std::vector<Space>& among) const;
    static std::optional<std::filesystem::path> cloneParent(const KelvorPlatform::UserDefaults&);

    // The JSON object with "id", "path" and, when present, "files". decode throws
    // std::invalid_argument for a value that is not a space.
    static Space decode(const KelvorJSON::JSONValue&);
    KelvorJSON::JSONValue encode() const;

    bool operator==(const Space&) const = default;
};

struct Space::Current {
    Space space;
    std::optional<std::string> problem;
};

} // namespace KelvorTrevix

template<>
struct std::hash<KelvorTrevix::Space> {
    std::size_t operator()(const KelvorTrevix::Space&) const noexcept;
};
