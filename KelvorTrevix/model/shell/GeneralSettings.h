#pragma once
// The General pane of the settings window: its texts, choices and decisions, Qt-free. Every
// setting is a user default written the moment its control changes; the application reads it
// where it uses it. Main thread.
#include <KelvorTrevix/model/app/AppLanguage.h>
#include <KelvorTrevix/model/app/Observed.h>

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorPlatform {
class UserDefaults;
}

namespace KelvorTrevix {

class AppModel;
struct Space;

struct SettingsWindowTexts {
    std::string windowTitle;   // "Settings"
    std::string generalTab, aiTab;
};
SettingsWindowTexts settingsWindowTexts();

// The stored tab: "general" (the default) or "ai"; "ai" only while the window has that tab.
inline constexpr std::string_view settingsTabKey = "settingsTab";
std::string settingsTab(const KelvorPlatform::UserDefaults&, bool hasAITab);

struct GeneralSettingsTexts {
    std::string languageHeader, languageTitle, relaunchNote, relaunchWorkNote, relaunchNow;
    std::string requestsHeader, timeoutTitle, timeoutNote, timeoutField, seconds;
    std::string followRedirects, followRedirectsNote, verifyTLS, verifyTLSNote;
    std::string historyHeader, keep, sentRequests, clearHistory;
    std::string dataHeader, showFolder;
    std::string updatesHeader, updatesFooter, checkAutomatically, checkNow;
    std::string applicationHeader, version, support;
};
GeneralSettingsTexts generalSettingsTexts();

// The language picker's choices, in order: "Same as Linux", then the two names as written.
struct LanguageChoice {
    AppLanguage language;
    std::string title;
    bool operator==(const LanguageChoice&) const = default;
};
std::vector<LanguageChoice> languageChoices();

// The history limit picker's choices.
struct HistoryLimitChoice {
    std::int64_t limit;
    std::string title;   // "1,000 requests"
    bool operator==(const HistoryLimitChoice&) const = default;
};
std::vector<HistoryLimitChoice> historyLimitChoices();

// The sections of the pane, in order; Updates only for a build made with an update feed.
enum class SettingsSection { language, requests, history, data, updates, application };
std::vector<SettingsSection> generalSections(bool updatesConfigured);

// The Data row's first line: "Personal space folder", else "“<name>” folder".
std::string spaceFolderTitle(const Space&);
// The Data section's footer: where the space keeps what. The globals are shared with the
// requests when the space's repository has its own globals file, else they stay on this computer.
std::string dataFooter(bool globalsInRepository);

// The user defaults the pane binds, with their defaults.
inline constexpr std::string_view timeoutKey = "requestTimeoutSeconds";
inline constexpr std::string_view followRedirectsKey = "followRedirects";
inline constexpr std::string_view verifyTLSKey = "verifySSL";
inline constexpr std::string_view historyLimitKey = "historyLimit";

class GeneralSettings {
public:
    // `running` is the localization the texts are shown in, fixed for the process;
    // `systemLanguages` the desktop's languages (AppLanguage's systemLanguages()).
    GeneralSettings(AppModel&, std::string running, std::vector<std::string> systemLanguages);
    ~GeneralSettings();
    GeneralSettings(const GeneralSettings&) = delete;
    GeneralSettings& operator=(const GeneralSettings&) = delete;

    // The stored choice when the pane was made, then the user's.
    Observed<AppLanguage> language;
    // A live connection is connecting, open or reconnecting, or a mock runs: a relaunch
    // closes and stops them.
    Observed<bool> workRunning {false};

    // Stores the choice at once (the running texts stay until a relaunch). Here and in every
    // setter, a defaults file that cannot be written becomes the model's error message.
    void chooseLanguage(AppLanguage);
    // Whether the relaunch row shows: the choice shows another localization than the running one.
    bool needsRelaunch() const;
    // The row's lines: the relaunch note, then the work note while work runs.
    std::vector<std::string> relaunchLines() const;

    double timeout() const;
    void setTimeout(double seconds);
    bool followRedirects() const;
    void setFollowRedirects(bool);
    bool verifyTLS() const;
    void setVerifyTLS(bool);
    // The stored limit, or 200 when absent or not a whole number.
    std::int64_t historyLimit() const;
    void setHistoryLimit(std::int64_t);

    bool canClearHistory() const;
    // The open space's folder as a plain path.
    std::filesystem::path spaceFolder() const;
    // The Data footer for the open space's layout.
    std::string dataFooter() const;
    // Makes the folder with its missing parents (a failure is ignored: the reveal is asked anyway).
    std::filesystem::path prepareSpaceFolderReveal() const;

private:
    void watchWork();
    void updateWork();
    template<class Write> void store(Write);

    AppModel& m_model;
    std::string m_running;
    std::vector<std::string> m_systemLanguages;
    std::vector<boost::signals2::scoped_connection> m_watch;
    std::vector<boost::signals2::scoped_connection> m_itemWatch;
};

} // namespace KelvorTrevix
