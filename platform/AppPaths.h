#pragma once
#include <filesystem>
#include <string_view>

namespace KelvorPlatform {

// The application's identifier: names its folders, its log ident and its defaults file.
inline constexpr std::string_view bundleIdentifier = "com.kelvor.kelvortrevix";

// Where the application keeps its files. The config and data folders come from HOME alone:
// AI apps start kelvortrevix-mcp without any XDG variable, and it must find the same defaults
// file and AI link socket as the application. The cache and runtime folders follow the XDG
// rules (a variable that is unset, empty or not absolute counts as unset). Creates nothing.
class AppPaths {
public:
    static std::filesystem::path homeFolder();      // $HOME, else the password database entry
    static std::filesystem::path configFolder();    // ~/.config/<bundle id>
    static std::filesystem::path dataFolder();      // ~/.local/share/<bundle id>
    static std::filesystem::path cacheFolder();     // $XDG_CACHE_HOME (~/.cache)/<bundle id>
    // $XDG_RUNTIME_DIR, else the temporary folder ($TMPDIR, else /tmp). Not per application:
    // callers make their own exclusive 0700 folder inside.
    static std::filesystem::path runtimeFolder();
    static std::filesystem::path userDefaultsFile();   // configFolder()/defaults.json

    // The data folder made when missing and set to 0700 in any case: it holds the personal
    // space, the history and the mocks' records, the user's alone. Throws FileError.
    static std::filesystem::path createDataFolder();
};

} // namespace KelvorPlatform
