#pragma once
// The Import sheet's texts and work: chosen or dropped files and folders, and pasted text,
// brought into the open space. Reading and recognising run on the worker pool; everything
// that touches the model runs on its executor.
#include <platform/Task.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorTrevix {

class AppModel;

namespace ImportSheet {

struct Texts {
    std::string title;        // "Import"
    std::string dropText;     // what the drop zone takes
    std::string chooseFiles;  // "Choose Files…"
    std::string pasteLabel;
    std::string cancel;
    std::string import;
};
Texts texts();

// The example command the empty paste field shows (not translated: it is a command).
std::string pastePlaceholder();

// Import is offered once the text holds more than white space and line breaks; the text then
// goes to the importer as typed.
bool canImportPasted(std::string_view text);

// The problem line of a dropped address that is not a file or folder on this computer: it is
// never fetched.
std::string notAFileProblem(std::string_view url);

// Lines shown under the paste field: one per failed item, in the order given.
std::string problemText(const std::vector<std::string>& lines);

} // namespace ImportSheet

// Imports a list of chosen or dropped places, in order. Folders (followed through links; a
// place whose kind can't be read counts as a file) go together to the model's Collection v3
// folder import, which reports on its own. Each file is read and recognised on a worker (FIFOs
// and devices are refused at once), with the space's folder as the only place an OpenAPI
// document may load references from when the file lies inside it; each success joins the
// space through AppModel::addImported. Gives one line per failed file: its name, ": " and the
// reason. The model must outlive the task (cancel it first). Main thread.
KelvorPlatform::Task<std::vector<std::string>> importURLs(AppModel& model, std::vector<std::filesystem::path> urls);

// Imports pasted text (recognised on a worker); none when it was added to the space, else the
// importer's sentence. The model must outlive the task. Main thread.
KelvorPlatform::Task<std::optional<std::string>> importPasted(AppModel& model, std::string text);

} // namespace KelvorTrevix
