#include <KelvorTrevix/model/shell/ImportSheet.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <TrevixKit/connections/ConnectionText.h>
#include <TrevixKit/importing/Importer.h>
#include <platform/Error.h>
#include <platform/Translate.h>

#include <system_error>
#include <variant>

namespace KelvorTrevix {

namespace fs = std::filesystem;
using KelvorPlatform::tr;

namespace ImportSheet {

Texts texts()
{
    return {tr("Import"),
            tr("Drop Collection v2.1, OpenAPI or environment files, or a Collection v3 folder, here"),
            tr("Choose Files…"),
            tr("Or paste a cURL command, raw JSON or an OpenAPI file"),
            tr("Cancel"),
            tr("Import")};
}

std::string pastePlaceholder()
{
    return "curl https://api.example.com/users -H 'Accept: application/json'";
}

bool canImportPasted(std::string_view text)
{
    return !TrevixKit::trimWhitespace(text).empty();
}

std::string notAFileProblem(std::string_view url)
{
    return tr("%1: Only files and folders on this computer can be imported.", {shownName(url)});
}

std::string problemText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines) {
        if (!text.empty())
            text += '\n';
        text += line;
    }
    return text;
}

} // namespace ImportSheet

namespace {

std::string reason(const std::exception& error)
{
    if (const auto* described = dynamic_cast<const KelvorPlatform::Error*>(&error))
        return described->description();
    return error.what();
}

// Whether `file` lies below `folder`, both resolved through their links, so a link out of the
// space does not count as inside it.
bool liesInside(const fs::path& file, const fs::path& folder)
{
    std::error_code error;
    const fs::path resolvedFile = fs::weakly_canonical(file, error);
    if (error)
        return false;
    const fs::path resolvedFolder = fs::weakly_canonical(folder, error);
    if (error || resolvedFolder.empty())
        return false;
    auto inner = resolvedFile.begin();
    for (auto part = resolvedFolder.begin(); part != resolvedFolder.end(); ++part, ++inner) {
        if (part->empty())
            continue;   // the trailing separator of a folder path
        if (inner == resolvedFile.end() || *inner != *part)
            return false;
    }
    return inner != resolvedFile.end();
}

struct Sorted {
    std::vector<fs::path> folders;
    std::vector<fs::path> files;
};

Sorted sortPlaces(const std::vector<fs::path>& urls)
{
    Sorted sorted;
    for (const auto& url : urls) {
        std::error_code error;
        if (fs::is_directory(url, error) && !error)
            sorted.folders.push_back(url);
        else
            sorted.files.push_back(url);
    }
    return sorted;
}

using FileOutcome = std::variant<TrevixKit::ImportedItem, std::string>;

// The imported collection's order numbers, given here on the worker: the space gives them to
// items without one when it adds them, and for the thousands of requests an importer leaves
// unnumbered that took tens of milliseconds of the window's thread.
TrevixKit::ImportedItem numbered(TrevixKit::ImportedItem imported)
{
    if (auto* file = std::get_if<TrevixKit::ImportedItem::CollectionFile>(&imported.value))
        file->collection.fillSeq();
    else if (auto* openAPI = std::get_if<TrevixKit::ImportedItem::OpenAPI>(&imported.value))
        openAPI->collection.fillSeq();
    return imported;
}

FileOutcome importOne(const fs::path& file, const std::optional<fs::path>& allowed)
{
    try {
        return numbered(TrevixKit::Importer::importFile(file, allowed));
    } catch (const std::exception& error) {
        return reason(error);
    }
}

} // namespace

KelvorPlatform::Task<std::vector<std::string>> importURLs(AppModel& model, std::vector<fs::path> urls)
{
    const auto busy = model.storeActivity().begin(StoreWork::importing);
    const Sorted sorted = co_await KelvorPlatform::onWorker([urls] { return sortPlaces(urls); });
    if (!sorted.folders.empty())
        model.importCollectionV3Folder(sorted.folders);

    std::vector<std::string> problems;
    for (const auto& file : sorted.files) {
        // The space may change between files: each file is checked against the space open now.
        const fs::path space = model.space->path;
        FileOutcome outcome = co_await KelvorPlatform::onWorker([file, space] {
            const bool inside = !space.empty() && liesInside(file, space);
            return importOne(file, inside ? std::optional<fs::path>(space) : std::nullopt);
        });
        if (auto* imported = std::get_if<TrevixKit::ImportedItem>(&outcome))
            model.addImported(co_await model.prepareImported(std::move(*imported)));
        else
            problems.push_back(file.filename().string() + ": " + std::get<std::string>(outcome));
    }
    co_return problems;
}

KelvorPlatform::Task<std::optional<std::string>> importPasted(AppModel& model, std::string text)
{
    const auto busy = model.storeActivity().begin(StoreWork::importing);
    std::variant<TrevixKit::ImportedItem, std::string> outcome = co_await KelvorPlatform::onWorker(
        [text = std::move(text)]() -> std::variant<TrevixKit::ImportedItem, std::string> {
            try {
                return numbered(TrevixKit::Importer::importText(text));
            } catch (const std::exception& error) {
                return reason(error);
            }
        });
    if (auto* problem = std::get_if<std::string>(&outcome))
        co_return *problem;
    model.addImported(co_await model.prepareImported(std::move(std::get<TrevixKit::ImportedItem>(outcome))));
    // The sheet, which holds the pasted text, closes in a turn of its own.
    co_await KelvorPlatform::sleepFor(KelvorPlatform::Duration::zero());
    co_return std::nullopt;
}

} // namespace KelvorTrevix
