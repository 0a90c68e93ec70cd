// The language choice: how it is stored, how the desktop's languages are read, and when a
// changed choice needs a relaunch (never for a language the application has no texts in,
// which shows English as the running application does).
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/app/AppLanguage.h>
#include <platform/Log.h>

#include <gtest/gtest.h>

#include <map>

using namespace KelvorTrevix;
using KelvorTrevix::Testing::AppHome;

// The loop checks that each choice survives the trip through its text and back. The lines after it
// pin the texts themselves, since a round trip alone would still pass if a stored text changed on
// both sides.
TEST(AppLanguage, RawValuesAndTheChoiceForALanguageList)
{
    for (const auto language : {AppLanguage::system, AppLanguage::english, AppLanguage::italian})
        EXPECT_EQ(appLanguage(rawValue(language)), language);
    EXPECT_EQ(rawValue(AppLanguage::english), "en");
    // appLanguage takes exact texts only and gives an empty result for the rest, so a different
    // letter case fails as well. languageChoice below is the lenient reader.
    EXPECT_FALSE(appLanguage("de"));
    EXPECT_FALSE(appLanguage("EN"));

    struct Row {
        std::vector<std::string> languages;
        AppLanguage choice;
    };
    // languageChoice cuts the first entry down to its language code, without regard to letter
    // case. EN_us.UTF-8 becomes en and so English, while de has no choice of its own and gives
    // system even with it behind it.
    const Row rows[] = {
        {{}, AppLanguage::system},
        {{"en-GB"}, AppLanguage::english},
        {{"it-IT", "en"}, AppLanguage::italian},
        {{"EN_us.UTF-8"}, AppLanguage::english},
        {{"de", "it"}, AppLanguage::system},   // only the first counts
        {{""}, AppLanguage::system},
        {{"-it"}, AppLanguage::system},        // no language code
    };
    for (const auto& row : rows) {
        // front() on an empty vector is undefined behaviour, so the empty list gets a label of its
        // own.
        SCOPED_TRACE(row.languages.empty() ? "(none)" : row.languages.front());
        EXPECT_EQ(languageChoice(row.languages), row.choice);
    }
}

TEST(AppLanguage, StoredAsTheApplicationsLanguageList)
{
    AppHome home;
    auto& defaults = home.defaults();
    std::vector<std::string> logged;
    // The sink writes into a local vector through a reference, so it has to be removed before this
    // test returns.
    KelvorPlatform::setLogSink([&](KelvorPlatform::LogLevel, std::string_view line) { logged.emplace_back(line); });

    EXPECT_EQ(storedLanguage(defaults), AppLanguage::system);
    saveLanguage(AppLanguage::english, defaults);
    EXPECT_EQ(defaults.stringListValue("AppleLanguages"), std::vector<std::string> {"en"});
    EXPECT_EQ(storedLanguage(defaults), AppLanguage::english);
    saveLanguage(AppLanguage::italian, defaults);
    EXPECT_EQ(storedLanguage(defaults), AppLanguage::italian);
    saveLanguage(AppLanguage::system, defaults);
    // The system's choice is stored as the absence of the key, not as a list with a word for it. A
    // leftover list would go on overriding the desktop's languages.
    EXPECT_FALSE(defaults.contains("AppleLanguages"));
    EXPECT_EQ(storedLanguage(defaults), AppLanguage::system);
    // The checks up to here are EXPECT, which carry on after a failure. An ASSERT would return
    // early and leave the sink with a reference to a dead vector.
    KelvorPlatform::setLogSink({});
    EXPECT_EQ(logged, (std::vector<std::string> {"[app] Language chosen: en", "[app] Language chosen: it", "[app] Language chosen: system"}));

    // Read defensively: a region is fine, another type or language is the system's choice.
    defaults.setStringList("AppleLanguages", {"it-IT", "en"});
    EXPECT_EQ(storedLanguage(defaults), AppLanguage::italian);
    // The text names a language the application has, but it is a string where a list belongs, so
    // it counts as no choice.
    defaults.setString("AppleLanguages", "it");
    EXPECT_EQ(storedLanguage(defaults), AppLanguage::system);
    defaults.setStringList("AppleLanguages", {"fr"});
    EXPECT_EQ(storedLanguage(defaults), AppLanguage::system);
}

TEST(AppLanguage, TheDesktopsLanguagesComeFromTheLocaleVariables)
{
    using Variables = std::map<std::string, std::string>;
    struct Row {
        const char* why;
        Variables variables;
        std::vector<std::string> languages;
    };
    // LC_ALL wins over LC_MESSAGES, and that over LANG. LANGUAGE entries go before the winner, so
    // it:en_GB with LANG de_DE.UTF-8 gives it, en-GB, de-DE. When the winner is C or POSIX the
    // list stays empty, whatever LANGUAGE says.
    const Row rows[] = {
        {"nothing set", {}, {}},
        {"LANG alone", {{"LANG", "de_DE.UTF-8"}}, {"de-DE"}},
        {"LANGUAGE first", {{"LANGUAGE", "it:en_GB"}, {"LANG", "de_DE.UTF-8"}}, {"it", "en-GB", "de-DE"}},
        {"LC_MESSAGES over LANG", {{"LC_MESSAGES", "it_IT.UTF-8"}, {"LANG", "en_US.UTF-8"}}, {"it-IT"}},
        {"LC_ALL over both", {{"LC_ALL", "fr_FR@euro"}, {"LC_MESSAGES", "it_IT"}, {"LANG", "en_US"}}, {"fr-FR"}},
        {"an empty LC_ALL is unset", {{"LC_ALL", ""}, {"LANG", "it_IT.UTF-8"}}, {"it-IT"}},
        {"the C locale names no language", {{"LANG", "C.UTF-8"}}, {}},
        {"and turns LANGUAGE off", {{"LC_ALL", "C"}, {"LANGUAGE", "it"}}, {}},
        {"POSIX too", {{"LANG", "POSIX"}, {"LANGUAGE", "it"}}, {}},
        {"empty LANGUAGE entries", {{"LANGUAGE", ":it::"}, {"LANG", "en_US.UTF-8"}}, {"it", "en-US"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        // The variables come from the row, so the result does not depend on the machine's own
        // locale. A missing variable is nullopt and one set to nothing is an empty string, which
        // keeps the two cases apart.
        const auto read = [&](const char* name) -> std::optional<std::string> {
            const auto found = row.variables.find(name);
            return found == row.variables.end() ? std::nullopt : std::optional<std::string>(found->second);
        };
        EXPECT_EQ(systemLanguages(read), row.languages);
    }
}

TEST(AppLanguage, ARelaunchOnlyWhenTheShownLanguageWouldChange)
{
    struct Row {
        const char* why;
        AppLanguage choice;
        std::vector<std::string> system;
        std::string running;
        std::string localization;
        bool relaunch;
    };
    // A relaunch is due exactly when the resolved localization differs from the running one. For
    // system with de and it, de is passed over for want of texts and it is taken; with Italian
    // running nothing changes. The same desktop with only de falls back to en.
    const Row rows[] = {
        {"system on a German desktop shows English", AppLanguage::system, {"de-DE"}, "en", "en", false},
        {"system with no language at all", AppLanguage::system, {}, "en", "en", false},
        {"system on an Italian desktop", AppLanguage::system, {"it-IT"}, "en", "it", true},
        {"the first language the application has", AppLanguage::system, {"de", "it"}, "it", "it", false},
        {"Italian chosen on a German desktop", AppLanguage::italian, {"de"}, "en", "it", true},
        {"English chosen while English runs", AppLanguage::english, {"it"}, "en", "en", false},
        {"back to system on an Italian desktop", AppLanguage::system, {"it"}, "it", "it", false},
        {"English chosen while Italian runs", AppLanguage::english, {"it"}, "it", "en", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(localization(row.choice, row.system), row.localization);
        EXPECT_EQ(needsRelaunch(row.choice, row.system, row.running), row.relaunch);
    }
}
