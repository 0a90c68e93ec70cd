#pragma once
#include <platform/FileOperations.h>

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorPlatform {

// A change of many files in one folder that lands whole or not at all.
//
// Prepare: everything new (copied trees, new file contents) goes into one staging folder
// ".kelvortrevix-<uuid>" directly in the folder, synced; the changes are listed as steps. A
// failure while preparing (a full disk included) removes the staging folder and changes nothing.
// Commit: the step list is written to a journal in the staging folder (unless the change is one
// file written into existing folders, whose single rename needs none); then the steps run, each
// one a rename with one end in the staging folder (an entry taken aside, a staged entry put in
// place, a file replaced after a second name for the old one was kept). A failure undoes the done
// steps in reverse. Progress is appended to a log, so that after a crash recover() can finish
// the steps, or undo them, before anything reads the folder again.
//
// Paths are relative to the folder, "/"-separated; every one must lie inside it (no "..", no
// symbolic link on the way), checked before anything changes. One thread at a time.
class StagedChange {
public:
    static constexpr std::string_view stagingPrefix = ".kelvortrevix-";

    // Makes the staging folder. Throws FileError.
    explicit StagedChange(std::filesystem::path folder, FileOperations& operations = FileOperations::system());
    // Removes the staging folder when commit never ran (or failed before its journal).
    ~StagedChange();
    StagedChange(const StagedChange&) = delete;
    StagedChange& operator=(const StagedChange&) = delete;

    // ---- Preparing: nothing outside the staging folder changes.

    // Copies the file or folder tree at `from` (links kept as links) into the staging folder and
    // returns the staged name. A missing source is notFound.
    std::string stageCopy(std::string_view from);
    // Makes an empty folder in the staging folder for a new tree and returns its staged name:
    // filled with stageFile, it is put in place whole by one place().
    std::string stageFolder();
    // Writes a new file at `relative` (its missing folders made) inside the staged folder
    // `staged` that stageFolder made.
    void stageFile(std::string_view staged, std::string_view relative, std::string_view bytes);
    // From now on, what stageFolder and stageFile make is the owner's alone (0700 folders, 0600
    // files), as everything else in a private folder is.
    void makeOwnerOnly() { m_ownerOnly = true; }
    // Takes the entry at `path` aside when the commit comes to it (skipped when nothing is there);
    // returns the staged name it will have.
    std::string takeAside(std::string_view path);
    // Puts a staged entry at `path` (its missing folders made first); the target must be free.
    // Skipped when the staged entry is missing (taken aside from a path that was empty).
    void place(std::string_view staged, std::string_view path);
    // Writes the bytes at `path`, replacing a file there or making a new one (folders made).
    void write(std::string_view path, std::string_view bytes);
    // Removes the folder at `path` when it is empty or holds only entries named in `ignoring`.
    void removeIfEmpty(std::string_view path, const std::set<std::string>& ignoring);

    std::size_t stepCount() const { return m_steps.size(); }
    // Whether the staging folder still holds what preparing made: a recover of the folder
    // meanwhile removes a change whose commit has not begun.
    bool isIntact() const;

    // Runs the steps and removes the staging folder. Throws the first failure, after undoing.
    void commit();

    // Finishes (or, when that fails, undoes) every change of the folder that a crash interrupted,
    // and removes staging folders left without one. Folders with the prefix that this class did
    // not make are left alone. Throws FileError only when the folder can't be listed.
    static void recover(const std::filesystem::path& folder, FileOperations& operations = FileOperations::system());

    struct Step {
        enum class Kind { takeAside, place, ensureFolder, write, removeIfEmpty };
        Kind kind;
        std::string path;     // in the folder
        std::string staged;   // name in the staging folder
        std::set<std::string> ignoring;
    };

private:
    enum class State { waiting, begun, done, skipped, undone };
    struct Progress {
        State state = State::waiting;
        char variant = ' ';   // write: 'r' replaced, 'n' new
    };

    StagedChange(std::filesystem::path folder, std::filesystem::path staging, FileOperations& operations,
                 std::vector<Step> steps, std::vector<Progress> progress);

    std::filesystem::path full(std::string_view relative) const;
    std::filesystem::path stagedPath(std::string_view name) const;
    std::string newName(char kind);
    void checkInside(std::string_view relative) const;
    void ensureFolders(std::string_view path);
    void record(std::string_view line);
    void writeJournal();
    // Commits a change that is one file written into existing folders with a single rename;
    // false (nothing done) for any other change.
    bool commitSingleWrite();
    // Runs steps from `first` on; throws the failure after undoing.
    void run(std::size_t first);
    void execute(std::size_t index);
    // Undoes every done step in reverse; stops at a failing one (the journal stays for recover).
    bool undo();
    void undoStep(std::size_t index);
    bool isDone(std::size_t index);
    void finish();
    // Removes a finished or undone change's staging folder so that a removal cut off half-way
    // still leaves something recover removes.
    static void removeStaging(FileOperations& operations, const std::filesystem::path& staging);

    std::filesystem::path m_folder;
    std::filesystem::path m_staging;
    FileOperations& m_operations;
    std::vector<Step> m_steps;
    std::vector<Progress> m_progress;
    std::set<std::string> m_ensured;
    std::set<std::string> m_stagedFolders;   // folders made inside staged trees
    bool m_ownerOnly = false;
    std::size_t m_names = 0;
    bool m_journaled = false;
    bool m_finished = false;
};

} // namespace KelvorPlatform
