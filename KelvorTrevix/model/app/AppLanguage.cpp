/*
 * Turns locale names and stored identifiers into one of the application's languages, and decides
 * which localization to show. The stored choice and the desktop's environment are read separately
 * and meet in localization(), which needsRelaunch() compares with what is running. Matching works
 * on the bare lowercase language code, so region, encoding and modifier do not affect the result.
 * Nothing is cached: a caller gets the state of the defaults or the environment at the moment of
 * the call.
 */
#include <KelvorTrevix/model/app/AppLanguage.h>

#include <platform/Log.h>
#include <platform/UserDefaults.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace KelvorTrevix {

namespace {

std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The language code of an identifier: the letters before a region, script, encoding or
// modifier ("pt_BR.UTF-8" gives "pt"); empty when there is none.
std::string languageCode(std::string_view identifier)
{
    // Without a separator find_first_of gives npos, and substr(0, npos) is the whole text, so "it"
    // passes through unchanged.
    const auto end = identifier.find_first_of("-_.@");
    const std::string_view code = identifier.substr(0, end);
    if (code.empty() || !std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalpha(c); }))
        return {};
    return lowered(code);
}

// A locale name as a language identifier: "de_DE.UTF-8@euro" gives "de-DE"; none for the
// locales that name no language.
std::optional<std::string> identifier(std::string_view locale)
{
    // The encoding and modifier go first, so that "C.UTF-8" is compared as "C" and counts as
    // naming no language.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX" || languageCode(locale).empty())
        return std::nullopt;
    std::string out(locale);
    std::replace(out.begin(), out.end(), '_', '-');
    return out;
}

} // namespace

std::string_view rawValue(AppLanguage language)
{
    switch (language) {
    case AppLanguage::system:
        return "system";
    case AppLanguage::english:
        return "en";
    case AppLanguage::italian:
        return "it";
    }
    return "system";
}

std::optional<AppLanguage> appLanguage(std::string_view raw)
{
    // Compares with rawValue() so that the texts are spelled in one place; a new language has to
    // join this list too, or its stored text reads as none.
    for (const auto language : {AppLanguage::system, AppLanguage::english, AppLanguage::italian}) {
        if (rawValue(language) == raw)
            return language;
    }
    return std::nullopt;
}

AppLanguage languageChoice(const std::vector<std::string>& languages)
{
    if (languages.empty())
        return AppLanguage::system;
    // Later entries are not consulted: {"fr", "it"} gives system, although Italian is in the list.
    const std::string code = languageCode(languages.front());
    if (code == "en")
        return AppLanguage::english;
    if (code == "it")
        return AppLanguage::italian;
    return AppLanguage::system;
}

AppLanguage storedLanguage(const KelvorPlatform::UserDefaults& defaults)
{
    const auto list = defaults.stringListValue(appLanguagesKey);
    return list ? languageChoice(*list) : AppLanguage::system;
}

void saveLanguage(AppLanguage language, KelvorPlatform::UserDefaults& defaults)
{
    if (language == AppLanguage::system)
        defaults.remove(appLanguagesKey);
    else
        defaults.setStringList(appLanguagesKey, {std::string(rawValue(language))});
    KelvorPlatform::log(KelvorPlatform::LogCategory::app, KelvorPlatform::LogLevel::notice,
                        "Language chosen: " + std::string(rawValue(language)));
}

std::vector<std::string> systemLanguages(const EnvironmentReader& variable)
{
    const auto read = [&](const char* name) -> std::string {
        std::optional<std::string> value;
        if (variable) {
            value = variable(name);
        } else if (const char* text = std::getenv(name)) {
            value = text;
        }
        // An unset variable and an empty one both read as "", so an empty LC_ALL lets LC_MESSAGES
        // and then LANG decide.
        return value.value_or("");
    };
    std::string messages;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        messages = read(name);
        if (!messages.empty())
            break;
    }
    const auto messagesLanguage = identifier(messages);
    std::vector<std::string> list;
    // LANGUAGE only counts when the messages' locale is a language's, as gettext has it.
    if (messagesLanguage) {
        const std::string wanted = read("LANGUAGE");
        std::size_t start = 0;
        // For "de:it" (size 5) the entries are 0 to 2 and 3 to 5, then start is 6 and the loop
        // ends. The "<=" lets an empty text or a trailing colon make one more pass, whose empty
        // entry identifier() turns down.
        while (start <= wanted.size()) {
            const auto end = std::min(wanted.find(':', start), wanted.size());
            if (auto entry = identifier(std::string_view(wanted).substr(start, end - start)))
                list.push_back(std::move(*entry));
            start = end + 1;
        }
        // The locale of messages may repeat an entry of LANGUAGE; localization() takes the first
        // match, so a repeat changes nothing.
        list.push_back(*messagesLanguage);
    }
    return list;
}

std::string localization(AppLanguage language, const std::vector<std::string>& system,
                         const std::vector<std::string>& localizations)
{
    const std::vector<std::string> preferences =
        language == AppLanguage::system ? system : std::vector<std::string> {std::string(rawValue(language))};
    for (const auto& preference : preferences) {
        // "it-CH" is looked up as "it"; the localizations therefore have to be bare lowercase
        // codes to match.
        const std::string code = languageCode(preference);
        if (std::find(localizations.begin(), localizations.end(), code) != localizations.end())
            return code;
    }
    return localizations.empty() ? std::string("en") : localizations.front();
}

bool needsRelaunch(AppLanguage language, const std::vector<std::string>& system, std::string_view running)
{
    // The comparison is exact, so the running localization must be given as a bare code: "en-GB"
    // would differ from "en" and ask for a relaunch.
    return localization(language, system) != running;
}

} // namespace KelvorTrevix
