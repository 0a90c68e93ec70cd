#pragma once
// Edits made while git changes the space's files. Saving leaves the files alone until git is
// done; meanwhile each save pass keeps what it would have written in a journal in the space's
// local folder, so that a kill in the middle loses none of it. The next start applies the
// journal as its first save (after a pull cut short is put back), and a save that wrote
// everything removes it.
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/VariableEnvironment.h>
#include <platform/Task.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {
class WorkspaceFiles;
}

namespace KelvorTrevix {

class AppModel;

struct KeptEdits {
    static constexpr std::string_view fileName = "kept-edits.json";

    std::vector<TrevixKit::Collection> collections;
    // The kept collections as last read or written, where known: what the edits started from.
    std::vector<TrevixKit::Collection> bases;
    std::vector<TrevixKit::VariableEnvironment> environments;   // the globals among them, by scope
    std::set<std::string> removedCollections;
    std::set<std::string> removedEnvironments;

    bool empty() const;
    // Secret values are emptied: they live in the keyring only.
    std::string encode() const;
    // A whole journal or an exception: never part of one.
    static KeptEdits decode(std::string_view bytes);
};

// A kept collection over the one git left: with the same tree as its base (only contents
// edited), the items and collection fields the user changed go over git's version and the rest
// stays git's; a tree the user reshaped is taken whole.
TrevixKit::Collection keptOver(TrevixKit::Collection left, const TrevixKit::Collection& base, const TrevixKit::Collection& mine);

std::filesystem::path keptEditsFile(const TrevixKit::WorkspaceFiles&);

// While saving waits for git: what the pass would write goes to the journal, secret values to
// the keyring as a save stores them. Nothing to keep leaves the journal as it is.
void keepEdits(AppModel&);
// After a save pass that met no error and left nothing frozen: the journal is written out and
// goes, unless it still waits for a pull cut short to be put back.
void dropKeptEdits(AppModel&);
// Whether the space has a pull cut short whose recovery must come before the journal.
bool pullAwaitsRecovery(const TrevixKit::WorkspaceFiles&);
// A journal left by a kill goes over the model's state as the user's latest edits, marked for
// saving; units in `skip` (edited since the start) keep the model's. A journal that can't be
// read is moved aside and reported, nothing of it applied. Returns the ids of the units applied.
std::set<std::string> applyKeptEdits(AppModel&, const std::set<std::string>& skip = {});
// Applies the journal and saves in a pass of its own, awaited; the journal goes once its units
// are written, even while a pull cut short still waits to be put back. `app` is not touched
// once it has ended meanwhile.
KelvorPlatform::Task<void> restoreKeptEdits(AppModel& app, std::set<std::string> skip = {});

} // namespace KelvorTrevix
