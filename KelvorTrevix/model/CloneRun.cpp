/*
 * Turns a clone address into a folder name, creates that folder and later deletes it. makeTarget
 * records the device and inode of what it made, and removeTarget compares them with what the path
 * holds at that moment, so a Target has to come back unchanged for its folder to be removed.
 */
#include <KelvorTrevix/model/CloneRun.h>

#include <KelvorTrevix/model/GitSheetTexts.h>
#include <platform/Translate.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace KelvorTrevix::CloneRun {

using KelvorPlatform::tr;
namespace fs = std::filesystem;

std::string folderName(std::string_view address)
{
    std::string text = GitSheetTexts::trimmed(address);
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    const auto pieces = GitSheetTexts::addressPieces(text);
    std::string name = pieces.empty() ? std::string("repository") : pieces.back();
    // A last piece "tools.git" is cut to "tools"; one that is just ".git" becomes empty, which the
    // return below turns into "repository".
    if (name.ends_with(".git"))
        name.resize(name.size() - 4);
    return name.empty() ? std::string("repository") : name;
}

std::variant<Target, std::string> makeTarget(const fs::path& parent, const std::string& name)
{
    const fs::path path = parent / name;
    const auto exists = [&] { return tr("There’s already a folder called “%1” there. Choose another place.", {name}); };
    // One mkdir: it fails on anything already there, so nothing of another program is taken over.
    if (::mkdir(path.c_str(), 0755) != 0) {
        if (errno == EEXIST)
            return exists();
        return tr("Couldn’t make the folder “%1”: %2", {name, std::string(std::strerror(errno))});
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return tr("Couldn’t make the folder “%1”: %2", {name, std::string(std::strerror(errno))});
    return Target {path, info.st_dev, info.st_ino};
}

bool removeTarget(const Target& target)
{
    struct stat info {};
    // lstat describes a link itself, so a link at this path fails the directory test even when it
    // leads to the folder made here.
    if (::lstat(target.path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_dev != target.device
        || info.st_ino != target.inode)
        return false;
    std::error_code error;
    // remove_all does not follow links inside the folder: it removes the links themselves.
    fs::remove_all(target.path, error);
    // An error during the removal gives false, though part of the contents may already be gone.
    return !error;
}

} // namespace KelvorTrevix::CloneRun
