#pragma once
// The clone of the add-space sheet without widgets: the folder a clone goes into (its name from
// the address, made with one mkdir, removed after a failed or cancelled clone only while it is
// still the folder made here), the run itself through the open space's answerer, and what the
// sheet says before, during and after it.
#include <KelvorTrevix/model/git/GitModel.h>
#include <TrevixKit/git/GitFailure.h>
#include <TrevixKit/git/GitTool.h>
#include <platform/Task.h>

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace KelvorPlatform {
class UserDefaults;
}

namespace KelvorTrevix::CloneRun {

// The last piece of the address without ".git"; "repository" when nothing is left.
std::string folderName(std::string_view address);

// A folder made for a clone, known by its device and inode.
struct Target {
    std::filesystem::path path;
    dev_t device = 0;
    ino_t inode = 0;
};

// Makes the folder, and the missing folders above it (readable by the user alone); an existing
// file or folder of that name, or a folder that can't be made, gives the message to show.
std::variant<Target, std::string> makeTarget(const std::filesystem::path& parent, const std::string& name);
// Removes the target with its contents only while the path is still that folder (not a link,
// not a folder another program put there meanwhile). True when it was removed.
bool removeTarget(const Target& target);

// ---- The form

// The folder the sheet starts in: the remembered one, else `documents`.
std::filesystem::path startParent(const KelvorPlatform::UserDefaults& defaults, const std::filesystem::path& documents);
// A path as the "Where" row shows it: the home folder as "~".
std::string shownPath(const std::filesystem::path& path, const std::optional<std::filesystem::path>& home);
// Clone is offered while the trimmed address holds something and git is found.
bool canClone(std::string_view address, bool gitFound);
// The message under the form for a failed clone, by git's reason, ending with its own words.
std::string failureMessage(TrevixKit::GitFailure::Reason reason, std::string_view summary);

// ---- The run

// A clone ready to run: its folder made, the answerer reset, the tool built.
struct Prepared {
    Target target;
    std::string address;
    TrevixKit::GitTool tool;
};
// Steps before a clone: nothing (monostate) without git; the message for a target that exists
// or can't be made. Stops a running fetch first: it would reset the answerer the clone uses.
std::variant<std::monostate, Prepared, std::string> prepare(GitModel& git, const std::filesystem::path& parent,
                                                            std::string_view address);

struct Finished {
    std::optional<std::filesystem::path> cloned;
    // The message to show; none after a cancel (of the run or of a prompt).
    std::optional<std::string> error;
};
// Clones; a first attempt refused after git dropped the token it was given gets one more.
// `progress` gets each piece of git's progress on the executor. A failure or a cancel removes
// the target (only while it is still the folder made here). On success `cloneParent` is
// remembered. Never throws: a cancel of the task gives neither folder nor message.
KelvorPlatform::Task<Finished> run(std::shared_ptr<GitModel> git, Prepared prepared,
                                   std::function<void(std::string)> progress);

// ---- The finished clone

// "Found 1 collection and 2 environments." with the reminder of empty secret values.
std::string foundSentence(std::int64_t collections, std::int64_t environments, std::int64_t secrets);
struct Outcome {
    std::string message;
    bool ok = false;
    bool operator==(const Outcome&) const = default;
};
// What the cloned folder is, read without touching anything of this computer.
Outcome outcome(const std::filesystem::path& cloned);

} // namespace KelvorTrevix::CloneRun
