/*
 * Checks which folder each AppPaths function gives for a set of environment variables. Every case
 * changes the real process environment through ScopedEnvironment, calls the function, then lets
 * the destructor put the old values back before the next case. The config and data folders stay
 * under HOME whatever XDG says, while the cache and runtime folders take an absolute XDG path and
 * fall back otherwise.
 */
#include <platform/AppPaths.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace KelvorPlatform;

namespace {

// Sets or unsets variables for one test and puts the old values back.
class ScopedEnvironment {
public:
    void set(const char* name, const char* value)
    {
        // Only the first call for a name saves its value. HOME is set twice in one test below, and
        // saving again would restore the test's value instead of the original.
        if (!m_saved.contains(name)) {
            const char* old = std::getenv(name);
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        // Null removes the variable, while "" leaves it set but empty; the rows test both.
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : m_saved)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }

private:
    // An empty optional means the variable was not set, which differs from a saved empty string.
    std::map<std::string, std::optional<std::string>> m_saved;
};

} // namespace

TEST(AppPaths, XDGVariablesAndTheirDefaultsExceptForTheConfigAndDataFolders)
{
    // The folder is a function pointer, so the path is worked out after the row's variables are in
    // place.
    struct Row { const char* variable; const char* value; std::filesystem::path (*folder)(); const char* expected; };
    const Row rows[] = {
        {"XDG_CONFIG_HOME", "/xdg/config", AppPaths::configFolder, "/home/tester/.config/com.kelvor.kelvortrevix"},   // HOME alone
        {"XDG_CONFIG_HOME", nullptr, AppPaths::configFolder, "/home/tester/.config/com.kelvor.kelvortrevix"},
        {"XDG_CONFIG_HOME", "", AppPaths::configFolder, "/home/tester/.config/com.kelvor.kelvortrevix"},
        {"XDG_CONFIG_HOME", "relative/config", AppPaths::configFolder, "/home/tester/.config/com.kelvor.kelvortrevix"},
        {"XDG_DATA_HOME", "/xdg/data", AppPaths::dataFolder, "/home/tester/.local/share/com.kelvor.kelvortrevix"},   // HOME alone
        {"XDG_DATA_HOME", nullptr, AppPaths::dataFolder, "/home/tester/.local/share/com.kelvor.kelvortrevix"},
        {"XDG_CACHE_HOME", "/xdg/cache", AppPaths::cacheFolder, "/xdg/cache/com.kelvor.kelvortrevix"},
        {"XDG_CACHE_HOME", "./cache", AppPaths::cacheFolder, "/home/tester/.cache/com.kelvor.kelvortrevix"},
        {"XDG_RUNTIME_DIR", "/run/user/1000", AppPaths::runtimeFolder, "/run/user/1000"},
        {"XDG_RUNTIME_DIR", "run", AppPaths::runtimeFolder, "/tmp/tester"},   // falls back to TMPDIR
        {"XDG_CONFIG_HOME", "/xdg/config", AppPaths::userDefaultsFile, "/home/tester/.config/com.kelvor.kelvortrevix/defaults.json"},
    };
    for (const auto& [variable, value, folder, expected] : rows) {
        SCOPED_TRACE(std::string(variable) + "=" + (value ? value : "(unset)"));
        // Made anew for each row, so one row's variable is gone before the next.
        ScopedEnvironment environment;
        environment.set("HOME", "/home/tester");
        environment.set("TMPDIR", "/tmp/tester");
        environment.set(variable, value);
        EXPECT_EQ(folder(), expected);
    }
}

TEST(AppPaths, HomeAndTemporaryFallbacks)
{
    ScopedEnvironment environment;
    environment.set("HOME", nullptr);
    environment.set("XDG_RUNTIME_DIR", nullptr);
    environment.set("TMPDIR", nullptr);
    EXPECT_TRUE(AppPaths::homeFolder().is_absolute());   // from the password database
    EXPECT_EQ(AppPaths::runtimeFolder(), "/tmp");
    // A relative HOME is passed over like a missing one.
    environment.set("HOME", "not/absolute");
    EXPECT_TRUE(AppPaths::homeFolder().is_absolute());
}
