/*
 * Builds each path from environment variables, taking a variable only when it holds an absolute
 * path. The cache folder tries its own variable first and then falls back to a folder under home,
 * while config and data start from home directly. Nothing is cached, so every call reads the
 * environment again.
 */
#include <platform/AppPaths.h>
#include <platform/Files.h>

#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace KelvorPlatform {

namespace fs = std::filesystem;

namespace {

// The XDG rules ignore relative paths: they would depend on the working folder.
std::optional<fs::path> absoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    fs::path path(value);
    if (!path.is_absolute())
        return std::nullopt;
    return path;
}

fs::path baseFolder(const char* variable, const char* homeRelativeDefault)
{
    if (auto path = absoluteVariable(variable))
        return *path;
    return AppPaths::homeFolder() / homeRelativeDefault;
}

} // namespace

fs::path AppPaths::homeFolder()
{
    if (auto home = absoluteVariable("HOME"))
        return *home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system sets no limit; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when no entry matches and leaves found null, so both are checked.
    // pw_dir points into buffer; the returned path copies it before buffer is freed.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir && *found->pw_dir)
        return found->pw_dir;
    return fs::path("/");
}

fs::path AppPaths::configFolder()
{
    return homeFolder() / ".config" / bundleIdentifier;
}

fs::path AppPaths::dataFolder()
{
    return homeFolder() / ".local/share" / bundleIdentifier;
}

fs::path AppPaths::createDataFolder()
{
    const fs::path folder = dataFolder();
    createPrivateFolder(folder);
    return folder;
}

fs::path AppPaths::cacheFolder()
{
    return baseFolder("XDG_CACHE_HOME", ".cache") / bundleIdentifier;
}

fs::path AppPaths::runtimeFolder()
{
    if (auto path = absoluteVariable("XDG_RUNTIME_DIR"))
        return *path;
    if (auto path = absoluteVariable("TMPDIR"))
        return *path;
    return fs::path("/tmp");
}

fs::path AppPaths::userDefaultsFile()
{
    return configFolder() / "defaults.json";
}

} // namespace KelvorPlatform
