#pragma once
// The folder a clone goes into: its name from the address, made with one mkdir, and removed
// after a failed or cancelled clone only while it is still the folder made here.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

namespace KelvorTrevix::CloneRun {

// The last piece of the address without ".git"; "repository" when nothing is left.
std::string folderName(std::string_view address);

// A folder made for a clone, known by its device and inode.
struct Target {
    std::filesystem::path path;
    dev_t device = 0;
    ino_t inode = 0;
};

// Makes the folder; an existing file or folder of that name gives the message to show.
std::variant<Target, std::string> makeTarget(const std::filesystem::path& parent, const std::string& name);
// Removes the target with its contents only while the path is still that folder (not a link,
// not a folder another program put there meanwhile). True when it was removed.
bool removeTarget(const Target& target);

} // namespace KelvorTrevix::CloneRun
