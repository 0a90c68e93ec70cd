/*
 * Fills in the texts and height of a choose-files list and keeps its ticks. A path picked by hand
 * goes through addedByHand, which checks that it lies inside the repository, then tests its
 * content and gives either an entry or a message to show. addEntry lists and ticks such an entry,
 * while setChosen changes single ticks. Both work on the request passed in, where found holds the
 * entries and chosen the paths of the ticked ones; nothing is kept here between calls.
 */
#include <KelvorTrevix/model/git/ChooseFilesTexts.h>

#include <KelvorTrevix/model/shared/OutsideText.h>
#include <TrevixKit/v3/EnvironmentV3.h>
#include <platform/Translate.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace KelvorTrevix::ChooseFilesTexts {

using KelvorPlatform::tr;
using TrevixKit::FoundFile;
namespace fs = std::filesystem;

namespace {

bool endsWithJSON(std::string path)
{
    // tolower needs a value in the unsigned char range, which a plain char from a UTF-8 name may
    // not be. The path is a copy, so the caller's keeps its case.
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return path.ends_with(".json");
}

// A folder holding a Collection v3: its definition, or a request file outside ".resources/".
bool isV3Folder(const fs::path& folder)
{
    std::error_code error;
    // The error_code forms don't throw: a folder that can't be opened or walked further ends the
    // loop and counts as no collection. Links to folders aren't followed.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::none, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        const std::string relative = fs::relative(it->path(), folder, error).generic_string();
        if (relative == ".resources/definition.yaml")
            return true;
        if (relative.ends_with(".request.yaml") && !relative.starts_with(".resources/"))
            return true;
    }
    return false;
}

std::optional<std::string> readSmallFile(const fs::path& file)
{
    std::error_code error;
    const auto size = fs::file_size(file, error);
    // The size is checked before anything is read; exactly 64 MiB still passes.
    if (error || size > 64 * 1024 * 1024)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

int listHeight(const std::vector<FoundFile>& found)
{
    std::set<FoundFile::Kind> kinds;
    for (const auto& entry : found)
        kinds.insert(entry.kind);
    const int height = static_cast<int>(kinds.size()) * 36 + static_cast<int>(found.size()) * 40 + 10;
    // Two kinds with five entries give 72 + 200 + 10 = 282. A single entry's 86 is raised to 120;
    // three kinds with ten entries make 518, cut to 360.
    return std::clamp(height, 120, 360);
}

void setChosen(ChooseFilesRequest& request, const FoundFile& entry, bool chosen)
{
    if (!chosen) {
        request.chosen.erase(entry.path);
        return;
    }
    // This clears the entry's own path too, so the insert has to come after the loop. Only chosen
    // changes, so entry may refer to an element of found.
    if (entry.kind == FoundFile::Kind::globals)
        for (const auto& other : request.found)
            if (other.kind == FoundFile::Kind::globals)
                request.chosen.erase(other.path);
    request.chosen.insert(entry.path);
}

bool isV3(const std::string& path)
{
    return !endsWithJSON(path);
}

std::string sectionTitle(FoundFile::Kind kind)
{
    switch (kind) {
    case FoundFile::Kind::collection: return tr("Collections");
    case FoundFile::Kind::environment: return tr("Environments");
    case FoundFile::Kind::globals: return tr("Globals");
    }
    return {};
}

std::string confirmButton(const ChooseFilesRequest& request)
{
    return request.space ? tr("Done") : tr("Open");
}

std::string intro(const ChooseFilesRequest& request)
{
    if (request.found.empty())
        return tr("No collection or environment files in this repository. Choose a collection file, or create a folder for a team "
                  "space in it, such as api.");
    return tr("Choose the collection and environment files to show; your choice stays on this computer.");
}

std::variant<FoundFile, std::string> addedByHand(const fs::path& top, const fs::path& chosen)
{
    std::error_code error;
    // Links resolved on both sides: a link that leads outside the repository stays outside.
    std::string topPath = fs::weakly_canonical(top, error).generic_string();
    if (error)
        topPath = top.generic_string();
    // The closing slash keeps a sibling out: "/a/repo-old/x.json" doesn't start with "/a/repo/",
    // and neither does "/a/repo" itself. It also leaves the relative path below without a leading
    // slash.
    if (!topPath.ends_with('/'))
        topPath += '/';
    const std::string chosenPath = fs::weakly_canonical(chosen, error).generic_string();
    // A top with a trailing slash has an empty filename, so "/a/repo/" takes "repo" from its
    // parent path.
    const std::string topName = top.filename().empty() ? top.parent_path().filename().string() : top.filename().string();
    if (error || !chosenPath.starts_with(topPath))
        return tr("Choose a file inside “%1”.", {shownName(topName)});
    const std::string relative = chosenPath.substr(topPath.size());
    const std::string chosenName = fs::path(chosenPath).filename().string();
    if (fs::is_directory(chosenPath, error)) {
        if (isV3Folder(chosenPath))
            return FoundFile::named(relative, FoundFile::Kind::collection, top);
        return tr("“%1” isn’t a Collection v3 folder. Choose the folder with its requests, in postman/collections.", {shownName(chosenName)});
    }
    if (auto data = readSmallFile(chosenPath)) {
        if (!endsWithJSON(relative)) {
            try {
                // Only whether this throws matters; what it returns is dropped.
                TrevixKit::EnvironmentV3::read(*data, relative);
                return FoundFile::named(relative, FoundFile::Kind::environment, top);
            } catch (const std::exception&) {
                // Not an environment of that kind: maybe a Collection v2 file.
            }
        }
        if (auto found = FoundFile::fromData(relative, *data))
            return *found;
    }
    return tr("“%1” isn’t a Collection v2 or an environment file.", {shownName(chosenName)});
}

void addEntry(ChooseFilesRequest& request, const FoundFile& entry)
{
    if (std::ranges::none_of(request.found, [&](const auto& listed) { return listed.path == entry.path; }))
        request.found.push_back(entry);
    request.chosen.insert(entry.path);
}

} // namespace KelvorTrevix::ChooseFilesTexts
