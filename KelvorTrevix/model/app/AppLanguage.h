#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorPlatform {
class UserDefaults;
}

namespace KelvorTrevix {

// The language the user chose for the application's texts. A change takes effect at the next
// start, so the settings offer a relaunch when the choice would show another language.
enum class AppLanguage { system, english, italian };

// "system", "en", "it".
std::string_view rawValue(AppLanguage);
std::optional<AppLanguage> appLanguage(std::string_view rawValue);

// The user default holding the choice: ["en"] or ["it"]; absent for the system's languages.
inline constexpr std::string_view appLanguagesKey = "AppleLanguages";
// The languages the application has texts for; the first is the one it falls back to.
inline const std::vector<std::string> appLocalizations {"en", "it"};

// The choice for a list of language identifiers ("it-IT", "en_GB.UTF-8"): the first one's
// language decides; no list, another language or no language code gives system.
AppLanguage languageChoice(const std::vector<std::string>& languages);
// The stored choice; a value of another type or another language reads as system.
AppLanguage storedLanguage(const KelvorPlatform::UserDefaults&);
// Stores the choice (the key is removed for system) and logs it. Does not relaunch. Throws
// the defaults' FileError when the file cannot be written.
void saveLanguage(AppLanguage, KelvorPlatform::UserDefaults&);

// The desktop's languages, most wanted first, as gettext takes them: the entries of LANGUAGE,
// then the locale of messages (LC_ALL, else LC_MESSAGES, else LANG). "C" and "POSIX" name no
// language, and under them LANGUAGE is not used either. Identifiers keep their region with a
// "-" ("de_DE.UTF-8@euro" gives "de-DE"). `variable` reads the environment (getenv when none).
using EnvironmentReader = std::function<std::optional<std::string>(const char* name)>;
std::vector<std::string> systemLanguages(const EnvironmentReader& variable = {});

// The localization the application shows for a choice: the first of the preferences (the
// system's languages for system, the chosen language otherwise) that the application has,
// else English, as the running application falls back.
std::string localization(AppLanguage, const std::vector<std::string>& systemLanguages,
                         const std::vector<std::string>& localizations = appLocalizations);
// Whether showing the choice needs a relaunch: its localization is not the running one.
bool needsRelaunch(AppLanguage, const std::vector<std::string>& systemLanguages, std::string_view running);

} // namespace KelvorTrevix
